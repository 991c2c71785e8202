// The main frame's timer over browser views whose browsers are real: the
// test engine (its own plugrun) makes a browser for each of two fake views
// of the Design workspace, the web tool's background document loads from a
// server of the test that sends part of its page and holds the rest, and
// the test ticks the frame's timer. The load progress shown counts every
// engine and the background document; with the inspect flag on, only the
// engines away from the pointer are told to hide their marks (their
// journal shows the page script's call).

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/timer.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/controls/ex_ribbon_progress_bar.h"
#include "app/controls/resource_images.h"
#include "app/shell/app_singletons.h"
#include "app/shell/browser_command_list.h"
#include "app/shell/general_settings.h"
#include "app/shell/main_frame.h"
#include "app/shell/plugin_manager_holder.h"
#include "app/shell/quenvar_app.h"
#include "app/shell/quenvar_doc_manager.h"
#include "app/shell/quenvar_tabbed_view.h"
#include "app/shell/qv_ribbon_status_bar.h"
#include "app/utl/main_frame_messages.h"
#include "app/utl/private_message.h"
#include "app/webtools/web_tool.h"
#include "app/webtools/web_tool_controller.h"
#include "app/webtools/web_tool_html_main_frame.h"
#include "app/workspaces/context.h"
#include "app/workspaces/workspace_messages.h"
#include "engine/application_settings.h"
#include "engine/browser.h"
#include "engine/plugin_listener.h"
#include "engine/plugin_provider.h"
#include "halcyne/halcyne_browser.h"
#include "tests/app/shell/main_frame_setup.h"
#include "tests/app/shell/main_frame_test_support.h"
#include "tests/support/engine_host_fixture.h"
#include "tests/support/fake_workspace_windows.h"
#include "tests/support/quiet_listener.h"
#include "tests/support/wx_app.h"
#include "tools/utf_conversion.h"

