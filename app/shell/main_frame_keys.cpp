// The main window's keyboard shortcuts: the program's own keys (wx key
// events of the main window's widgets, seen by the frame's char hook before
// the focused widget, and their key-ups through an event filter) and the
// keys typed inside an engine (the engine key messages the browser views
// offer to their parents). Both roads end in PreTranslateKeyMessage, which
// runs the table of shortcut_keys.h; a key press arrives by one road only.
//
// Threads: the user-interface thread.

#include <wx/eventfilter.h>
#include <wx/toplevel.h>

#include <gdk/gdkkeysyms.h>

#include "app/controls/ex_tab_ctrl.h"
#include "app/controls/ribbon_address_bar.h"
#include "app/editor/editor_frame.h"
#include "app/editor/editor_frame_holder.h"
#include "app/shell/app_singletons.h"
#include "app/shell/main_frame.h"
#include "app/shell/project_list.h"
#include "app/shell/quenvar_tabbed_view.h"
#include "app/shell/qv_project_manager_frame.h"
#include "app/shell/ribbon_ids.h"
#include "app/shell/shortcut_keys.h"
#include "app/utl/key_state.h"
#include "app/utl/main_frame_messages.h"
#include "app/webtools/web_tool.h"
#include "app/workspaces/context.h"
#include "app/workspaces/page_source.h"
#include "app/workspaces/workspace.h"
#include "app/workspaces/workspace_actions.h"
#include "app/workspaces/workspace_container.h"
#include "app/workspaces/workspace_dummy_frame.h"
#include "app/workspaces/workspace_messages.h"
#include "engine/statistics/statistics_value.h"

namespace {

bool IsKeyDown(unsigned int message) {
  return message == WM_KEYDOWN || message == WM_SYSKEYDOWN || message == WM_QV_ENGINE_SYSKEYDOWN ||
         message == WM_QV_ENGINE_KEYDOWN;
}

bool IsEngineMessage(unsigned int message) {
  return message >= WM_QV_ENGINE_SYSKEYDOWN && message <= WM_QV_ENGINE_KEYUP;
}

// A key of the program's own windows as the table reads it: Ctrl and Shift
// as the event has them, Alt the left Alt key alone.
ShortcutKey ProgramKey(const wxKeyEvent& event) {
  ShortcutKey key;
  key.virtualKey = VirtualKeyOf(event.GetKeyCode());
  key.ctrl = event.ControlDown();
  key.shift = event.ShiftDown();
  key.alt = utl::IsLeftAltDown();
  return key;
}

}  // namespace

// Hands the main window's key-ups to the frame before their widget sees them
// (wx has no char hook for key-ups), and shows it every key press before
// any window's char hook can use it up: F10's release is judged by its
// press. Lives as long as the frame.
class CMainFrame::KeyFilter : public wxEventFilter {
 public:
  explicit KeyFilter(CMainFrame* frame) : frame_(frame) { wxEvtHandler::AddFilter(this); }
  ~KeyFilter() override { wxEvtHandler::RemoveFilter(this); }

  int FilterEvent(wxEvent& event) override {
    const wxEventType type = event.GetEventType();
    if (type != wxEVT_KEY_UP && type != wxEVT_CHAR_HOOK) return Event_Skip;
    auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
    if (window == nullptr || wxGetTopLevelParent(window) != frame_) return Event_Skip;
    auto& key = static_cast<wxKeyEvent&>(event);
    if (type == wxEVT_CHAR_HOOK) {
      frame_->f10_.Pressed(ProgramKey(key));
      return Event_Skip;
    }
    return frame_->OnKeyUp(key, window) ? Event_Processed : Event_Skip;
  }

 private:
  CMainFrame* frame_;
};

void CMainFrame::BindKeys() {
  Bind(wxEVT_CHAR_HOOK, &CMainFrame::OnCharHook, this);
  keyFilter_ = std::make_unique<KeyFilter>(this);
}

