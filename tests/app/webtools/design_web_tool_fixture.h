#pragma once

// The window of the tests that run the web tool against a Design
// workspace: the workspace over the web tool in the test's top frame.

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/sizer.h>

#include <chrono>

#include "app/webtools/web_tool.h"
#include "app/workspaces/context.h"
#include "app/workspaces/workspace_design.h"
#include "tests/support/wx_app.h"

namespace qv_test {

// A Design workspace of key in frame (the test's top window, with its
// workspace host) over the web tool made for the same key, the tab's web
// tool pane, kept at least 40 pixels high; the frame shown and laid out.
// Call it through ASSERT_NO_FATAL_FAILURE.
inline void show_design_over_web_tool(wxFrame* frame, const CQVWorkspaceKey& key, CQVWorkspaceDesign*& design,
                                      CQVWebTool*& tool) {
  design = new CQVWorkspaceDesign;
  ASSERT_TRUE(design->Create(frame, wxID_ANY));
  design->SetContext(key);
  tool = new CQVWebTool;
  ASSERT_TRUE(tool->Create(frame, GetContextData(key), &GetViewLists(key)->browserViews));
  CQVContext::Instance().GetTab(key.tab)->webToolPane = tool;
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(design, 1, wxEXPAND);
  sizer->Add(tool, 0, wxEXPAND);
  tool->SetMinSize(wxSize(-1, 40));
  frame->SetSizer(sizer);
  frame->Show();
  ASSERT_TRUE(wx_pump_until([&] { return frame->IsShownOnScreen(); }, std::chrono::milliseconds(60000)));
  frame->Layout();
}

}  // namespace qv_test