namespace {

using namespace std::chrono_literals;
using qv_test::Pump;

// A page server that answers one request with a 1000-byte page, sends 600
// of them and holds the rest until it goes: a document loading from it
// stays at 10 + 50 * 600 / 1000 = 40 percent.
class PartialServer {
 public:
  PartialServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 4);
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~PartialServer() {
    stop_ = true;
    thread_.join();
    ::close(listener_);
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

 private:
  void Serve() {
    std::vector<int> clients;
    while (!stop_) {
      pollfd waiting{listener_, POLLIN, 0};
      if (::poll(&waiting, 1, 20) <= 0) continue;
      const int client = ::accept(listener_, nullptr, nullptr);
      if (client < 0) continue;
      char request[4096];
      (void)::recv(client, request, sizeof request, 0);
      const std::string head =
          "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 1000\r\nCache-Control: "
          "no-store\r\n\r\n";
      const std::string part = head + "<html><body>" + std::string(600 - 12, 'x');
      (void)::send(client, part.data(), part.size(), MSG_NOSIGNAL);
      clients.push_back(client);
    }
    for (int client : clients) ::close(client);
  }

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Counts the engine's readiness and completions for a fake view's browser.
struct EngineListener : qv_test::quiet_listener {
  std::atomic<bool> ready{false};
  std::atomic<int> completions{0};
  void OnDocumentComplete() override { ++completions; }
  void XOnBrowserReady(void*) override { ready = true; }
};

class MainFrameTimerEnginesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { qv_test::PrepareMainFrameSuite({"Alpha"}); }

  void SetUp() override {
    ASSERT_TRUE(qv_test::PrepareMainFrame());
    ASSERT_TRUE(qv_test::OpenMainFrame(manager, frame));
    frame->GetTimer().Stop();
    utl::SendPrivateMessage(frame->GetWorkspaceTabs(), utl::WM_QV_SETWORKSPACEMODE,
                            reinterpret_cast<std::intptr_t>(frame.get()), kWorkspaceModeDesign);
    key = {CQVContext::Instance().GetCurrentTabKey(), kWorkspaceModeDesign};
    qv_test::wx_pump_pending();

    // The test engine, with the page script it runs the inspector's calls
    // through.
    std::remove(journal.c_str());
    install = std::make_unique<qv_test::install_folder>();
    qv_test::install_folder::set_entries({"short_name=Test\njournal_file=" + journal + "\n"});
    const std::string script = qv_test::ReadFile(QV_OUTPUT_DIR "/QV.js");
    ASSERT_FALSE(script.empty());
    qvengine::get_global_application_settings().page_script = tools::windows::utf8_to_utf16(script);
    holder = std::make_unique<PluginManagerHolder>(qv_test::install_folder::environment());
    holder->LoadPlugins({});
    ASSERT_EQ(holder->GetEngines().size(), 1u);

    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget* fixed = gtk_fixed_new();
    gtk_container_add(GTK_CONTAINER(window), fixed);
    gtk_window_resize(GTK_WINDOW(window), 400, 300);
    gtk_widget_show_all(window);
    for (const char* name : {"a", "b"}) {
      views.push_back(std::make_unique<qv_test::fake_browser_view>(name, log, key));
      listeners.push_back(std::make_shared<EngineListener>());
      holder->GetEngines()[0]->create_browser(fixed, {0, 0, 200, 150}, listeners.back(),
                                              views.back()->browser);
    }
    ASSERT_TRUE(Pump([&] { return listeners[0]->ready && listeners[1]->ready; }, 60000ms));
    for (std::size_t i = 0; i < views.size(); ++i) {
      qv_test::fake_browser_view& view = *views[i];
      view.created = true;
      view.pageLoaded = true;
      view.client = wxSize(100, 100);
      view.screenOrigin = wxPoint(static_cast<int>(i) * 200, 0);
      view.browser.LoadUri(u"http://a.test/");
      GetViewLists(key)->browserViews.Add(&view);
      GetViewLists(key)->views.Add(&view);
    }
    ASSERT_TRUE(
        Pump([&] { return listeners[0]->completions > 0 && listeners[1]->completions > 0; }, 60000ms));
    // The page script is in: the engines take the inspector's calls.
    ASSERT_TRUE(Pump([&] { return Count("Inject ", "") >= 2u; }, 60000ms))
        << qv_test::ReadFile(journal).substr(0, 3000);
  }

  void TearDown() override {
    CQVBrowserViewList::SetCursorSource(CQVBrowserViewList::CursorSource());
    if (CQVWebToolController* c = Controller())
      if (c->GetHtmlInspector().m_pMainFrame) c->GetHtmlInspector().m_pMainFrame->m_bInspectMode = 0;
    for (auto& view : views) {
      GetViewLists(view->key)->browserViews.Remove(view.get());
      GetViewLists(view->key)->views.Remove(view.get());
      view->browser.DestroyBrowser();
    }
    qv_test::CloseMainFrame(manager, frame);
    views.clear();
    if (holder) holder->ReleasePlugins();
    holder.reset();
    if (window != nullptr) gtk_widget_destroy(window);
    qvengine::get_global_application_settings().page_script.clear();
    install.reset();
  }

  void Tick() {
    wxTimer source(nullptr, 1);
    wxTimerEvent tick(source);
    frame->ProcessWindowEvent(tick);
  }

  CQVWebToolController* Controller() {
    auto* pane = dynamic_cast<CQVWebTool*>(CQVContext::Instance().GetCurrentTab()->webToolPane);
    return pane != nullptr ? pane->GetController() : nullptr;
  }
  CExMFCRibbonProgressBar* Bar() { return frame->GetRibbonStatusBar()->GetProgressBar(); }

  // Journal lines that start with prefix and end with suffix.
  std::size_t Count(const std::string& prefix, const std::string& suffix) const {
    std::size_t found = 0;
    std::istringstream in(qv_test::ReadFile(journal));
    for (std::string line; std::getline(in, line);)
      found += line.rfind(prefix, 0) == 0 && line.size() >= suffix.size() &&
               line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0;
    return found;
  }

  const std::string journal = qv_test::MainFrameFolders().file("timer-journal.txt");
  std::unique_ptr<CQuenvarDocManager> manager;
  wxWeakRef<CMainFrame> frame;
  CQVWorkspaceKey key;
  std::unique_ptr<qv_test::install_folder> install;
  std::unique_ptr<PluginManagerHolder> holder;
  GtkWidget* window = nullptr;
  qv_test::call_log log;
  std::vector<std::unique_ptr<qv_test::fake_browser_view>> views;
  std::vector<std::shared_ptr<EngineListener>> listeners;
};

TEST_F(MainFrameTimerEnginesTest, TwoLoadedEnginesAndABackgroundDocumentAtFortyShowEighty) {
  CQVWebToolController* controller = Controller();
  ASSERT_NE(controller, nullptr);
  // The engines' progress reaches 100 a little after their completion.
  ASSERT_TRUE(Pump(
      [&] {
        return views[0]->browser.GetLoadProgress() == 100 && views[1]->browser.GetLoadProgress() == 100;
      },
      60000ms));

  // Without a valid background document it counts as loaded: the bar goes.
  ASSERT_FALSE(controller->GetBackgroundDocument().is_valid());
  Bar()->SetShown(true);
  Tick();
  EXPECT_FALSE(Bar()->GetShown());

  // The background document held at 40: (100 + 100 + 40) / 3.
  PartialServer server;
  controller->GetBackgroundDocument().load_uri(tools::windows::utf8_to_utf16(server.Url()));
  ASSERT_TRUE(Pump([&] { return controller->GetBackgroundDocument().load_progress() == 40; }, 60000ms))
      << controller->GetBackgroundDocument().load_progress();
  Tick();
  EXPECT_TRUE(Bar()->GetShown());
  EXPECT_EQ(Bar()->GetValue(), 80);
  controller->GetBackgroundDocument().stop(true);
}

TEST_F(MainFrameTimerEnginesTest, WithTheInspectFlagOnlyEnginesAwayFromThePointerHideTheirMarks) {
  CQVWebToolController* controller = Controller();
  ASSERT_NE(controller, nullptr);
  // The handles in creation order: a's browser first.
  std::vector<std::string> handles;
  {
    std::istringstream in(qv_test::ReadFile(journal));
    for (std::string line; std::getline(in, line);)
      if (line.rfind("CreateBrowser ", 0) == 0) handles.push_back(line.substr(14, line.find(' ', 14) - 14));
  }
  ASSERT_EQ(handles.size(), 2u);
  const std::string hide = "_QV.inspector.hideOutline('inspect', true);";
  // The pointer over a.
  CQVBrowserViewList::SetCursorSource([] { return wxPoint(50, 50); });

  controller->GetHtmlInspector().m_pMainFrame->m_bInspectMode = 0;
  Tick();
  controller->GetHtmlInspector().m_pMainFrame->m_bInspectMode = 1;
  Tick();
  ASSERT_TRUE(Pump([&] { return Count("RunJavaScript " + handles[1] + " ", hide) == 1u; }, 60000ms));
  // Once more with the pointer over b: now a hides its mark.
  CQVBrowserViewList::SetCursorSource([] { return wxPoint(250, 50); });
  Tick();
  ASSERT_TRUE(Pump([&] { return Count("RunJavaScript " + handles[0] + " ", hide) == 1u; }, 60000ms));
  EXPECT_EQ(Count("RunJavaScript " + handles[1] + " ", hide), 1u) << "b under the pointer kept its mark";
}

}  // namespace
