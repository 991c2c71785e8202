/*
 * Adds a text to calls for each call, and does nothing else.
 */
#include "app/webtools/web_tool_html_layout_view_standin.h"

void CQVWebToolHtmlLayoutView::Refresh(bool flag) {
  calls.Add(flag ? "Refresh 1" : "Refresh 0");
}

void CQVWebToolHtmlLayoutView::ScrollToOrigin() {
  calls.Add("ScrollToOrigin");
}
