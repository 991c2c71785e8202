/*
 * Collects small window helpers that lean on the menu, font, view and frame code beside them. The
 * folder picker goes through a replaceable runner, while the view switch and the popup builder
 * depend on the order of their steps.
 */
#include "app/controls/gui_helpers.h"

#include <wx/dirdlg.h>
#include <wx/filename.h>

#include <memory>

#include "app/controls/command_menu.h"
#include "app/controls/frame_wnd.h"
#include "app/controls/gdi_helpers.h"
#include "app/controls/menu_resources.h"
#include "app/controls/view.h"

namespace {

// Built empty on first use; as long as it is empty, BrowseForFolder falls back to the desktop's
// chooser.
FolderDialogRunner& Runner() {
  static FolderDialogRunner runner;
  return runner;
}

bool RunDesktopFolderDialog(wxWindow* owner, const wxString& start, wxString& chosen) {
  wxDirDialog dialog(owner, wxEmptyString, wxDirExists(start) ? start : wxString(),
                     wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
  if (dialog.ShowModal() != wxID_OK) return false;
  // The chooser names a place without a local path (a network location)
  // with an empty path.
  chosen = dialog.GetPath();
  return true;
}

}  // namespace

void CreateMessageFaceFont(wxFont& font, int pointSize) {
  font = MakePointFont(pointSize, wxString());
}

bool TrackMenuResource(unsigned int menuId, wxWindow* owner, int x, int y) {
  if (owner == nullptr) return false;
  std::unique_ptr<wxMenu> menu = LoadMenuResourcePopup(menuId);
  if (!menu) return false;
  // The popup is placed relative to owner, hence the conversion from screen coordinates. The menu
  // lives until this call returns.
  return PopupCommandMenu(owner, *menu, owner->ScreenToClient(wxPoint(x, y)));
}

void SetFolderDialogRunner(FolderDialogRunner runner) {
  Runner() = std::move(runner);
}

bool BrowseForFolder(wxWindow* owner, wxString& path) {
  wxString chosen;
  const bool accepted =
      Runner() ? Runner()(owner, path, chosen) : RunDesktopFolderDialog(owner, path, chosen);
  if (!accepted) return false;
  // An accepted choice without a local path still returns true, so callers cannot take true to
  // mean that path changed.
  if (!chosen.empty()) path = chosen;
  return true;
}

void DestroyUncreatedWindow(wxWindow* window) {
  if (window == nullptr) return;
  // A null handle means the toolkit window never came into being, so there is nothing for Destroy
  // to take down.
  if (window->GetHandle() != nullptr) {
    window->Destroy();
  } else {
    delete window;
  }
}

void SwitchView(CView* oldView, CView* newView, CFrameWnd* frame) {
  if (oldView == newView || oldView == nullptr || newView == nullptr || frame == nullptr) return;
  // The frame's layout finds its main view by the id.
  newView->SetId(oldView->GetId());
  // CFrameWnd::RecalcLayout stops at the first child with the main pane's id, so the hidden view
  // must give it up or it could be laid out instead of the new one.
  oldView->SetId(0);
  oldView->Hide();
  newView->Show();
  frame->SetActiveView(newView, true);
  newView->OnInitialUpdate();
  frame->RecalcLayout(true);
}

void BuildPopupMenu(wxMenu* parent, unsigned int position, const wxString& text,
                    const std::vector<MENUITEMDESC>& items) {
  if (parent == nullptr) return;
  auto* popup = new wxMenu;
  // Clamped to the item count: position 9 in a menu of 3 items inserts at 3, the end.
  const size_t at = std::min<size_t>(position, parent->GetMenuItemCount());
  // wx wants every sub-menu captioned: a space stands for an empty caption.
  parent->Insert(at, wxID_ANY, text.empty() ? wxString(" ") : text, popup);
  for (size_t i = 0; i < items.size(); ++i) {
    const MENUITEMDESC& item = items[i];
    // Children are tested before the text, so an entry with children but no caption becomes a
    // popup and not a separator.
    if (!item.children.empty()) {
      // Each entry adds exactly one item, so i equals the popup's current count and the nested
      // popup lands at the end.
      BuildPopupMenu(popup, static_cast<unsigned int>(i), item.text, item.children);
    } else if (item.text.empty()) {
      popup->AppendSeparator();
    } else {
      popup->Append(MenuIdOf(static_cast<int>(item.id)), item.text, wxEmptyString,
                    item.checkable ? wxITEM_CHECK : wxITEM_NORMAL);
    }
  }
}