void CMainFrame::OnCharHook(wxKeyEvent& event) {
  const int vk = VirtualKeyOf(event.GetKeyCode());
  auto* source = dynamic_cast<wxWindow*>(event.GetEventObject());
  // Ctrl and Shift as the event has them; Alt is the left Alt key alone,
  // read by the key-message handling itself.
  const int keys[3] = {event.ControlDown() ? 1 : 0, 0, event.ShiftDown() ? 1 : 0};
  const unsigned int message = utl::IsLeftAltDown() ? WM_SYSKEYDOWN : WM_KEYDOWN;
  if (vk != 0 && PreTranslateKey(message, vk, keys, source)) return;
  event.Skip();
}

bool CMainFrame::OnKeyUp(wxKeyEvent& event, wxWindow* source) {
  const int vk = VirtualKeyOf(event.GetKeyCode());
  // A key released while the left Alt key is down, the left Alt key's own
  // release, and F10 are system key-ups.
  const bool system = vk == kVkF10 || event.GetRawKeyCode() == GDK_KEY_Alt_L || utl::IsLeftAltDown();
  const int keys[3] = {event.ControlDown() ? 1 : 0, 0, event.ShiftDown() ? 1 : 0};
  return PreTranslateKey(system ? WM_SYSKEYUP : WM_KEYUP, vk, keys, source);
}

bool CMainFrame::PreTranslateKeyMessage(unsigned int message, int virtualKey, const int keys[3]) {
  // The engine key messages come from no window of the program.
  return PreTranslateKey(message, virtualKey, keys, nullptr);
}

bool CMainFrame::PreTranslateKey(unsigned int message, int virtualKey, const int keys[3], wxWindow* source) {
  // The source editor and the project manager mark a key their own
  // pre-translation passed over; such a key is not a main-window shortcut.
  // A flag counts only for a key of its own window: a flag left set by that
  // window never costs a key typed in the main window.
  wxWindow* top = source != nullptr ? wxGetTopLevelParent(source) : nullptr;
  if (EditorKeyUnhandled != 0 && top != nullptr && top == GetEditorFrameHolder().frame) {
    EditorKeyUnhandled = 0;
    return false;
  }
  if (ProjectManagerKeyPassedOver() != 0 && top != nullptr && top == GetProjectList().projectManager) {
    ProjectManagerKeyPassedOver() = 0;
    return false;
  }

  const bool engine = IsEngineMessage(message);
  ShortcutKey key;
  key.virtualKey = virtualKey;
  key.ctrl = keys[0] != 0;
  key.shift = keys[2] != 0;
  key.alt = utl::IsLeftAltDown() || (engine && keys[1] != 0);

  const std::int32_t mode = CQVContext::Instance().GetCurrentTab()->mode;
  if (message == WM_SYSKEYUP || message == WM_QV_ENGINE_SYSKEYUP) {
    if (f10_.Released(key) && mode != kWorkspaceModeView) RunShortcutCommand(ID_WORKSPACE_VIEW);
    return true;
  }
  if (!IsKeyDown(message)) return false;
  f10_.Pressed(key);

  const ShortcutAction action = FindShortcut(key, GetShortcutConditions(),
                                             [&] { return OfferToWorkspaceView(message, virtualKey, keys); });
  lastShortcut_ = action;
  if (action == ShortcutAction::kNotAShortcut) return false;
  RunShortcut(action);
  return true;
}

ShortcutConditions CMainFrame::GetShortcutConditions() const {
  ShortcutConditions c;
  CQVContext& context = CQVContext::Instance();
  std::shared_ptr<CQVContext::Impl>& tab = context.GetCurrentTab();
  c.mode = tab->mode;
  c.tabCount = tabs_ != nullptr ? static_cast<int>(tabs_->GetTabControl()->GetPageCount()) : 0;
  c.pageSourceBusy = GetPageSourceBusyFlag() != 0;
  c.homeAvailable = IsHomeAvailable();
  if (c.mode == kWorkspaceModeNone) return c;
  CQVContext::Impl::Data* data = tab->GetData(c.mode);
  c.browsers = data->lists.browserViews.GetCount();
  c.views = data->lists.views.GetCount();
  c.rulersShown = data->lists.views.AreRulersShown() != 0;
  c.historyIndex = data->history.GetIndex();
  c.historyCount = static_cast<std::int32_t>(data->history.GetEntries().size());
  c.hasUrl = !data->settings.GetUrl().empty();
  c.imageShown = data->lists.views.HasImageView();
  return c;
}

