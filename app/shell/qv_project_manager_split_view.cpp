/*
 * Stacks the project list above its buttons row in a splitter and connects both to the frame.
 * Create builds the two panes and hands the list to the buttons; OnInitialUpdate uses those panes,
 * so Create has to have succeeded before it. Each resize works out the sash position afresh from
 * the row's scaled height.
 */
#include "app/shell/qv_project_manager_split_view.h"

#include "app/controls/control_ids.h"
#include "app/controls/screen_dpi.h"
#include "app/controls/static_splitter_wnd.h"
#include "app/shell/qv_project_manager_buttons_view.h"
#include "app/shell/qv_project_manager_frame.h"
#include "app/shell/qv_project_manager_layout.h"
#include "app/shell/qv_project_manager_view.h"

wxIMPLEMENT_DYNAMIC_CLASS(CQVProjectManagerSplitView, CView);

CQVProjectManagerSplitView::CQVProjectManagerSplitView() = default;

bool CQVProjectManagerSplitView::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                        const wxSize& size, long style, const wxString& name) {
  if (!CView::Create(parent, id, pos, size, style | wxCLIP_CHILDREN, name)) return false;
  splitter_ = new CStaticSplitterWnd(this, AFX_IDW_PANE_FIRST);
  list_ = new CQVProjectManagerView;
  buttons_ = new CQVProjectManagerButtonsView;
  if (!list_->Create(splitter_, wxID_ANY) || !buttons_->Create(splitter_, wxID_ANY)) return false;
  splitter_->SplitHorizontally(list_, buttons_);
  buttons_->SetListView(list_);
  // Focus arriving at the buttons view still leaves the list as the frame's active view.
  buttons_->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& event) {
    event.Skip();
    if (CFrameWnd* frame = GetParentFrame()) frame->SetActiveView(list_);
  });
  Bind(wxEVT_SIZE, &CQVProjectManagerSplitView::OnSize, this);
  return true;
}

void CQVProjectManagerSplitView::OnSize(wxSizeEvent& /*event*/) {
  const wxSize client = GetClientSize();
  const int row = ProjectManagerLayoutFor(ScreenDpiX(), ScreenDpiY()).buttonsRow;
  // Equality returns too: the sash would come out at minus the gap.
  if (client.y <= row) return;
  splitter_->SetSize(0, 0, client.x, client.y);
  // The splitter's one-pixel gap is taken from the list, so the row below
  // keeps exactly its height.
  splitter_->SetSashPosition(client.y - row - CStaticSplitterWnd::kGapSize);
}

void CQVProjectManagerSplitView::OnInitialUpdate() {
  auto* frame = dynamic_cast<CQVProjectManagerFrame*>(GetParentFrame());
  if (frame == nullptr) return;
  list_->Fill(frame->GetProjectList());
  // The main window is read at this moment; one set on the frame later is not passed on from here.
  buttons_->SetTargets(&frame->GetProjectList(), frame->GetMainWindow());
}
