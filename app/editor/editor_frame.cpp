/*
 * Builds the editor window and routes its keys, menu commands and item states to the tab view or
 * the active document's view. ShowEditor makes the frame and stores it in the holder;
 * OnCreateFrame then builds the menus and bars and binds the handlers. Encoding commands live in
 * four consecutive id ranges, whose boundaries are set by UpdateEncodingMenus and read by the id
 * conversions, the command runner and the item updates. Those boundaries must match the submenus
 * currently in the File menu, so both change together. The tab view and active view are looked up
 * on each use and may be null.
 */
#include "app/editor/editor_frame.h"

#include <wx/menu.h>

#include <functional>

#include "app/controls/command_menu.h"
#include "app/controls/control_ids.h"
#include "app/controls/ex_status_bar.h"
#include "app/controls/frame_keys.h"
#include "app/controls/gui_helpers.h"
#include "app/controls/menu_resources.h"
#include "app/controls/qv_tool_bar.h"
#include "app/controls/tool_bar_resources.h"
#include "app/editor/editor_command_state.h"
#include "app/editor/editor_host.h"
#include "app/editor/editor_ids.h"
#include "app/editor/editor_tab_keys.h"
#include "app/editor/editor_tabbed_view.h"
#include "app/editor/encoding_lists.h"
#include "app/editor/qv_editor_view.h"
#include "app/utl/private_message.h"
#include "app/utl/string_table.h"
#include "engine/statistics/statistics_value.h"

std::int32_t EditorKeyUnhandled = 0;

namespace {

constexpr unsigned int IDS_FRAME_TITLE = 610;
constexpr unsigned int IDS_REOPEN_WITH_ENCODING = 620;
constexpr unsigned int IDS_SAVE_WITH_ENCODING = 621;
constexpr unsigned int IDS_SAVE_AS_WITH_ENCODING = 622;
constexpr unsigned int IDS_SAVE_ALL_WITH_ENCODING = 623;

// Where the File menu takes the encoding submenus: Re-open after Open...,
// the other three after Save All's separator, a separator after them.
constexpr int kReopenPosition = 2;
// This and the positions below count with the submenus before them already inserted. An item that
// stood at 7 is pushed to 8 by Re-open at position 2, so Save with Encoding at 8 lands directly
// before it.
constexpr int kSavePosition = 8;
constexpr int kSaveAsPosition = 9;
constexpr int kSaveAllPosition = 10;
constexpr int kSeparatorPosition = 11;

// The callbacks ask for the host on each call instead of capturing it, so the profile holds no
// pointer that could go stale. Without a host a read reports false and a write is dropped.
PlacementProfile HostPlacementProfile() {
  PlacementProfile profile;
  profile.read = [](const wxString& section, const wxString& entry, wxString& value) {
    CQVEditorHost* host = GetEditorHost();
    return host != nullptr && host->ReadProfileString(section, entry, value);
  };
  profile.write = [](const wxString& section, const wxString& entry, const wxString& value) {
    if (CQVEditorHost* host = GetEditorHost()) host->WriteProfileString(section, entry, value);
  };
  return profile;
}

std::int32_t EditorLanguage() {
  CQVEditorHost* host = GetEditorHost();
  return host != nullptr ? host->GetEditorLanguage() : 0;
}

}  // namespace

CQVEditorFrame::CQVEditorFrame(EditorFrameHolder& holder) : holder_(holder) {}

CQVEditorFrame::~CQVEditorFrame() {
  // The pointer is cleared only while it still names this frame, so destroying a frame that is no
  // longer the stored one cannot drop another's entry.
  if (holder_.frame == this) holder_.frame = nullptr;
}

