#pragma once

// Stand-in for the web tool's HTML inspector, until the inspector is built:
// its inspect-mode flag, which callers read and set, and the inspected node,
// which OnElementSelected takes and records ("OnElementSelected <source>").
// The web tool's controller drives the element tree and the inspector views
// through it: those calls are recorded by name ("BuildTree", "SelectBody",
// "ShowLoading", "ClearTree", "ResetTreeForText", "ClearViews",
// "RefreshSelectedTab"). There is no element tree, no style, computed or
// layout view and no picking of elements in the engines.
//
// Threads: the user-interface thread.

#include <cstdint>

#include "app/utl/call_record.h"

namespace html {
class ConditionTarget;
class HtmlNode;
}  // namespace html

class CQVHtmlInspector {
 public:
  CQVHtmlInspector();
  ~CQVHtmlInspector();

  // 1 while element inspection is on, else 0.
  std::int32_t inspectMode = 0;

  // An engine picked an element (source 2: Inspect Element in a page): the
  // node becomes the inspected one. Records the call.
  void OnElementSelected(const html::HtmlNode* node, int source);
  // The node the inspector shows; null while none is.
  const html::HtmlNode* GetInspectedNode() const { return inspectedNode_; }
  void SetInspectedNode(const html::HtmlNode* node) { inspectedNode_ = node; }
  // The condition target whose element tree is shown: the universal one.
  const html::ConditionTarget* GetTarget() const;
  void SetTarget(const html::ConditionTarget* target) { target_ = target; }

  // The element tree: built from the background document, its body
  // element selected, the loading state, emptied, reset after a failed load.
  void BuildTree() { calls.Add("BuildTree"); }
  void SelectBody() { calls.Add("SelectBody"); }
  void ShowLoading() { calls.Add("ShowLoading"); }
  void ClearTree() { calls.Add("ClearTree"); }
  void ResetTreeForText() { calls.Add("ResetTreeForText"); }
  // The style, computed and layout views are emptied / the selected one
  // shows the inspected node again.
  void ClearViews() { calls.Add("ClearViews"); }
  void RefreshSelectedTab() { calls.Add("RefreshSelectedTab"); }

  utl::CallRecord calls;

 private:
  const html::HtmlNode* inspectedNode_ = nullptr;
  const html::ConditionTarget* target_ = nullptr;
};
