/*
 * Creates two views for the same frame, a hidden indicator and an active empty content view, and
 * swaps them when a private message arrives. Both handlers leave whichever view is active at that
 * moment, so no flag has to record which one is showing.
 */
#include "app/webtools/web_tool_child_frame.h"

#include "app/controls/control_ids.h"
#include "app/controls/empty_view.h"
#include "app/controls/gui_helpers.h"
#include "app/controls/indicator_view.h"
#include "app/utl/private_message.h"

wxIMPLEMENT_DYNAMIC_CLASS(CQVWebToolChildFrame, CChildFrameWnd);

CQVWebToolChildFrame::CQVWebToolChildFrame() {
  Bind(utl::EVT_PRIVATE_MESSAGE, &CQVWebToolChildFrame::OnShowContentView, this, WM_QV_SHOWCONTENTVIEW);
  Bind(utl::EVT_PRIVATE_MESSAGE, &CQVWebToolChildFrame::OnShowLoadingView, this, WM_QV_SHOWLOADINGVIEW);
}

bool CQVWebToolChildFrame::OnCreateClient() {
  CView* loading = CView::CreateByClass(wxCLASSINFO(CIndicatorView));
  if (loading->Create(this, AFX_IDW_PANE_FIRST)) {
    // Both views are created as AFX_IDW_PANE_FIRST; the indicator gives that id up before the
    // content view takes it, so the two never share it.
    loading->SetId(0);
    loading->Hide();
    loading->OnInitialUpdate();
    loadingView_ = loading;
  } else {
    delete loading;
  }
  CView* content = CView::CreateByClass(wxCLASSINFO(CEmptyView));
  if (content->Create(this, AFX_IDW_PANE_FIRST)) {
    contentView_ = content;
    SetActiveView(content, true);
  } else {
    delete content;
  }
  return true;
}

void CQVWebToolChildFrame::OnShowContentView(utl::PrivateMessageEvent& message) {
  SwitchView(GetActiveView(), contentView_, this);
  message.SetResult(0);
}

void CQVWebToolChildFrame::OnShowLoadingView(utl::PrivateMessageEvent& message) {
  SwitchView(GetActiveView(), loadingView_, this);
  message.SetResult(0);
}