void CQVEditorFrame::ShowEditor(EditorFrameHolder& holder) {
  if (holder.frame != nullptr) {
    holder.frame->ShowWindowCmd(SW_SHOWNA);
    holder.frame->ShowWindowCmd(SW_RESTORE);
    return;
  }
  auto* frame = new CQVEditorFrame(holder);
  holder.frame = frame;
  frame->SetPlacementProfileKey("Settings", "EditorWindowState", HostPlacementProfile());
  if (!frame->Create(IDR_EDITOR_FRAME, wxCLASSINFO(CQVEditorTabbedView), utl::LoadString(IDS_FRAME_TITLE))) {
    // Cleared here by hand, because the holder was filled before Create: OpenInEditor tests it
    // right after ShowEditor returns and must see that there is no window.
    holder.frame = nullptr;
    DestroyUncreatedWindow(frame);
    return;
  }
  WindowPlacement placement;
  // Without a remembered placement the window keeps the position it was created with.
  if (frame->ReadWindowPlacement(&placement)) frame->SetWindowPlacement(placement);
}

void OpenInEditor(EditorFrameHolder& holder, const std::string& bytes, const std::wstring& charset,
                  const wxString& caption) {
  CQVEditorFrame::ShowEditor(holder);
  // Still null when the window could not be created; the bytes are then not opened.
  if (holder.frame == nullptr) return;
  if (CQVEditorTabbedView* tabs = holder.frame->GetTabbedView()) tabs->OpenFromBytes(bytes, charset, caption);
}

CQVEditorTabbedView* CQVEditorFrame::GetTabbedView() const {
  // Null when there is no pane under this id or it is of another class, so callers test the
  // result.
  return dynamic_cast<CQVEditorTabbedView*>(FindWindow(AFX_IDW_PANE_FIRST));
}

CQVEditorView* CQVEditorFrame::ActiveEditorView() const {
  CQVEditorTabbedView* tabs = GetTabbedView();
  return tabs != nullptr ? tabs->GetActiveEditorView() : nullptr;
}

void CQVEditorFrame::PreCreateWindow(wxSize& size, long&) {
  size = wxSize(800, 600);
}

bool CQVEditorFrame::OnCreateFrame() {
  std::vector<MENUITEMDESC> popups;
  if (!FindMenuResource(IDR_EDITOR_FRAME, popups)) return false;
  auto* bar = new wxMenuBar;
  for (const MENUITEMDESC& popup : popups) {
    auto* menu = new wxMenu;
    if (!AppendMenuItems(*menu, popup.children)) {
      // This menu does not belong to the bar yet, so it is deleted on its own; deleting the bar
      // takes the menus appended in earlier rounds with it.
      delete menu;
      delete bar;
      return false;
    }
    bar->Append(menu, popup.text);
  }
  SetMenuBar(bar);

  toolBar_ = new CQVToolBar;
  if (!toolBar_->CreateToolBar(this, IDR_EDITOR_BAR, 24, 24)) {
    toolBar_->Destroy();
    toolBar_ = nullptr;
    return false;
  }
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(toolBar_, 0, wxEXPAND);
  SetSizer(column);

  statusBar_ = new CExStatusBar(this, wxID_ANY);
  statusBar_->SetFieldsCount(2);
  // A negative width is a share of the free room: the first field stretches, and the charset field
  // keeps a fixed 200 pixels.
  const int widths[] = {-1, 200};
  statusBar_->SetStatusWidths(2, widths);
  SetStatusBar(statusBar_);

  Bind(wxEVT_CLOSE_WINDOW, &CQVEditorFrame::OnCloseWindow, this);
  Bind(wxEVT_MENU, &CQVEditorFrame::OnMenu, this);
  Bind(wxEVT_MENU_OPEN, &CQVEditorFrame::OnMenuOpen, this);
  Bind(wxEVT_UPDATE_UI, &CQVEditorFrame::OnUpdateUi, this);
  Bind(wxEVT_IDLE, &CQVEditorFrame::OnIdle, this);
  Bind(
      utl::EVT_PRIVATE_MESSAGE, [this](utl::PrivateMessageEvent&) { UpdateEncodingMenus(); },
      WM_QV_EDITORUPDATEMENUS);
  // Comes after both bars exist, since ShowBars uses their pointers without a test.
  LoadBarState();
  return true;
}

