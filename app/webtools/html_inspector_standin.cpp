/*
 * Records element selections and keeps the node last set as the inspected one; while no target is
 * set, the universal condition target stands in.
 */
#include "app/webtools/html_inspector_standin.h"

#include "halcyne/html/condition_target.h"

CQVHtmlInspector::CQVHtmlInspector() = default;

CQVHtmlInspector::~CQVHtmlInspector() = default;

void CQVHtmlInspector::OnElementSelected(const html::HtmlNode* node, int source) {
  calls.Add(wxString::Format("OnElementSelected %d", source));
  inspectedNode_ = node;
}

const html::ConditionTarget* CQVHtmlInspector::GetTarget() const {
  return target_ != nullptr ? target_ : &html::UniversalConditionTarget;
}
