/*
 * Covers the view with one compare frame and passes the tab's commands on to it. Create makes the
 * frame and OnSize keeps it over the client area; SetContext then binds it to the workspace key,
 * which ToggleEngine needs to find the settings record.
 */
#include "app/workspaces/workspace_compare.h"

#include "app/workspaces/browser_engines.h"
#include "app/workspaces/compare_frames.h"
#include "app/workspaces/context.h"

wxIMPLEMENT_DYNAMIC_CLASS(CQVWorkspaceCompare, CQVWorkspace);

CQVWorkspaceCompare::CQVWorkspaceCompare() = default;

bool CQVWorkspaceCompare::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                 long style, const wxString& name) {
  if (!CQVWorkspace::Create(parent, id, pos, size, style, name)) return false;
  frame_ = new CQVWorkspaceCompareFrame;
  if (!frame_->Create(this, wxID_ANY, wxPoint(0, 0), GetClientSize())) {
    // Clearing the pointer keeps the other methods, which test it, off the destroyed frame.
    frame_->Destroy();
    frame_ = nullptr;
    return false;
  }
  Bind(wxEVT_SIZE, &CQVWorkspaceCompare::OnSize, this);
  return true;
}

void CQVWorkspaceCompare::OnSize(wxSizeEvent& event) {
  event.Skip();
  if (frame_ != nullptr) frame_->SetSize(0, 0, event.GetSize().x, event.GetSize().y);
}

void CQVWorkspaceCompare::SetContext(const CQVWorkspaceKey& key) {
  CQVWorkspace::SetContext(key);
  if (frame_ != nullptr) frame_->Attach(key);
}

void CQVWorkspaceCompare::ToggleEngine(int engineIndex) {
  std::map<std::int32_t, std::int32_t>& shown = GetContextData(key_)->settings->engineShown;
  for (auto& engine : shown) engine.second = 0;
  // The map may lack engines that were never toggled, so each engine of the list gets an entry:
  // with three engines and index 1 the entries end as 0, 1, 0.
  for (std::size_t i = 0; i < GetBrowserEngineCount(); ++i) shown[static_cast<std::int32_t>(i)] = 0;
  shown[engineIndex] = 1;
  if (frame_ != nullptr) frame_->SetEngine(engineIndex);
}

void CQVWorkspaceCompare::ImportDesignPage() {
  // An empty frame (no engine) has no pane to load into.
  if (frame_ == nullptr || frame_->GetComparedEngine() < 0) return;
  if (CQVWorkspaceCompareBrowserFrame* left = frame_->GetPane(0)) left->ImportDesignPage();
}
