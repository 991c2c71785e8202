/*
 * Builds the Compare workspace: an outer frame with a title bar and a splitter, holding two pane
 * frames that each have a tool bar, a browser view, a history and a current address. The windows
 * are created first; Attach then gives them the workspace key and starts both panes on engine 0.
 * Inside a pane, Go, a list choice, Back and Next set the view's navigation flags and then send it
 * an address, and the view writes the outcome back into the frame. An engine change runs from the
 * outer frame down to both views.
 */
#include "app/workspaces/compare_frames.h"

#include <wx/combobox.h>

#include "app/controls/control_ids.h"
#include "app/controls/qv_title_bar.h"
#include "app/controls/static_splitter_wnd.h"
#include "app/controls/tb_combo_box.h"
#include "app/controls/tool_bar_resources.h"
#include "app/utl/module_text.h"
#include "app/utl/private_message.h"
#include "app/utl/url_helpers.h"
#include "app/workspaces/browser_engines.h"
#include "app/workspaces/compare_browser_view.h"
#include "app/workspaces/context.h"
#include "app/workspaces/rulers.h"
#include "app/workspaces/workspace_host.h"
#include "app/workspaces/workspace_messages.h"
#include "engine/plugin_provider.h"

namespace {

// The tool bar's pictures at 96 dpi.
constexpr int kImageSize = 12;

}  // namespace

// ---- Tool bar ----

bool CQVWorkspaceCompareBrowserToolBar::CreatePaneBar(wxWindow* parent) {
  if (!CreateForDpi(parent, IDR_COMPARE_BAR, IDR_COMPARE_BAR_120, IDR_COMPARE_BAR_LARGE, kImageSize,
                    kImageSize)) {
    return false;
  }
  // Without wxTE_PROCESS_ENTER the box would raise no wxEVT_TEXT_ENTER, and Enter could not act as
  // Go.
  address_ = InsertToolBarComboBox(*this, ID_ADDRESS, wxCB_DROPDOWN | wxTE_PROCESS_ENTER | wxTAB_TRAVERSAL,
                                   kAddressIndex, kAddressWidth);
  if (address_ == nullptr) return false;
  address_->Bind(wxEVT_TEXT_ENTER, &CQVWorkspaceCompareBrowserToolBar::OnEnter, this);
  return true;
}

void CQVWorkspaceCompareBrowserToolBar::OnEnter(wxCommandEvent&) {
  // Enter in the box is Go, handled by the pane's frame after this event.
  if (wxWindow* frame = GetParent()) {
    // wxQueueEvent takes ownership of the event, so it is made with new and must not be deleted
    // here.
    auto* go = new wxCommandEvent(wxEVT_MENU, ID_GO);
    go->SetEventObject(this);
    wxQueueEvent(frame, go);
  }
}

// ---- Pane frame ----

wxIMPLEMENT_DYNAMIC_CLASS(CQVWorkspaceCompareBrowserFrame, CQVFrame);

CQVWorkspaceCompareBrowserFrame::CQVWorkspaceCompareBrowserFrame() = default;

bool CQVWorkspaceCompareBrowserFrame::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                             const wxSize& size, long style, const wxString& name) {
  if (!CQVFrame::Create(parent, id, pos, size, style, name)) return false;
  auto* bar = new CQVWorkspaceCompareBrowserToolBar;
  SetToolBarPane(bar);
  if (!bar->CreatePaneBar(this)) return false;
  // Stored only once the bar and its address box exist, so a non-null toolBar_ tells the other
  // methods that both were made.
  toolBar_ = bar;
  using Bar = CQVWorkspaceCompareBrowserToolBar;
  Bind(wxEVT_MENU, &CQVWorkspaceCompareBrowserFrame::OnBack, this, Bar::ID_BACK);
  Bind(wxEVT_MENU, &CQVWorkspaceCompareBrowserFrame::OnNext, this, Bar::ID_NEXT);
  Bind(wxEVT_MENU, &CQVWorkspaceCompareBrowserFrame::OnRefresh, this, Bar::ID_REFRESH);
  Bind(wxEVT_MENU, &CQVWorkspaceCompareBrowserFrame::OnStop, this, Bar::ID_STOP);
  Bind(wxEVT_MENU, &CQVWorkspaceCompareBrowserFrame::OnGo, this, Bar::ID_GO);
  Bind(wxEVT_UPDATE_UI, &CQVWorkspaceCompareBrowserFrame::OnUpdateBack, this, Bar::ID_BACK);
  Bind(wxEVT_UPDATE_UI, &CQVWorkspaceCompareBrowserFrame::OnUpdateNext, this, Bar::ID_NEXT);
  // The tool bar's Open and View Source act in the view, as its menu's do.
  Bind(
      wxEVT_MENU,
      [this](wxCommandEvent&) {
        // view_ is read when the command runs, not when it is bound, so it does not matter whether
        // the view exists yet at this point.
        if (view_ != nullptr) view_->OpenFile();
      },
      CQVWorkspaceCompareBrowserView::ID_FILE_OPEN);
  Bind(
      wxEVT_MENU,
      [this](wxCommandEvent&) {
        if (view_ != nullptr) view_->ViewSource();
      },
      CQVBrowserViewBase::ID_VIEW_SOURCE_CODE);
  CTBComboBox* box = bar->GetAddressBox();
  box->Bind(wxEVT_COMBOBOX_DROPDOWN, &CQVWorkspaceCompareBrowserFrame::OnDropDown, this);
  box->Bind(wxEVT_COMBOBOX, &CQVWorkspaceCompareBrowserFrame::OnSelected, this);
  box->SetValue(currentUrl_);
  Layout();
  return true;
}

