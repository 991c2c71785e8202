/*
 * Registers the view's run-time class with CView as its base.
 */
#include "app/webtools/web_tool_html_style_view_standin.h"

wxIMPLEMENT_DYNAMIC_CLASS(CQVWebToolHtmlStyleView, CView);
