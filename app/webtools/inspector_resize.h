#pragma once

// How the web tools follow the size the Design engines lay the page out
// at. Sizes come in bursts (each measurement of the page's height under
// automatic size, each mouse move of a divider's drag): the latest one
// reaches the background document once, at idle, and only when it differs
// from the document's. Then the inspector's shown tab answers for it: at
// once while the pane is shown and no in-place edit is open there; after
// the edit ends (committed or cancelled) while one is, so that a refill
// never throws away what is being typed; at the next turn-on while the
// pane is hidden.
//
//   if (resize.Report(viewport)) pane->CallAfter(...);       // one idle pass
//   ... at idle:
//   if (auto size = resize.TakePending(document.viewport())) {
//     document.set_viewport(*size);
//     if (resize.Resized(shown, editOpen)) inspector.RefreshSelectedTab();
//   }
//   if (resize.EditEnded()) inspector.RefreshSelectedTab();
//
// No windows. User-interface thread only.

#include <optional>

#include "halcyne/css/css_viewport.h"

class InspectorResize {
 public:
  // An engine took viewport: true when an idle pass is to be asked for
  // (none is asked for yet).
  bool Report(const css::CssViewport& viewport);
  // The idle pass: the size the document is to take (the latest
  // reported), none when it has it already or none is usable.
  std::optional<css::CssViewport> TakePending(const css::CssViewport& document);
  // The document took a new size; shown: the pane is shown; editOpen: an
  // in-place edit is open in the shown tab. Whether the tab refreshes now.
  bool Resized(bool shown, bool editOpen);
  // The open edit ended: whether the refresh it held back is due.
  bool EditEnded();
  // The pane was turned on: whether a size taken while it was hidden
  // asks for a refresh.
  bool TurnedOn();

 private:
  std::optional<css::CssViewport> pending_;
  bool asked_ = false;
  bool afterEdit_ = false;
  bool atTurnOn_ = false;
};
