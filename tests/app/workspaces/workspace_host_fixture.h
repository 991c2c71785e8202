#pragma once

// The workspaces' host for tests that build workspace windows without the
// main frame: the shell's own host (CQVMainFrameHost) over a window of the
// test, installed for the life of the object. That window then receives
// the messages and commands the main frame would (a test's recording
// frame), the profile and engine names are the program's singletons, and
// tab frames get real web tool panes. The page validation asks a service on
// 127.0.0.1 that refuses every connection, unless the test points it at its
// own stub (tests/support/validator_stub.h):
//
//   qv_test::scoped_workspace_host host(main_);   // before the first workspace window
//   host.validation().address = stub.address();   // read at every start
//
// The window must outlive the object. User-interface thread.

#include "app/shell/main_frame_host.h"
#include "app/webtools/web_tool.h"
#include "app/workspaces/workspace_dummy_frame.h"
#include "app/workspaces/workspace_host.h"

namespace qv_test {

class scoped_workspace_host {
 public:
  explicit scoped_workspace_host(wxWindow* main) : host_(main, [this] { return validation_; }) {
    SetWorkspaceHost(&host_);
  }
  ~scoped_workspace_host() {
    if (GetWorkspaceHost() == &host_) SetWorkspaceHost(nullptr);
  }
  scoped_workspace_host(const scoped_workspace_host&) = delete;
  scoped_workspace_host& operator=(const scoped_workspace_host&) = delete;

  CQVMainFrameHost& get() { return host_; }
  PageValidationSettings& validation() { return validation_; }

 private:
  // Port 1 of the loopback: nothing listens there for a test.
  PageValidationSettings validation_{"http://127.0.0.1:1", false};
  CQVMainFrameHost host_;
};

// The web tool pane the host made for a tab frame, as the web tools' class;
// null when the frame has none.
inline CQVWebTool* web_tool_of(const CQVWorkspaceDummyFrame* frame) {
  return dynamic_cast<CQVWebTool*>(frame->GetWebTool());
}

}  // namespace qv_test
