#include "app/workspaces/workspace_dummy_frame.h"

#include <wx/tokenzr.h>

#include <map>

#include "app/controls/control_ids.h"
#include "app/controls/ex_dock_art.h"
#include "app/controls/gui_helpers.h"
#include "app/utl/main_frame_messages.h"
#include "app/workspaces/context.h"
#include "app/workspaces/web_tool_pane.h"
#include "app/workspaces/workspace_change.h"
#include "app/workspaces/workspace_compare.h"
#include "app/workspaces/workspace_design.h"
#include "app/workspaces/workspace_host.h"
#include "app/workspaces/workspace_view.h"

wxIMPLEMENT_DYNAMIC_CLASS(CQVWorkspaceDummyFrame, CChildFrameWnd);

namespace {

// The fields of the text above split at every unescaped separator (the
// docking manager escapes a separator inside a name or caption with a
// backslash).
std::vector<wxString> SplitUnescaped(const wxString& text, wxUniChar separator) {
  std::vector<wxString> parts(1);
  for (size_t i = 0; i < text.length(); ++i) {
    const wxUniChar c = text[i];
    if (c == '\\' && i + 1 < text.length()) {
      parts.back() += c;
      parts.back() += text[++i];
    } else if (c == separator) {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  return parts;
}

bool ParseInt(const wxString& text, long low, long high) {
  long value = 0;
  if (text.empty() || !text.ToLong(&value)) return false;
  return value >= low && value <= high;
}

// One pane's info text as the manager writes it: every numeric field
// present, each a number in its range; the name set. name: the pane's name.
bool IsPaneInfoWellFormed(const wxString& info, wxString* name) {
  struct range {
    long low;
    long high;
  };
  constexpr long kSize = 100000;
  static const std::map<wxString, range> kNumbers = {{"state", {0, 0x7FFFFFFF}},  {"dir", {0, 5}},
                                                     {"layer", {0, 1000}},        {"row", {0, 1000}},
                                                     {"pos", {0, 1000}},          {"prop", {0, 100000000}},
                                                     {"bestw", {-1, kSize}},      {"besth", {-1, kSize}},
                                                     {"minw", {-1, kSize}},       {"minh", {-1, kSize}},
                                                     {"maxw", {-1, kSize}},       {"maxh", {-1, kSize}},
                                                     {"floatx", {-kSize, kSize}}, {"floaty", {-kSize, kSize}},
                                                     {"floatw", {-1, kSize}},     {"floath", {-1, kSize}}};
  std::map<wxString, bool> seen;
  for (const wxString& field : SplitUnescaped(info, ';')) {
    const wxString key = field.BeforeFirst('=');
    if (key.length() == field.length()) return false;
    const wxString value = field.AfterFirst('=');
    if (seen[key]) return false;
    seen[key] = true;
    if (key == "name") {
      if (value.empty()) return false;
      *name = value;
    } else if (key != "caption") {
      const auto found = kNumbers.find(key);
      if (found == kNumbers.end() || !ParseInt(value, found->second.low, found->second.high)) return false;
    }
  }
  for (const auto& number : kNumbers) {
    if (!seen[number.first]) return false;
  }
  return seen["name"];
}

bool IsDockSizeWellFormed(const wxString& item) {
  // dock_size(direction,layer,row)=size
  if (!item.StartsWith("dock_size(")) return false;
  const wxString inside = item.Mid(10).BeforeFirst(')');
  const wxString rest = item.Mid(10 + inside.length());
  if (!rest.StartsWith(")=")) return false;
  const wxArrayString numbers = wxSplit(inside, ',', '\0');
  return numbers.size() == 3 && ParseInt(numbers[0], 0, 5) && ParseInt(numbers[1], 0, 1000) &&
         ParseInt(numbers[2], 0, 1000) && ParseInt(rest.Mid(2), 0, 100000);
}

}  // namespace

CQVWorkspaceDummyFrame::CQVWorkspaceDummyFrame() = default;

CQVWorkspaceDummyFrame::CQVWorkspaceDummyFrame(wxWindow* parent) {
  Create(parent, wxID_ANY);
}

CQVWorkspaceDummyFrame::~CQVWorkspaceDummyFrame() {
  manager_.UnInit();
}

bool CQVWorkspaceDummyFrame::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                    long style, const wxString& name) {
  if (!CChildFrameWnd::Create(parent, id, pos, size, style, name)) return false;
  // The manager lays the frame out from now on (it replaces the frame's
  // sizer with its own); PlaceWindows and Layout below never use the
  // base's sizer.
  manager_.SetManagedWindow(this);
  // The web tool pane's caption has a minimise button, drawn as one.
  manager_.SetArtProvider(new CExDockArt);
  manager_.Update();
  Bind(utl::EVT_PRIVATE_MESSAGE, &CQVWorkspaceDummyFrame::OnSetWorkspaceMode, this,
       utl::WM_QV_SETWORKSPACEMODE);
  return true;
}

void CQVWorkspaceDummyFrame::SetContext(std::int32_t tabKey) {
  tabKey_ = tabKey;
  std::shared_ptr<CQVContext::Impl>& tab = CQVContext::Instance().GetTab(tabKey);
  CQVContext::Impl::Data* design = tab->GetData(kWorkspaceModeDesign);
  CQVWorkspaceHost* host = GetWorkspaceHost();
  if (webTool_ != nullptr || host == nullptr) return;
  IQVWebToolPane* pane = host->CreateWebToolPane(this, design, &design->lists.browserViews);
  if (pane == nullptr) return;
  webTool_ = pane;
  manager_.AddPane(pane->GetPaneWindow(), wxAuiPaneInfo()
                                              .Name(kWebToolPaneName)
                                              .Caption(kWebToolPaneName)
                                              .Bottom()
                                              .BestSize(800, 200)
                                              .MinimizeButton(true)
                                              .PinButton(true));
  LoadWebToolState();
  manager_.Update();
  pane->HidePane();
  pane->SetReopen(0);
  if (tab->webToolPane == nullptr) tab->webToolPane = pane;
}

bool CQVWorkspaceDummyFrame::IsDockingStateWellFormed(const wxString& paneInfo, const wxString& perspective) {
  wxString name;
  if (!IsPaneInfoWellFormed(paneInfo, &name) || name != kWebToolPaneName) return false;
  if (!perspective.StartsWith("layout2|") || !perspective.EndsWith("|")) return false;
  std::vector<wxString> items = SplitUnescaped(perspective, '|');
  // The text ends with a separator: the last item is empty.
  items.pop_back();
  bool webTool = false;
  for (size_t i = 1; i < items.size(); ++i) {
    if (items[i].StartsWith("dock_size(")) {
      if (!IsDockSizeWellFormed(items[i])) return false;
      continue;
    }
    wxString paneName;
    if (!IsPaneInfoWellFormed(items[i], &paneName)) return false;
    webTool = webTool || paneName == kWebToolPaneName;
  }
  return webTool;
}

void CQVWorkspaceDummyFrame::LoadWebToolState() {
  CQVWorkspaceHost* host = GetWorkspaceHost();
  if (host == nullptr) return;
  const wxString paneInfo = host->GetProfileString(kDockingSection, kPaneEntry);
  const wxString perspective = host->GetProfileString(kDockingSection, kDockingEntry);
  if (!IsDockingStateWellFormed(paneInfo, perspective)) return;
  wxWindow* window = webTool_->GetPaneWindow();
  wxAuiPaneInfo& pane = manager_.GetPane(window);
  wxAuiPaneInfo loaded = pane;
  manager_.LoadPaneInfo(paneInfo, loaded);
  // The pane keeps its own name, window and minimise button (laid out as
  // the caption's pin button) whatever the text named.
  loaded.Name(kWebToolPaneName).MinimizeButton(true).PinButton(true);
  loaded.window = window;
  loaded.frame = pane.frame;
  pane = loaded;
  // The perspective hides the panes it does not name; only the centre can
  // be such a pane, and it is put back below.
  const bool centreShown = centre_ != nullptr && centre_->IsShown();
  if (!manager_.LoadPerspective(perspective, false)) return;
  if (centre_ != nullptr) manager_.GetPane(centre_).Show(centreShown);
}

void CQVWorkspaceDummyFrame::SaveWebToolState() {
  CQVWorkspaceHost* host = GetWorkspaceHost();
  if (webTool_ == nullptr || host == nullptr) return;
  wxAuiPaneInfo& pane = manager_.GetPane(webTool_->GetPaneWindow());
  if (!pane.IsOk()) return;
  host->WriteProfileString(kDockingSection, kPaneEntry, manager_.SavePaneInfo(pane));
  host->WriteProfileString(kDockingSection, kDockingEntry, manager_.SavePerspective());
}

void CQVWorkspaceDummyFrame::PlaceWindows() {
  wxWindow* view = GetActiveView();
  if (view == nullptr || view->GetParent() != this || view->GetId() != AFX_IDW_PANE_FIRST) {
    view = nullptr;
    for (wxWindow* child : GetChildren()) {
      if (child->GetId() == AFX_IDW_PANE_FIRST && !child->IsTopLevel()) {
        view = child;
        break;
      }
    }
  }
  if (view == nullptr || view == centre_) return;
  if (centre_ != nullptr) manager_.DetachPane(centre_);
  manager_.AddPane(view, wxAuiPaneInfo().Name(kCentrePaneName).CenterPane());
  centre_ = view;
}

void CQVWorkspaceDummyFrame::RecalcLayout(bool) {
  PlaceWindows();
  manager_.Update();
}

bool CQVWorkspaceDummyFrame::Layout() {
  // The manager's sizer, as the manager built it.
  return wxPanel::Layout();
}

CQVWorkspace* CQVWorkspaceDummyFrame::GetView(std::int32_t mode) const {
  return mode >= 0 && mode <= 2 ? views_[mode] : nullptr;
}

CQVWorkspace* CQVWorkspaceDummyFrame::MakeView(std::int32_t mode) {
  const wxClassInfo* viewClass = mode == kWorkspaceModeDesign ? wxCLASSINFO(CQVWorkspaceDesign)
                                 : mode == kWorkspaceModeView ? wxCLASSINFO(CQVWorkspaceView)
                                                              : wxCLASSINFO(CQVWorkspaceCompare);
  if (GetChildView() == nullptr) {
    // The frame's first view: made the active view and laid out at once.
    if (!CreateChildView(viewClass, false)) return nullptr;
    return static_cast<CQVWorkspace*>(GetChildView());
  }
  auto* view = static_cast<CQVWorkspace*>(CView::CreateByClass(viewClass));
  const wxSize size = centre_ != nullptr ? centre_->GetSize() : GetClientSize();
  if (!view->Create(this, AFX_IDW_PANE_FIRST, wxPoint(0, 0), size)) {
    delete view;
    return nullptr;
  }
  // Shown by SwitchView, which hands it the current view's place.
  view->Hide();
  return view;
}

void CQVWorkspaceDummyFrame::OnSetWorkspaceMode(utl::PrivateMessageEvent& message) {
  message.SetResult(0);
  CQVContext& context = CQVContext::Instance();
  CQVWorkspaceChange change;
  change.previousTab = tabKey_;
  change.previousMode = context.GetCurrentTab()->mode;
  change.newTab = tabKey_;
  const utl::LParam mode = message.GetLParam();
  change.newMode = static_cast<std::int32_t>(mode);
  if (mode < kWorkspaceModeDesign || mode > kWorkspaceModeCompare) return;

  CQVWorkspace*& view = views_[mode];
  if (view == nullptr) {
    view = MakeView(static_cast<std::int32_t>(mode));
    if (view == nullptr) return;
    view->SetContext({tabKey_, static_cast<std::int32_t>(mode)});
  }
  if (view == current_) return;

  if (current_ == nullptr) {
    SetActiveView(view, true);
    RecalcLayout(true);
  } else {
    SwitchView(current_, view, this);
  }
  current_ = view;
  context.GetTab(tabKey_)->mode = static_cast<std::int32_t>(mode);

  auto* notified = reinterpret_cast<wxEvtHandler*>(message.GetWParam());
  if (notified != nullptr)
    utl::SendPrivateMessage(notified, utl::WM_QV_WORKSPACECHANGED, 0, utl::CopyOf(change));
}