void CQVEditorFrame::LoadBarState() {
  wxString state;
  CQVEditorHost* host = GetEditorHost();
  bool toolBar = true, statusBar = true;
  if (host != nullptr && host->ReadProfileString("Settings", "EditorWindowBarState", state)) {
    // A bar is hidden only by an explicit zero; a missing entry or other text leaves it shown. For
    // example, "ToolBar=1;StatusBar=0" shows the tool bar and hides the status bar.
    toolBar = !state.Contains("ToolBar=0");
    statusBar = !state.Contains("StatusBar=0");
  }
  ShowBars(toolBar, statusBar);
}

void CQVEditorFrame::SaveBarState() {
  if (CQVEditorHost* host = GetEditorHost()) {
    const wxString state = wxString::Format("ToolBar=%d;StatusBar=%d", toolBar_->IsShown() ? 1 : 0,
                                            statusBar_->IsShown() ? 1 : 0);
    host->WriteProfileString("Settings", "EditorWindowBarState", state);
  }
}

void CQVEditorFrame::ShowBars(bool toolBar, bool statusBar) {
  toolBar_->Show(toolBar);
  statusBar_->Show(statusBar);
  // The frame gives the status bar's room back only when it lays out again.
  SendSizeEvent();
  Layout();
}

void CQVEditorFrame::OnCloseWindow(wxCloseEvent& event) {
  CQVEditorTabbedView* tabs = GetTabbedView();
  // CloseAll is not even called when the close cannot be vetoed, so no question comes up that the
  // user's answer could not affect.
  if (event.CanVeto() && tabs != nullptr && !tabs->CloseAll()) {
    event.Veto();
    return;
  }
  // Saved only once the close is certain, and while the bars still exist to be asked whether they
  // are shown.
  SaveBarState();
  // The base writes the window's place; the window then goes.
  event.Skip();
}

bool CQVEditorFrame::PreTranslateKey(wxKeyEvent& event) {
  // A key an open menu or popup holds is theirs: Escape closes the menu
  // only, and no shortcut acts behind it.
  if (!FrameHasKey(FrameKeyPlaceOf(*this, event))) {
    EditorKeyUnhandled = 1;
    return false;
  }
  const int key = event.GetKeyCode();
  if (CQVEditorTabbedView* tabs = GetTabbedView()) {
    // A negative result means the key does not switch tabs, and the tests below go on. This comes
    // first, so a tab key never reaches the view's shortcuts.
    const int tab = EditorTabOfKey(key, {event.ControlDown(), event.ShiftDown(), event.AltDown()},
                                   tabs->GetTabControl()->GetSelection(), tabs->GetTabCount());
    if (tab >= 0) {
      tabs->ActivateTab(tab);
      EditorKeyUnhandled = 0;
      return true;
    }
  }
  // Only Escape is offered to the base class here; if the base does not take it, the active view
  // still gets its turn.
  if (key == WXK_ESCAPE && CExFrameWnd::PreTranslateKey(event)) {
    EditorKeyUnhandled = 0;
    return true;
  }
  // Alt is excluded because AltGr arrives as Ctrl+Alt on some keyboards and must stay free for
  // typing characters. The key is sent as a menu event, so it runs the same code as the menu item.
  if (event.ControlDown() && !event.AltDown() && (key == 'N' || key == 'O')) {
    wxCommandEvent command(wxEVT_MENU, key == 'N' ? ID_FILE_NEW : ID_FILE_OPEN);
    command.SetEventObject(this);
    HandleWindowEvent(command);
    EditorKeyUnhandled = 0;
    return true;
  }
  if (CQVEditorView* view = ActiveEditorView()) {
    if (view->TranslateShortcut(event)) {
      EditorKeyUnhandled = 0;
      return true;
    }
  }
  EditorKeyUnhandled = 1;
  return false;
}

int CQVEditorFrame::MenuIdOfEncodingCommand(int command) {
  // Keeps the offset and swaps the base: command 500003 becomes menu id 10003.
  return kEncodingMenuBase + (command - kEncodingFirst);
}

int CQVEditorFrame::EncodingCommandOfMenuId(int menuId) const {
  // Only ids given out by the last rebuild count. With nextCommandId_ at 500120, ids 10000 to
  // 10119 are accepted and 10120 gives 0; without submenus the range is empty. Zero can mean
  // "none" because commands start at 500000.
  if (menuId < kEncodingMenuBase || menuId >= kEncodingMenuBase + (nextCommandId_ - kEncodingFirst)) return 0;
  return kEncodingFirst + (menuId - kEncodingMenuBase);
}