// The rulers window creates the view from its class information, so the result is cast back to the
// type the pane needs. If that fails the frame still comes up, but view_ stays null, which is why
// the methods below test it.
bool CQVWorkspaceCompareBrowserFrame::OnCreateClient() {
  auto* rulers = new CQVRulers;
  CView* made = rulers->Create(this, wxCLASSINFO(CQVWorkspaceCompareBrowserView), AFX_IDW_PANE_FIRST);
  view_ = dynamic_cast<CQVWorkspaceCompareBrowserView*>(made);
  if (view_ == nullptr) return true;
  rulers_ = rulers;
  // The engine's socket asks for the whole browser size: the pane's column
  // must never grow to it.
  rulers_->SetMinSize(wxSize(0, 0));
  SetActiveView(view_, true);
  return true;
}

// Comes after Create. The view gets the key and the engine here, and the tool bar takes over the
// shown or hidden state the workspace's frames already have.
void CQVWorkspaceCompareBrowserFrame::Attach(const CQVWorkspaceKey& key, int engineIndex) {
  SetWorkspaceKey(key);
  if (view_ != nullptr) view_->Attach(key, engineIndex, rulers_);
  ShowToolBar(GetViewLists(key)->frames.AreToolBarsShown());
}

void CQVWorkspaceCompareBrowserFrame::SetAddressText(const wxString& url) {
  if (toolBar_ != nullptr && toolBar_->GetAddressBox() != nullptr) toolBar_->GetAddressBox()->SetValue(url);
}

wxString CQVWorkspaceCompareBrowserFrame::GetAddressText() const {
  if (toolBar_ == nullptr || toolBar_->GetAddressBox() == nullptr) return wxString();
  return toolBar_->GetAddressBox()->GetValue();
}

// Returns whether a load was sent, which OnGo uses to decide if the address is remembered. A box
// holding only blanks trims to empty and returns false, leaving the current address as it was.
bool CQVWorkspaceCompareBrowserFrame::LoadTypedAddress(const wxString& text) {
  wxString address = text;
  address.Trim(true).Trim(false);
  // An empty box is no address: loading it would make "" the pane's
  // address, reloaded on every engine change, and a typed address.
  if (address.empty() || view_ == nullptr) return false;
  // Set before the load is sent: if a browser reports ready in the meantime, OnBrowserReady loads
  // this address and not the previous one.
  currentUrl_ = utl::LowerSchemeAndHost(address);
  view_->SetNavigationFlags(true, true, false);
  utl::SendPrivateMessage(view_, WM_QV_LOADURLSTRING, 0, utl::CopyOf(currentUrl_));
  return true;
}

// The address comes out of the history, so the first flag is false to keep it from being added
// again. currentUrl_ is not set here; it follows when the view reports the navigation. An empty
// address means there is nowhere to go.
void CQVWorkspaceCompareBrowserFrame::LoadFromHistory(const wxString& url) {
  if (url.empty() || view_ == nullptr) return;
  view_->SetNavigationFlags(false, true, false);
  utl::SendPrivateMessage(view_, WM_QV_LOADURLSTRING, 0, utl::CopyOf(url));
}

void CQVWorkspaceCompareBrowserFrame::OnBack(wxCommandEvent&) {
  LoadFromHistory(history_.Back());
}

