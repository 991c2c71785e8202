/*
 * Names two pane classes, the profile entries and a default share of 1 in 3 to the base split, all
 * in the constructor, before any window is created.
 */
#include "app/webtools/web_tool_console_split_view.h"

#include "app/webtools/web_tool_console_input_view.h"
#include "app/webtools/web_tool_console_output_view.h"

wxIMPLEMENT_DYNAMIC_CLASS(CQVWebToolConsoleSplitView, CViewSplit2H);

CQVWebToolConsoleSplitView::CQVWebToolConsoleSplitView() {
  m_pLeftClass = wxCLASSINFO(CQVWebToolConsoleOutputView);
  m_pRightClass = wxCLASSINFO(CQVWebToolConsoleInputView);
  m_strSection = "Settings\\WebTool";
  m_strWidthEntry = "WtConsoleClientWidth";
  m_strLeftWidthEntry = "WtConsoleSplitPos";
  m_split.SetDefaultShare(1, 3);
}
