#include "app/webtools/html_inspector_standin.h"

CQVHtmlInspector::CQVHtmlInspector() = default;

CQVHtmlInspector::~CQVHtmlInspector() = default;

void CQVHtmlInspector::OnElementSelected(const html::HtmlNode* node, int source) {
  calls.Add(wxString::Format("OnElementSelected %d", source));
  inspectedNode_ = node;
}
