#pragma once

// Free helpers that several windows share: a font in the message font's
// face, a context menu from a menu resource, the folder picker, the exchange
// of a frame's shown view, and a nested popup built from a description.
// They keep no state and run on the user-interface thread.
//
//   wxFont caption;
//   CreateMessageFaceFont(caption, 90);                      // 9 points
//   TrackMenuResource(IDR_TITLE_BAR, mainWindow, x, y);      // "Hide" to mainWindow as a command
//   wxString folder = current;
//   if (BrowseForFolder(this, folder)) Use(folder);
//   SwitchView(shown, other, frame);

#include <wx/font.h>
#include <wx/menu.h>
#include <wx/string.h>
#include <wx/window.h>

#include <functional>
#include <vector>

#include "app/controls/menu_item_desc.h"

class CView;
class CFrameWnd;

// font becomes a font of pointSize tenths of a point in the face of the
// system's message font (wx's default GUI font); only the face is taken.
void CreateMessageFaceFont(wxFont& font, int pointSize);

// Shows the first popup of the menu resource at the screen point (x, y), its
// left edge there, with owner as the window that receives the chosen
// command (a wxEVT_MENU event of the item's id, offered to owner and then to
// its parents). Returns when the menu has closed: whether it was shown;
// false when the resource has no first popup (nothing is shown) or owner is
// null.
bool TrackMenuResource(unsigned int menuId, wxWindow* owner, int x, int y);

// Lets the user pick a folder (the desktop's folder chooser, opened at path
// when it names a folder). False when cancelled, path unchanged. Otherwise
// true; path becomes the chosen folder when the choice has a local path,
// else it stays as it was.
bool BrowseForFolder(wxWindow* owner, wxString& path);

// How BrowseForFolder shows its dialog (tests replace it): returns whether
// the user accepted, and sets chosen to the local path of the choice (empty
// for a place without one). Null restores the desktop's folder chooser.
using FolderDialogRunner = std::function<bool(wxWindow* owner, const wxString& start, wxString& chosen)>;
void SetFolderDialogRunner(FolderDialogRunner runner);

// Disposes of a window whose creation failed: one that came into being
// before a later step failed goes the way of windows (Destroy); an object
// that never became a window is deleted.
void DestroyUncreatedWindow(wxWindow* window);

// Shows newView in frame in place of oldView: newView takes oldView's window
// id (oldView gets 0), oldView is hidden and newView shown, newView becomes
// the frame's active view (both told), gets its initial update, and the
// frame lays itself out again. Nothing when the two are the same or a
// pointer is null.
void SwitchView(CView* oldView, CView* newView, CFrameWnd* frame);

// Inserts a new popup captioned text (a space when empty) into parent at
// position (at the end when position is past it) and fills it from items, in order: an entry with
// children becomes a nested popup built the same way, an entry with an
// empty text a separator, any other a string item with its command's menu
// id (command_menu.h: show the menu with PopupCommandMenu). The popup
// belongs to parent.
void BuildPopupMenu(wxMenu* parent, unsigned int position, const wxString& text,
                    const std::vector<MENUITEMDESC>& items);
