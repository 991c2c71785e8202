#include "app/workspaces/workspace_view_standin.h"

#include <wx/sizer.h>

#include "app/utl/string_table.h"
#include "app/workspaces/browser_view_standin.h"
#include "app/workspaces/context.h"
#include "app/workspaces/workspace_actions.h"

namespace {

// Room above the browser views for the panel's caption.
constexpr int kCaptionHeight = 36;

}  // namespace

CQVWorkspaceView::CQVWorkspaceView(wxWindow* parent) : CQVWorkspace(parent) {}

void CQVWorkspaceView::SetContext(const CQVWorkspaceKey& key) {
  CQVWorkspace::SetContext(key);
  if (!browserViews_.empty()) return;
  // The caption stays readable above the columns.
  auto* columns = new wxBoxSizer(wxHORIZONTAL);
  for (qvengine::PluginProvider* engine : GetStandinEngines()) {
    auto* view = new CQVBrowserView(this, key, engine);
    browserViews_.push_back(view);
    columns->Add(view, 1, wxEXPAND | wxLEFT | wxRIGHT, 1);
  }
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->AddSpacer(kCaptionHeight);
  sizer->Add(columns, 1, wxEXPAND);
  SetSizer(sizer);
  Layout();
}

void CQVWorkspaceView::ToggleEngine(int engineIndex) {
  std::int32_t& shown = GetContextData(key_)->settings->engineShown[engineIndex];
  shown = shown != 0 ? 0 : 1;
  Refresh();
}

void CQVWorkspaceView::ImportDesignPage() {
  SyncWorkspaceUrl();
  Refresh();
}

wxString CQVWorkspaceView::GetModeName() const {
  return utl::LoadString(542);
}
