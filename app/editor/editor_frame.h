#pragma once

// The source editor's window: one per process, found through its holder
// (EditorFrameHolder), with the File, Edit and View menus, a tool bar, a
// status bar whose second field shows the active tab's charset, and the
// tab view (CQVEditorTabbedView) as its only view. While a tab is active,
// the File menu carries four encoding submenus (Re-open, Save, Save As and
// Save All with Encoding) whose items are charsets; they are built again
// whenever the active tab changes or its view receives new bytes.
//
//   CQVEditorFrame::ShowEditor(GetEditorFrameHolder());            // made on first use
//   OpenInEditor(GetEditorFrameHolder(), bytes, L"windows-1252", "h_page.html");
//
// Closing asks for every modified tab (CloseAll) and stays open when the
// user keeps a document (Cancel, a Save As cancelled, a save that failed);
// a close that cannot be refused closes without asking. Escape closes as
// the close box does; Ctrl+N and Ctrl+O work wherever the keyboard is in
// the window, and Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+Page Down and Ctrl+Page Up
// switch tabs (editor_tab_keys.h). While one of its menus is open the keys
// are the menu's: an
// Escape there closes the menu, not the window. Its place is kept in the
// profile ("Settings", "EditorWindowState"), its bars' state under
// "EditorWindowBarState".
//
// Its commands' enabled and checked states come from one rule table
// (editor_command_state.h), asked afresh whenever a menu opens and the tool
// bar updates.
//
// The encoding commands are ids from ID_ENCODING_FIRST (500000) up, above
// what menu items can carry: the frame gives their items a block of its own
// (from kEncodingMenuBase) and turns them back both ways.
//
// User-interface thread only.

#include <wx/menu.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/controls/ex_frame_wnd.h"
#include "app/controls/menu_item_desc.h"
#include "app/editor/editor_command_state.h"
#include "app/editor/editor_frame_holder.h"

class CQVEditorTabbedView;
class CQVEditorView;
class CQVToolBar;
class CExStatusBar;

// 1 after the editor window's key handling passed a key on, 0 after it took
// one. The main frame's shortcut handling reads it and clears it, so a key
// typed in the editor does not also act in the main window.
extern std::int32_t EditorKeyUnhandled;

// Which encoding submenu an encoding command belongs to.
enum class EncodingCommandKind { None, Reopen, Save, SaveAs, SaveAll };

class CQVEditorFrame : public CExFrameWnd {
 public:
  // The menu ids of the encoding items: kEncodingMenuBase + (command -
  // ID_ENCODING_FIRST), for at most kEncodingMenuIds items.
  static constexpr int kEncodingMenuBase = 10000;
  static constexpr int kEncodingMenuIds = 9000;

  // Shows and restores the holder's window; makes it first when there is
  // none (with its remembered place, or its default one).
  static void ShowEditor(EditorFrameHolder& holder);

  ~CQVEditorFrame() override;

  CQVEditorTabbedView* GetTabbedView() const;
  CQVToolBar* GetEditorToolBar() const { return toolBar_; }
  CExStatusBar* GetEditorStatusBar() const { return statusBar_; }

  // Rebuilds the File menu's encoding submenus for the active tab (none
  // without a tab).
  void UpdateEncodingMenus();
  // Whether the File menu carries the encoding submenus now.
  bool HasEncodingMenus() const { return nextCommandId_ != kEncodingFirst; }
  // The kind of an encoding command id, by the current ranges.
  EncodingCommandKind KindOfEncodingCommand(int command) const;
  // Runs encoding command (an id of the current submenus): the item's text
  // turned into its charset, then re-open, save, save as or save all.
  void RunEncodingCommand(int command);
  // The encoding command of a menu item id (0: not one) and back.
  int EncodingCommandOfMenuId(int menuId) const;
  static int MenuIdOfEncodingCommand(int command);
  // What the command rules read (editor_command_state.h), from the active
  // tab and the bars now.
  EditorCommandInputs GetCommandInputs() const;
  // Brings the items of menu (nested ones too) up to date for their
  // commands, as when it opens: enabled, checked (an encoding item when it
  // names the active tab's charset), the Re-open popup greyed without
  // bytes to read again.
  void UpdateMenuItems(wxMenu& menu);

 protected:
  void PreCreateWindow(wxSize& size, long& style) override;
  bool OnCreateFrame() override;
  bool PreTranslateKey(wxKeyEvent& event) override;

 private:
  static constexpr int kEncodingFirst = 500000;

  explicit CQVEditorFrame(EditorFrameHolder& holder);

  void OnCloseWindow(wxCloseEvent& event);
  void OnMenu(wxCommandEvent& event);
  void OnMenuOpen(wxMenuEvent& event);
  void OnUpdateUi(wxUpdateUIEvent& event);
  void OnIdle(wxIdleEvent& event);
  void OnSizeEvent(wxSizeEvent& event);
  // Inserts a submenu built from items at position of the File menu.
  void InsertEncodingSubmenu(wxMenu* file, int position, const wxString& title,
                             std::vector<MENUITEMDESC> items);
  wxString EncodingItemText(int command) const;
  void ShowBars(bool toolBar, bool statusBar);
  void LoadBarState();
  void SaveBarState();
  CQVEditorView* ActiveEditorView() const;

  EditorFrameHolder& holder_;
  CQVToolBar* toolBar_ = nullptr;
  CExStatusBar* statusBar_ = nullptr;
  int nextCommandId_ = kEncodingFirst;
  int saveBoundary_ = kEncodingFirst;
  int saveAsBoundary_ = kEncodingFirst;
  int saveAllBoundary_ = kEncodingFirst;
  wxString shownEncoding_;
};

// Shows the editor and opens a tab without a path captioned caption,
// filled with the bytes decoded with charset (empty: UTF-8).
void OpenInEditor(EditorFrameHolder& holder, const std::string& bytes, const std::wstring& charset,
                  const wxString& caption);