void CQVWorkspaceCompareBrowserFrame::OnNext(wxCommandEvent&) {
  LoadFromHistory(history_.Forward());
}

void CQVWorkspaceCompareBrowserFrame::OnRefresh(wxCommandEvent&) {
  // Shares the view's Reload with the shortcuts, so the scroll position and the history are
  // treated the same way.
  if (view_ != nullptr) view_->Reload(kReloadBypassingCache);
}

void CQVWorkspaceCompareBrowserFrame::OnStop(wxCommandEvent&) {
  if (view_ != nullptr) utl::PostPrivateMessage(view_, WM_QV_STOP);
}

void CQVWorkspaceCompareBrowserFrame::OnGo(wxCommandEvent&) {
  // What is remembered is currentUrl_, the trimmed and normalised address, rather than the raw
  // text of the box. An address picked from the list goes through OnSelected and is not added
  // again.
  if (LoadTypedAddress(GetAddressText())) typed_.Add(currentUrl_);
}

void CQVWorkspaceCompareBrowserFrame::OnUpdateBack(wxUpdateUIEvent& event) {
  event.Enable(history_.GetIndex() > 0);
}

void CQVWorkspaceCompareBrowserFrame::OnUpdateNext(wxUpdateUIEvent& event) {
  // With three entries the last index is 2, so Next is enabled at 0 and 1 and disabled at 2. The
  // cast comes before the subtraction so that an empty history gives -1 and not a huge unsigned
  // number.
  event.Enable(history_.GetIndex() < static_cast<std::int32_t>(history_.GetEntries().size()) - 1);
}

void CQVWorkspaceCompareBrowserFrame::OnDropDown(wxCommandEvent& event) {
  event.Skip();
  if (typed_.GetEntries().empty() || toolBar_ == nullptr) return;
  wxComboBox* box = toolBar_->GetAddressBox();
  // Clearing the list also clears the box's text, so what the user has typed is saved first and
  // put back afterwards. ChangeValue restores it without raising a text event.
  const wxString kept = box->GetValue();
  // While this is set OnSelected ignores selection events, so refilling the list cannot start a
  // load.
  filling_ = true;
  box->Clear();
  for (const wxString& url : typed_.GetEntries()) box->Append(url);
  box->ChangeValue(kept);
  filling_ = false;
}

void CQVWorkspaceCompareBrowserFrame::OnSelected(wxCommandEvent& event) {
  if (filling_) return;
  // A negative selection index carries no list entry, so the text in the box is used instead.
  const wxString text = event.GetSelection() >= 0 ? event.GetString() : GetAddressText();
  LoadTypedAddress(text);
}

// Brings the CSS changes of the same tab's Design workspace into this pane, together with its page
// if the pane shows another one. The package is a copy, so later changes in Design do not show
// here until the next import.
void CQVWorkspaceCompareBrowserFrame::ImportDesignPage() {
  if (view_ == nullptr) return;
  CQVContext::Impl::Data* design = GetContextData({GetWorkspaceKey().tab, kWorkspaceModeDesign});
  view_->GetCssPackage() = design->css;
  const wxString designUrl = design->settings.GetUrl();
  // The comparison leaves out the scheme and ignores case, so the http and https forms of one
  // address count as the same page and cause no load. When a load is needed, its clear-CSS flag is
  // false; otherwise OnNavigate would empty the package just copied.
  if (utl::StripUrlScheme(designUrl).CmpNoCase(utl::StripUrlScheme(currentUrl_)) != 0) {
    // Another page: the changes apply when the Design page completes here.
    view_->SetNavigationFlags(true, false, false);
    // currentUrl_ is left to OnNavigate, which sets it together with the address box and the
    // history.
    utl::SendPrivateMessage(view_, WM_QV_LOADURLSTRING, 0, utl::CopyOf(designUrl));
  } else if (view_->IsPageLoaded()) {
    // Here the page is already complete, so no completion report will follow and the package is
    // applied directly. If the same page is still loading, nothing is done: OnDocumentComplete
    // applies it.
    const css::css_package copy = view_->GetCssPackage();
    view_->UpdateCss(copy);
  }
}

// ---- Compare frame ----

wxIMPLEMENT_DYNAMIC_CLASS(CQVWorkspaceCompareFrame, CQVFrame);

CQVWorkspaceCompareFrame::CQVWorkspaceCompareFrame() = default;

