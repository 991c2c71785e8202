/*
 * Turns bursts of size reports into one idle pass, and holds a refresh back until the edit ends or
 * the pane is shown.
 */
#include "app/webtools/inspector_resize.h"

bool InspectorResize::Report(const css::CssViewport& viewport) {
  pending_ = viewport;
  if (asked_) return false;
  asked_ = true;
  return true;
}

std::optional<css::CssViewport> InspectorResize::TakePending(const css::CssViewport& document) {
  // Cleared before the checks below, so the next Report asks for a pass even when this one yields
  // no size.
  asked_ = false;
  std::optional<css::CssViewport> size;
  size.swap(pending_);
  if (!size || !size->usable() || *size == document) return std::nullopt;
  return size;
}

bool InspectorResize::Resized(bool shown, bool editOpen) {
  if (!shown) {
    atTurnOn_ = true;
    return false;
  }
  if (editOpen) {
    afterEdit_ = true;
    return false;
  }
  return true;
}

bool InspectorResize::EditEnded() {
  const bool due = afterEdit_;
  afterEdit_ = false;
  return due;
}

bool InspectorResize::TurnedOn() {
  const bool due = atTurnOn_ || afterEdit_;
  atTurnOn_ = false;
  afterEdit_ = false;
  return due;
}