bool CMainFrame::OfferToWorkspaceView(unsigned int message, int virtualKey, const int keys[3]) {
  if (tabs_ == nullptr) return false;
  CQVWorkspaceContainer* container = tabs_->GetContainer(tabs_->GetTabControl()->GetSelection());
  if (container == nullptr || container->GetFrame() == nullptr) return false;
  wxWindow* view = container->GetFrame()->GetCurrentView();
  if (view == nullptr || view->GetChildren().empty()) return false;
  auto* handler = dynamic_cast<IQVKeyMessageHandler*>(view->GetChildren().front());
  return handler != nullptr && handler->PreTranslateKeyMessage(message, virtualKey, keys);
}

void CMainFrame::RunShortcutCommand(int commandId) {
  // A shortcut calls the command's handler itself, with the shortcut's own
  // condition: the command-state gate is not asked.
  wxCommandEvent command(wxEVT_MENU, commandId);
  command.SetEventObject(this);
  bypassCommandState_ = true;
  ProcessWindowEvent(command);
  bypassCommandState_ = false;
}

void CMainFrame::RunShortcut(ShortcutAction action) {
  wxCommandEvent none;
  switch (action) {
    case ShortcutAction::kNotAShortcut:
    case ShortcutAction::kNothing:
    case ShortcutAction::kOffered:
      return;
    case ShortcutAction::kHome:
      OnHome(none);
      return;
    case ShortcutAction::kBack:
      OnBack(none);
      return;
    case ShortcutAction::kNext:
      OnNext(none);
      return;
    case ShortcutAction::kFocusAddressBar:
      FocusAddressBar();
      return;
    case ShortcutAction::kNextTab:
      if (tabs_ != nullptr) tabs_->ActivateNextTab();
      return;
    case ShortcutAction::kEditor:
      RunShortcutCommand(ID_EDITOR);
      return;
    case ShortcutAction::kInsertGuide:
      RunShortcutCommand(ID_GUIDE_INSERT);
      return;
    case ShortcutAction::kShowGuides:
      RunShortcutCommand(ID_GUIDES_SHOW);
      return;
    case ShortcutAction::kImagePane: {
      // Sent as a command, so the image pane's own state rule applies.
      wxCommandEvent command(wxEVT_MENU, ID_IMAGE_PANE);
      command.SetEventObject(this);
      ProcessWindowEvent(command);
      return;
    }
    case ShortcutAction::kOpen:
      OnFileOpen(none);
      return;
    case ShortcutAction::kRefresh:
      RefreshCurrentWorkspace(kReloadUsingCache);
      return;
    case ShortcutAction::kRefreshNoCache:
      RefreshCurrentWorkspace(kReloadBypassingCache);
      return;
    case ShortcutAction::kNewTab:
      OnNewTab();
      return;
    case ShortcutAction::kSourceCode:
      RunShortcutCommand(ID_SOURCE_CODE);
      return;
    case ShortcutAction::kCloseTab:
      if (tabs_ != nullptr) tabs_->CloseTab(tabs_->GetTabControl()->GetSelection());
      return;
    case ShortcutAction::kHelp:
      OnHelp(none);
      return;
    case ShortcutAction::kDesign:
      try {
        qvengine::get_statistics_value(u"workspace_design_n")++;
      } catch (const std::exception&) {
        // The usage counter is not worth losing the key for.
      }
      if (tabs_ != nullptr)
        utl::SendPrivateMessage(tabs_, utl::WM_QV_SETWORKSPACEMODE, reinterpret_cast<std::intptr_t>(this), 0);
      return;
    case ShortcutAction::kView:
      RunShortcutCommand(ID_WORKSPACE_VIEW);
      return;
    case ShortcutAction::kCompare:
      RunShortcutCommand(ID_WORKSPACE_COMPARE);
      return;
    case ShortcutAction::kWebTool:
      RunShortcutCommand(ID_WEB_TOOL);
      return;
  }
}
