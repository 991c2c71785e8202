/*
 * Hands the base split view its two pane classes and the profile names for its widths; the
 * constructor only fills fields, and no pane is made here.
 */
#include "app/webtools/web_tool_validator_split_view.h"

#include "app/webtools/web_tool_validator_edit_frame.h"
#include "app/webtools/web_tool_validator_error_frame.h"

wxIMPLEMENT_DYNAMIC_CLASS(CQVWebToolValidatorSplitView, CViewSplit2H);

CQVWebToolValidatorSplitView::CQVWebToolValidatorSplitView() {
  m_pLeftClass = wxCLASSINFO(CQVWebToolValidatorErrorViewFrame);
  m_pRightClass = wxCLASSINFO(CQVWebToolValidatorEditViewFrame);
  m_strSection = "Settings\\WebTool";
  m_strWidthEntry = "WtValidatorClientWidth";
  m_strLeftWidthEntry = "WtValidatorSplitPos";
}
