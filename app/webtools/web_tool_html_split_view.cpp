/*
 * Sets up a two-pane split by naming the window class for each side, and finds the typed windows
 * again once the panes exist.
 */
#include "app/webtools/web_tool_html_split_view.h"

#include "app/webtools/web_tool_html_main_frame.h"
#include "app/webtools/web_tool_html_tabbed_view.h"

wxIMPLEMENT_DYNAMIC_CLASS(CQVWebToolHtmlSplitView, CViewSplit2H);

CQVWebToolHtmlSplitView::CQVWebToolHtmlSplitView() {
  m_pLeftClass = wxCLASSINFO(CQVWebToolHtmlMainViewFrame);
  m_pRightClass = wxCLASSINFO(CQVWebToolHtmlTabbedView);
  m_strSection = "Settings\\WebTool";
  m_strWidthEntry = "WtHtmlClientWidth";
  m_strLeftWidthEntry = "WtHtmlSplitPos";
  m_split.SetDefaultShare(2, 3);
}

CQVWebToolHtmlMainFrame* CQVWebToolHtmlSplitView::GetMainFrame() const {
  // The pane only hosts the wanted frame, so two casts are needed; a missing pane or one of
  // another class ends in null.
  auto* host = dynamic_cast<CViewFrameWnd*>(GetLeftPane());
  return host != nullptr ? dynamic_cast<CQVWebToolHtmlMainFrame*>(host->GetFrame()) : nullptr;
}

CQVWebToolHtmlTabbedView* CQVWebToolHtmlSplitView::GetTabbedView() const {
  return dynamic_cast<CQVWebToolHtmlTabbedView*>(GetRightPane());
}