EncodingCommandKind CQVEditorFrame::KindOfEncodingCommand(int command) const {
  if (command < kEncodingFirst || command >= nextCommandId_) return EncodingCommandKind::None;
  // Each boundary is the first id of the next range, so the tests must run in ascending order.
  // With saveBoundary_ at 500030, command 500029 is Reopen and 500030 is Save.
  if (command < saveBoundary_) return EncodingCommandKind::Reopen;
  if (command < saveAsBoundary_) return EncodingCommandKind::Save;
  if (command < saveAllBoundary_) return EncodingCommandKind::SaveAs;
  return EncodingCommandKind::SaveAll;
}

wxString CQVEditorFrame::EncodingItemText(int command) const {
  wxMenuBar* bar = GetMenuBar();
  wxMenuItem* item = bar != nullptr ? bar->FindItem(MenuIdOfEncodingCommand(command)) : nullptr;
  // The label text comes without mnemonic marks and accelerator, which leaves the plain name for
  // the charset lookup.
  return item != nullptr ? item->GetItemLabelText() : wxString();
}

void CQVEditorFrame::RunEncodingCommand(int command) {
  CQVEditorTabbedView* tabs = GetTabbedView();
  const EncodingCommandKind kind = KindOfEncodingCommand(command);
  if (tabs == nullptr || kind == EncodingCommandKind::None) return;
  std::wstring charset;
  try {
    charset = CharsetFromMenuText(EncodingItemText(command), EditorLanguage());
  } catch (const std::exception&) {
    return;
  }
  // Text that yields no charset, like text whose lookup throws, ends the command before any
  // document is touched.
  if (charset.empty()) return;
  switch (kind) {
    case EncodingCommandKind::Reopen:
      tabs->ReopenActiveWithEncoding(charset);
      break;
    case EncodingCommandKind::Save:
      tabs->SaveActiveWithEncoding(charset);
      break;
    case EncodingCommandKind::SaveAs:
      if (CQVEditorView* view = tabs->GetActiveEditorView()) view->SaveAsWithEncoding(charset);
      break;
    case EncodingCommandKind::SaveAll:
      tabs->SaveAllWithEncoding(charset);
      break;
    case EncodingCommandKind::None:
      break;
  }
}

void CQVEditorFrame::InsertEncodingSubmenu(wxMenu* file, int position, const wxString& title,
                                           std::vector<MENUITEMDESC> items) {
  // Held in a std::function because the lambda calls itself for nested popups, which a lambda
  // stored with auto cannot do by name.
  std::function<void(wxMenu&, const std::vector<MENUITEMDESC>&)> fill =
      [&](wxMenu& menu, const std::vector<MENUITEMDESC>& list) {
        for (const MENUITEMDESC& item : list) {
          // Children are tested before the text, so an entry counts as a separator only if it has
          // neither.
          if (!item.children.empty()) {
            auto* popup = new wxMenu;
            fill(*popup, item.children);
            menu.Append(MenuIdOfEncodingCommand(static_cast<int>(item.id)), item.text, popup);
          } else if (item.text.empty()) {
            menu.AppendSeparator();
          } else {
            menu.Append(MenuIdOfEncodingCommand(static_cast<int>(item.id)), item.text, wxEmptyString,
                        item.checkable ? wxITEM_CHECK : wxITEM_NORMAL);
          }
        }
      };
  auto* popup = new wxMenu;
  fill(*popup, items);
  file->Insert(static_cast<size_t>(position), wxID_ANY, title, popup);
}

