#pragma once

// A workspace tab as the shell holds it, for tests on the private display:
// a host frame with the tab's container (tab key 3, its frame on that key
// and the current tab), the engine library running for the suite, and the
// main frame's side of the workspace-changed message (0x950) recording
// every change it is sent; the frame is on the screen, placed by the window
// manager, when a test begins. Everything here runs on the main (wx) thread.

#include <gtest/gtest.h>

#include <unistd.h>
#include <wx/frame.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/utl/main_frame_messages.h"
#include "app/utl/private_message.h"
#include "app/utl/window_activation.h"
#include "app/workspaces/context.h"
#include "app/workspaces/workspace_change.h"
#include "app/workspaces/workspace_container.h"
#include "app/workspaces/workspace_dummy_frame.h"
#include "tests/app/workspaces/engine_library_fixture.h"
#include "tests/app/workspaces/workspace_host_fixture.h"
#include "tests/support/window_capture.h"
#include "tests/support/wx_app.h"

namespace qv_test {

// The main frame's side of 0x950: every record it was sent.
class change_recorder : public wxEvtHandler {
 public:
  change_recorder() {
    Bind(
        utl::EVT_PRIVATE_MESSAGE,
        [this](utl::PrivateMessageEvent& message) {
          changes.push_back(*message.LParamAs<CQVWorkspaceChange>());
          message.SetResult(0);
        },
        utl::WM_QV_WORKSPACECHANGED);
  }
  std::vector<CQVWorkspaceChange> changes;
};

class tab_container_test : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(start_wx_app());
    ASSERT_TRUE(start_engine_library());
  }
  static void TearDownTestSuite() { stop_engine_library(); }

  void SetUp() override {
    ASSERT_TRUE(wx_has_display()) << "needs a display";
    CQVContext::Teardown();
    PrepareRecords();
    host = new wxFrame(nullptr, wxID_ANY, "tab", wxDefaultPosition, wxSize(900, 700));
    // The host frame stands for the main frame: the tab frame's web tool
    // pane and docking state come through the workspaces' host.
    workspaceHost = std::make_unique<scoped_workspace_host>(host);
    container = new CQVWorkspaceContainer(host);
    container->tabKey = 3;
    container->GetFrame()->SetContext(3);
    CQVContext::Instance().SetCurrentTabKey(3);
    host->Show();
    // Input sent to the frame before the window manager has mapped and
    // placed it (late on a busy machine) would reach no window of it.
    const unsigned long frameWindow = utl::NativeWindowId(host);
    ASSERT_TRUE(wx_pump_until([&] {
      const std::vector<unsigned long> managed = client_windows_of(::getpid());
      return is_viewable(frameWindow) &&
             std::find(managed.begin(), managed.end(), frameWindow) != managed.end();
    })) << "the window manager did not show the host frame";
  }
  void TearDown() override {
    if (host != nullptr) host->Destroy();
    wx_pump_pending();
    workspaceHost.reset();
    CQVContext::Teardown();
  }

  // What a test keeps before the tab is made (the records are fresh then).
  virtual void PrepareRecords() {}

  // The main frame's switch of this tab to a mode.
  void Switch(long mode) {
    utl::SendPrivateMessage(container, utl::WM_QV_SETWORKSPACEMODE,
                            reinterpret_cast<std::intptr_t>(static_cast<wxEvtHandler*>(&mainFrame)), mode);
  }

  wxFrame* host = nullptr;
  std::unique_ptr<scoped_workspace_host> workspaceHost;
  CQVWorkspaceContainer* container = nullptr;
  change_recorder mainFrame;
};

}  // namespace qv_test
