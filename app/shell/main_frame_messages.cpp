// The main frame's private messages: what the views, the page validation,
// the folder monitor, the options, the project manager and a second start
// of the program report to the main window. Every handler sets the result
// 0.
//
// Payloads (records travel as copies, utl::CopyOf, so no sender's stack is
// read by this thread):
//   WM_QV_FOCUSADDRESSBAR   0x560  posted from any thread, no payload
//   WM_QV_SETADDRESSTEXT    0x570  lParam a wxString, the address
//   WM_QV_SETTABCAPTION     0x590  wParam the tab key, lParam a wxString
//   WM_QV_VALIDATIONSTATE   0x600  wParam a CQVWorkspaceKey, lParam a
//                                  CQVValidationState; the page validation
//                                  sends it on this thread (its workers'
//                                  results come back here first)
//   WM_QV_DIRECTORYCHANGED  0x630  nothing read
//   WM_QV_HOMEPAGECHANGED   0x640  no payload
//   WM_QV_OPENCOMMANDLINE   0x650  no payload: the text is in the instance
//                                  record's hand-over field
//   WM_QV_PROJECTSCHANGED   0x660  no payload
//   WM_QV_IMPORTTODESIGN    0x670  lParam a wxString, the address
//   WM_QV_WORKSPACECHANGED  0x950  lParam a CQVWorkspaceChange
// A message without its record does nothing.
//
// Threads: the user-interface thread.

#include "app/utl/main_frame_messages.h"
#include "app/controls/ribbon_address_bar.h"
#include "app/shell/main_frame.h"
#include "app/shell/quenvar_tabbed_view.h"
#include "app/shell/qv_ribbon_status_bar.h"
#include "app/utl/instance_checker.h"
#include "app/workspaces/context.h"
#include "app/workspaces/workspace_actions.h"
#include "app/workspaces/workspace_change.h"
#include "engine/statistics/statistics_value.h"

namespace {

// Whether window is child or one of child's ancestors.
bool IsSelfOrAncestor(const wxWindow* window, const wxWindow* child) {
  for (const wxWindow* w = child; w != nullptr; w = w->GetParent()) {
    if (w == window) return true;
  }
  return false;
}

}  // namespace

void CMainFrame::OnPrivateMessage(utl::PrivateMessageEvent& message) {
  switch (message.GetMessage()) {
    case utl::WM_QV_FOCUSADDRESSBAR:
      FocusAddressBar();
      break;
    case utl::WM_QV_SETADDRESSTEXT:
      if (const auto* url = message.LParamAs<wxString>()) OnSetAddressText(*url);
      break;
    case utl::WM_QV_SETTABCAPTION:
      if (const auto* text = message.LParamAs<wxString>(); text != nullptr && tabs_ != nullptr)
        tabs_->SetTabCaption(static_cast<std::int32_t>(message.GetWParam()), *text);
      break;
    case utl::WM_QV_VALIDATIONSTATE: {
      const auto* key = message.WParamAs<CQVWorkspaceKey>();
      const auto* state = message.LParamAs<CQVValidationState>();
      if (key != nullptr && state != nullptr) OnValidationState(*key, *state);
      break;
    }
    case utl::WM_QV_DIRECTORYCHANGED:
      // The timer's next tick reloads once for a burst of changes.
      folderChanged_ = 1;
      break;
    case utl::WM_QV_HOMEPAGECHANGED:
      OnHomePageChanged();
      break;
    case utl::WM_QV_OPENCOMMANDLINE:
      OnOpenCommandLine();
      break;
    case utl::WM_QV_PROJECTSCHANGED:
      RestoreTrackedProject();
      break;
    case utl::WM_QV_IMPORTTODESIGN:
      if (const auto* url = message.LParamAs<wxString>()) OnImportToDesign(*url);
      break;
    case utl::WM_QV_WORKSPACECHANGED:
      if (const auto* change = message.LParamAs<CQVWorkspaceChange>()) OnWorkspaceChanged(*change);
      break;
    default:
      message.Skip();
      return;
  }
  message.SetResult(0);
}

void CMainFrame::OnSetAddressText(const wxString& url) {
  CRibbonAddressBar* bar = ribbon_.GetAddressBar();
  if (bar == nullptr) return;
  wxWindow* edit = bar->GetEditCtrl();
  // What the user is typing is not overwritten by an engine's report.
  if (edit != nullptr && edit->GetHandle() != nullptr && IsSelfOrAncestor(edit, wxWindow::FindFocus()))
    return;
  bar->SetEditText(url);
}

void CMainFrame::OnValidationState(const CQVWorkspaceKey& key, const CQVValidationState& state) {
  CQVContext& context = CQVContext::Instance();
  if (key.tab < 0 || key.mode == kWorkspaceModeNone || !context.HasTab(key.tab)) return;
  // Stored first, whatever is shown, so a later switch into that Design
  // workspace shows the latest result.
  GetContextData(key)->settings->validation = state;
  if (key.tab == context.GetCurrentTabKey() && key.mode == kWorkspaceModeDesign && status_ != nullptr)
    status_->ShowValidationState(state.running, state.valid, state.errors, state.warnings);
}

void CMainFrame::OnOpenCommandLine() {
  if (published_ == nullptr) return;
  utl::CommandLineBuffer field{};
  published_->ReadCommandLine(field);
  const wxString text = utl::CommandLineText(field);
  const CQVWorkspaceKey key{CQVContext::Instance().GetCurrentTabKey(),
                            CQVContext::Instance().GetCurrentTab()->mode};
  if (text.empty() || key.mode == kWorkspaceModeNone) return;
  NavigateWorkspace(key, text, true, true, nullptr);
}

void CMainFrame::OnImportToDesign(const wxString& url) {
  try {
    qvengine::get_statistics_value(u"workspace_design_n")++;
  } catch (const std::exception&) {
    // The usage counter is not worth failing the import for.
  }
  if (tabs_ != nullptr)
    utl::SendPrivateMessage(tabs_, utl::WM_QV_SETWORKSPACEMODE, reinterpret_cast<std::intptr_t>(this),
                            kWorkspaceModeDesign);
  CQVContext& context = CQVContext::Instance();
  const CQVWorkspaceKey key{context.GetCurrentTabKey(), context.GetCurrentTab()->mode};
  if (key.mode == kWorkspaceModeNone) return;
  NavigateWorkspace(key, url, true, true, nullptr);
}
