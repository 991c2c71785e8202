// The main frame's browser size inputs (the ribbon's Width and Height edits,
// the Presets combo and the Auto check box) and the wheel over the main
// window. Each acts on the current workspace: the registry's current tab in
// its current mode; a tab that shows no workspace yet is left alone.
//
// Threads: the user-interface thread.

#include <wx/combobox.h>
#include <wx/textctrl.h>

#include <cstdlib>

#include "app/controls/pane_docking.h"
#include "app/shell/browser_size_text.h"
#include "app/shell/main_frame.h"
#include "app/shell/quenvar_tabbed_view.h"
#include "app/shell/ribbon_ids.h"
#include "app/utl/string_table.h"
#include "app/workspaces/context.h"
#include "app/workspaces/workspace_actions.h"
#include "app/workspaces/workspace_container.h"
#include "app/workspaces/workspace_dummy_frame.h"

namespace {

// The current workspace's record; null while the current tab shows none.
CQVContext::Impl::Data* CurrentWorkspace() {
  CQVContext& context = CQVContext::Instance();
  if (context.GetCurrentTab()->mode == kWorkspaceModeNone) return nullptr;
  return context.GetCurrentData();
}

}  // namespace

void CMainFrame::BindBrowserSizeCommands() {
  Bind(wxEVT_MENU, &CMainFrame::OnBrowserWidth, this, ID_BROWSER_WIDTH);
  Bind(wxEVT_MENU, &CMainFrame::OnBrowserHeight, this, ID_BROWSER_HEIGHT);
  Bind(wxEVT_MENU, &CMainFrame::OnBrowserSizePreset, this, ID_BROWSER_SIZE_PRESETS);
  Bind(wxEVT_MENU, &CMainFrame::OnBrowserAutoHeight, this, ID_BROWSER_AUTO_HEIGHT);
  Bind(wxEVT_MOUSEWHEEL, &CMainFrame::OnMouseWheel, this);
  Bind(wxEVT_IDLE, [this](wxIdleEvent& event) {
    event.Skip();
    KeepLayoutMinimum();
  });
}

void CMainFrame::KeepLayoutMinimum() {
  if (tabs_ == nullptr) return;
  CQVWorkspaceContainer* container = tabs_->GetContainer(tabs_->GetTabControl()->GetSelection());
  CQVWorkspaceDummyFrame* frame = container != nullptr ? container->GetFrame() : nullptr;
  if (frame == nullptr || !frame->IsShownOnScreen()) return;
  const wxSize minimum =
      PaneDocking::WindowMinimum(GetClientSize(), frame->GetSize(), frame->GetLayoutMinimum());
  if (minimum != GetMinClientSize()) SetMinClientSize(minimum);
}

void CMainFrame::TakeBrowserSizeEdit(int commandId) {
  auto* edit = dynamic_cast<wxTextCtrl*>(ribbon_.FindControl(commandId));
  CQVContext::Impl::Data* workspace = CurrentWorkspace();
  if (edit == nullptr || workspace == nullptr) return;
  const bool width = commandId == ID_BROWSER_WIDTH;
  const BrowserSizeValue size =
      ParseBrowserSize(edit->GetValue(), width ? kBrowserWidthMax : kBrowserHeightMax);
  // The user's text stays as typed unless the value had to be clamped.
  if (size.clamped) edit->ChangeValue(wxString::Format("%d", size.value));
  if (width) {
    workspace->settings->browserWidth = size.value;
  } else {
    workspace->settings->browserHeight = size.value;
  }
  ApplyBrowserSize();
}

void CMainFrame::OnBrowserWidth(wxCommandEvent&) {
  TakeBrowserSizeEdit(ID_BROWSER_WIDTH);
}

void CMainFrame::OnBrowserHeight(wxCommandEvent&) {
  TakeBrowserSizeEdit(ID_BROWSER_HEIGHT);
}

void CMainFrame::OnBrowserSizePreset(wxCommandEvent&) {
  auto* combo = dynamic_cast<wxComboBox*>(ribbon_.FindControl(ID_BROWSER_SIZE_PRESETS));
  if (combo == nullptr) return;
  const int chosen = combo->GetSelection();
  const wxString item =
      chosen == wxNOT_FOUND ? wxString() : combo->GetString(static_cast<unsigned int>(chosen));
  // The combo reads its caption again after every choice.
  combo->SetSelection(wxNOT_FOUND);
  combo->ChangeValue(utl::LoadString(519) + "...");
  CQVContext::Impl::Data* workspace = CurrentWorkspace();
  if (item.empty() || workspace == nullptr) return;

  const BrowserSizePreset preset = SplitBrowserSizePreset(item);
  if (auto* width = dynamic_cast<wxTextCtrl*>(ribbon_.FindControl(ID_BROWSER_WIDTH)))
    width->ChangeValue(preset.width);
  if (auto* height = dynamic_cast<wxTextCtrl*>(ribbon_.FindControl(ID_BROWSER_HEIGHT)))
    height->ChangeValue(preset.height);
  workspace->settings->browserWidth = ParseBrowserSize(preset.width, kBrowserWidthMax).value;
  workspace->settings->browserHeight = ParseBrowserSize(preset.height, kBrowserHeightMax).value;
  ApplyBrowserSize();
}

void CMainFrame::OnBrowserAutoHeight(wxCommandEvent&) {
  CQVContext::Impl::Data* workspace = CurrentWorkspace();
  if (workspace == nullptr) return;
  CQVContextData& settings = workspace->settings;
  settings->automaticSize = settings->automaticSize != 0 ? 0 : 1;
  if (settings->automaticSize != 0) {
    // The timer measures the pages and applies the height once all loaded.
    settings->pageSizeApplied = 0;
    settings->pageSizeRequested = 0;
  } else {
    ApplyBrowserSize();
  }
}

void CMainFrame::FollowFrameSize(const wxSize& size) {
  if (size == frameSize_) return;
  frameSize_ = size;
  // Before the tabs exist the frame is only being built.
  if (tabs_ == nullptr) return;
  CQVContext::Impl::Data* workspace = CurrentWorkspace();
  if (workspace == nullptr) return;
  CQVContextData::Impl& settings = *workspace->settings;
  // With automatic size the pages were stretched to the views' old height:
  // the timer measures them again once the views have their new size and
  // stretches them to it. A fixed size stays as the user set it.
  if (settings.automaticSize == 0) return;
  settings.pageSizeRequested = 0;
  settings.pageSizeApplied = 0;
}

int CMainFrame::TakeWheelNotches(int rotation) {
  // A wheel click is one notch of 120; a touchpad sends many small deltas,
  // which add up to notches here, the remainder kept for the next event.
  wheelRemainder_ += rotation;
  const int notches = wheelRemainder_ / kWheelNotch;
  wheelRemainder_ -= notches * kWheelNotch;
  return notches;
}

void CMainFrame::OnMouseWheel(wxMouseEvent& event) {
  // The frame sees a wheel event that no window under the pointer used.
  event.Skip();
  if (event.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL) return;
  const int notches = TakeWheelNotches(event.GetWheelRotation());
  CQVContext::Impl::Data* workspace = CurrentWorkspace();
  if (workspace == nullptr) return;
  const std::int32_t synchronized = workspace->settings->synchronizedScrolling;
  const short delta = notches > 0 ? kWheelNotch : -kWheelNotch;
  for (int i = 0; i < std::abs(notches); ++i)
    workspace->lists.views.ScrollByWheel(nullptr, delta, synchronized);
}