void CQVEditorFrame::UpdateEncodingMenus() {
  wxMenuBar* bar = GetMenuBar();
  wxMenu* file = bar != nullptr ? bar->GetMenu(0) : nullptr;
  if (file == nullptr) return;
  if (HasEncodingMenus()) {
    // Removed from the highest position down, since each removal shifts the items after it. Taking
    // out position 2 first would turn 8 into 7 and destroy the wrong items.
    for (int position :
         {kSeparatorPosition, kSaveAllPosition, kSaveAsPosition, kSavePosition, kReopenPosition})
      file->Destroy(file->FindItemByPosition(static_cast<size_t>(position)));
    // Reset before the early returns below, so that HasEncodingMenus answers false and old ids are
    // no longer accepted when no new submenus follow.
    nextCommandId_ = saveBoundary_ = saveAsBoundary_ = saveAllBoundary_ = kEncodingFirst;
  }
  CQVEditorView* view = ActiveEditorView();
  if (view == nullptr) return;
  // Each submenu lists the same charsets under ids of its own range.
  EncodingMenus menus = BuildEncodingMenus(kEncodingFirst, view->GetRawBytes(), EditorLanguage());
  // Ids beyond the 9000 reserved ones, 10000 to 18999, would run into other menu ids. The test
  // stands before any insertion, so the File menu gets either all the submenus or none.
  if (static_cast<int>(menus.next) - kEncodingFirst > kEncodingMenuIds) return;
  saveBoundary_ = static_cast<int>(menus.saveBoundary);
  saveAsBoundary_ = static_cast<int>(menus.saveAsBoundary);
  saveAllBoundary_ = static_cast<int>(menus.saveAllBoundary);
  nextCommandId_ = static_cast<int>(menus.next);
  // Inserted in ascending order, because each later position counts on the submenus before it.
  InsertEncodingSubmenu(file, kReopenPosition, utl::LoadString(IDS_REOPEN_WITH_ENCODING),
                        std::move(menus.reopen));
  InsertEncodingSubmenu(file, kSavePosition, utl::LoadString(IDS_SAVE_WITH_ENCODING), std::move(menus.save));
  InsertEncodingSubmenu(file, kSaveAsPosition, utl::LoadString(IDS_SAVE_AS_WITH_ENCODING) + "...",
                        std::move(menus.saveAs));
  InsertEncodingSubmenu(file, kSaveAllPosition, utl::LoadString(IDS_SAVE_ALL_WITH_ENCODING),
                        std::move(menus.saveAll));
  file->InsertSeparator(kSeparatorPosition);
}

void CQVEditorFrame::OnMenu(wxCommandEvent& event) {
  const int id = event.GetId();
  // Encoding ids are taken out first, as they come from the frame's own block and mean nothing to
  // the command switch below.
  if (const int encoding = EncodingCommandOfMenuId(id)) {
    RunEncodingCommand(encoding);
    return;
  }
  const int command = CommandIdOf(id);
  // The translated event comes back to this handler if nobody takes it earlier. This relies on
  // CommandIdOf returning a command id unchanged: the second pass then reaches the switch instead
  // of translating again.
  if (command != id) {
    // A menu bar item: the command's own event, offered to the active view
    // first.
    wxCommandEvent translated(wxEVT_MENU, command);
    translated.SetEventObject(event.GetEventObject());
    translated.SetInt(event.GetInt());
    HandleWindowEvent(translated);
    return;
  }
  CQVEditorTabbedView* tabs = GetTabbedView();
  switch (id) {
    case ID_FILE_NEW:
      if (tabs != nullptr) tabs->NewDocument();
      break;
    case ID_FILE_OPEN:
      if (tabs != nullptr) tabs->OpenDocumentDialog();
      // The count is the statistics' business: one that is not running
      // (tests, the end of the program) costs the command nothing.
      try {
        qvengine::get_statistics_value(u"editor_open_document_n")++;
      } catch (const std::exception&) {
      }
      break;
    case ID_EDITOR_CLOSE:
      // Goes through the close event, so the menu command asks about modified tabs just as the
      // close box does.
      Close();
      break;
    case ID_VIEW_TOOLBAR:
      ShowBars(!toolBar_->IsShown(), statusBar_->IsShown());
      break;
    case ID_VIEW_STATUS_BAR:
      ShowBars(toolBar_->IsShown(), !statusBar_->IsShown());
      break;
    default:
      event.Skip();
  }
}