CQVWorkspaceCompareFrame::~CQVWorkspaceCompareFrame() {
  // Attach can return early without listing the frame, so only a listed frame takes itself out.
  if (listed_) GetViewLists(m_workspaceKey)->frames.Remove(this);
}

bool CQVWorkspaceCompareFrame::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                      long style, const wxString& name) {
  if (!CQVFrame::Create(parent, id, pos, size, style, name)) return false;
  titleBar_ = new CQVTitleBar(this, kTitleBarId);
  titleBar_->SetMainWindow(GetWorkspaceMainWindow());
  SetTitleBarPane(titleBar_);
  Bind(wxEVT_SIZE, &CQVWorkspaceCompareFrame::OnSize, this);
  Layout();
  return true;
}

bool CQVWorkspaceCompareFrame::OnCreateClient() {
  splitter_ = new CStaticSplitterWnd(this, AFX_IDW_PANE_FIRST);
  // The loop variable is a reference to the array's pointer, so the assignments fill panes_
  // itself. A pane that cannot be created is destroyed and left null, which the later loops skip.
  for (CQVWorkspaceCompareBrowserFrame*& pane : panes_) {
    pane = new CQVWorkspaceCompareBrowserFrame;
    if (!pane->Create(splitter_, wxID_ANY)) {
      pane->Destroy();
      pane = nullptr;
    }
  }
  // Two panes start with the sash at half the client width. If only the left one was created, it
  // takes the whole area unsplit.
  if (panes_[0] != nullptr && panes_[1] != nullptr) {
    splitter_->SplitVertically(panes_[0], panes_[1], GetClientSize().x / 2);
  } else if (panes_[0] != nullptr) {
    splitter_->Initialize(panes_[0]);
  }
  return true;
}

void CQVWorkspaceCompareFrame::OnSize(wxSizeEvent& event) {
  // Skip lets the frame's own layout go on as well. The halving is in whole pixels: a width of
  // 1001 puts the sash at 500.
  event.Skip();
  // Two equal columns over the whole width, row 0 as high as the frame.
  if (splitter_ != nullptr && splitter_->IsSplit()) splitter_->SetSashPosition(event.GetSize().x / 2);
}

CQVWorkspaceCompareBrowserFrame* CQVWorkspaceCompareFrame::GetPane(int column) const {
  // Any column other than 0 or 1 gives null, and so does a pane whose creation failed.
  return column == 0 || column == 1 ? panes_[column] : nullptr;
}

void CQVWorkspaceCompareFrame::ShowEngineName() {
  if (titleBar_ == nullptr) return;
  const qvengine::PluginProvider* engine = GetBrowserEngine(engine_);
  // An engine index without a loaded engine gives an empty caption, so the name of the previous
  // engine does not linger.
  titleBar_->SetCaption(engine != nullptr ? utl::ToWxString(engine->browser_name()) : wxString());
  titleBar_->Refresh();
}

void CQVWorkspaceCompareFrame::Attach(const CQVWorkspaceKey& key) {
  SetWorkspaceKey(key);
  // No engine loaded (an empty table, or a first entry whose engine library
  // is not there): the frame stays empty. A pane attached without an engine
  // would never see its page complete, and would keep Stop enabled and the
  // load progress at nothing for as long as the workspace lives.
  if (GetBrowserEngineCount() == 0 || GetBrowserEngine(0) == nullptr) return;
  GetContextData(key)->settings->engineShown[0] = 1;
  // Must come before ShowEngineName, which reads engine_ to find the name.
  engine_ = 0;
  ShowEngineName();
  for (CQVWorkspaceCompareBrowserFrame* pane : panes_) {
    if (pane != nullptr) pane->Attach(key, 0);
  }
  CQVFrameList& frames = GetViewLists(key)->frames;
  ShowTitleBar(frames.AreTitleBarsShown());
  // A second Attach must not list the frame twice, since the destructor removes it once.
  if (!listed_) frames.Add(this);
  listed_ = true;
}

// The caption changes at once, even if a view has no browser yet; such a view keeps the index and
// switches when its first browser reports ready. The panes keep their own addresses through the
// change.
void CQVWorkspaceCompareFrame::SetEngine(int engineIndex) {
  engine_ = engineIndex;
  for (CQVWorkspaceCompareBrowserFrame* pane : panes_) {
    if (pane != nullptr && pane->GetBrowserView() != nullptr)
      pane->GetBrowserView()->RecreateBrowser(engineIndex);
  }
  ShowEngineName();
}
