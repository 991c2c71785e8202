/*
 * Clears the drag flag with the sample that ends it, so Observe reports each end once.
 */
#include "app/controls/drag_watch.h"

bool DragWatch::Observe(const Sample& sample) {
  if (!dragging_) return false;
  const bool ends = sample.kind == kRelease || sample.kind == kCaptureLost || !sample.buttonDown;
  if (ends) dragging_ = false;
  return ends;
}