EditorCommandInputs CQVEditorFrame::GetCommandInputs() const {
  EditorCommandInputs in;
  in.toolBarShown = toolBar_ != nullptr && toolBar_->IsShown();
  in.statusBarShown = statusBar_ != nullptr && statusBar_->IsShown();
  CQVEditorView* view = ActiveEditorView();
  // Without a view only the two bar fields are filled, and the others keep their defaults.
  if (view == nullptr) return in;
  in.hasTab = true;
  in.modified = view->IsModified();
  in.hasPath = !view->GetPath().empty();
  in.hasRawBytes = view->HasRawBytes();
  const wxStyledTextCtrl* edit = view->GetRichEditCtrl();
  in.canUndo = edit->CanUndo();
  in.canRedo = edit->CanRedo();
  in.hasSelection = edit->GetSelectionStart() != edit->GetSelectionEnd();
  // Counting the browser views takes their list's lock: only asked when
  // the answer counts.
  in.browserShown = in.hasPath && view->CanShowInBrowser();
  return in;
}

void CQVEditorFrame::UpdateMenuItems(wxMenu& menu) {
  CQVEditorView* view = ActiveEditorView();
  for (wxMenuItem* item : menu.GetMenuItems()) {
    if (item->IsSeparator()) continue;
    if (wxMenu* sub = item->GetSubMenu()) {
      // The Re-open popup was inserted without an id of its own, so it is recognised by its place
      // in the File menu. HasEncodingMenus must be tested first: without the submenus another item
      // stands at that position.
      if (HasEncodingMenus() && &menu == GetMenuBar()->GetMenu(0) &&
          menu.FindItemByPosition(kReopenPosition) == item)
        item->Enable(IsReopenWithEncodingEnabled(GetCommandInputs()));
      UpdateMenuItems(*sub);
      continue;
    }
    if (EncodingCommandOfMenuId(item->GetId()) != 0) {
      if (item->IsCheckable()) {
        // Stays false when there is no view or the label's lookup throws, so a check mark left
        // from an earlier tab is removed.
        bool checked = false;
        try {
          checked = view != nullptr &&
                    CharsetFromMenuText(item->GetItemLabelText(), EditorLanguage()) == view->GetEncoding();
        } catch (const std::exception&) {
        }
        item->Check(checked);
      }
      continue;
    }
    // The rule is asked through a local event handed straight to OnUpdateUi. Its GetSet flags tell
    // which states the rule decided; a command without a rule sets none, and its item stays as it
    // is.
    wxUpdateUIEvent update(CommandIdOf(item->GetId()));
    update.SetEventObject(this);
    OnUpdateUi(update);
    if (update.GetSetText()) item->SetItemLabel(update.GetText());
    if (update.GetSetChecked() && item->IsCheckable()) item->Check(update.GetChecked());
    if (update.GetSetEnabled()) item->Enable(update.GetEnabled());
  }
}

void CQVEditorFrame::OnMenuOpen(wxMenuEvent& event) {
  event.Skip();
  if (wxMenu* menu = event.GetMenu()) UpdateMenuItems(*menu);
}

void CQVEditorFrame::OnUpdateUi(wxUpdateUIEvent& event) {
  // Asked afresh every time: what an item showed before says nothing.
  const EditorCommandState state = GetEditorCommandState(event.GetId(), GetCommandInputs());
  // No rule for this id: skipping leaves the event to other handlers.
  if (!state.enable && !state.check) {
    event.Skip();
    return;
  }
  if (state.enable) event.Enable(*state.enable);
  if (state.check) event.Check(*state.check);
}

void CQVEditorFrame::OnIdle(wxIdleEvent& event) {
  event.Skip();
  CQVEditorView* view = ActiveEditorView();
  const wxString encoding = view != nullptr ? wxString(view->GetEncoding()) : wxString();
  // The field's real text is compared too, so the charset is restored if something else overwrote
  // it. Writing only on a difference keeps idle time from repainting the bar over and over.
  if (encoding != shownEncoding_ || statusBar_->GetStatusText(1) != encoding) {
    shownEncoding_ = encoding;
    statusBar_->SetStatusText(encoding, 1);
  }
}
