// Keys typed inside an engine of the main frame in this process: the test
// engine (its own plugrun, loaded before the frame so the frame's engine
// list holds it) is shown by the first tab's View, the frame's browser view
// gives it the keyboard, and xdotool types with the pointer over it. F5
// reloads once (one "Reload <handle> 1" in the engine's journal); Ctrl+C is
// the engine's clipboard copy (one "ClipboardAction <handle> 0") and no
// command of the frame. The browser views are found as the windows of the
// frame that are browser views, so the test holds for any view that
// implements the interface.

#include <gtest/gtest.h>

#include <wx/window.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/controls/resource_images.h"
#include "app/shell/app_singletons.h"
#include "app/shell/browser_command_list.h"
#include "app/shell/general_settings.h"
#include "app/shell/main_frame.h"
#include "app/shell/plugin_manager_holder.h"
#include "app/shell/quenvar_app.h"
#include "app/shell/quenvar_doc_manager.h"
#include "app/shell/shortcut_keys.h"
#include "app/utl/window_activation.h"
#include "app/workspaces/browser_view_interface.h"
#include "app/workspaces/context.h"
#include "engine/application_settings.h"
#include "engine/browser.h"
#include "tests/app/shell/main_frame_setup.h"
#include "tests/app/shell/main_frame_test_support.h"
#include "tests/support/child_process.h"
#include "tests/support/engine_host_fixture.h"
#include "tests/support/wx_app.h"
#include "tests/support/xdo.h"

namespace {

using namespace std::chrono_literals;
using qv_test::Pump;

void Xdo(const std::vector<std::string>& args) {
  qv_test::XdoPumping(args);
}

// The windows under root that are browser views, in window order.
void FindBrowserViews(wxWindow* root, std::vector<wxWindow*>& found) {
  if (dynamic_cast<IQVBrowserView*>(root) != nullptr) found.push_back(root);
  for (wxWindow* child : root->GetChildren()) FindBrowserViews(child, found);
}

class MainFrameEngineKeysTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { qv_test::PrepareMainFrameSuite({}); }

  void SetUp() override {
    ASSERT_TRUE(qv_test::PrepareMainFrame());
    // Once the engine library runs, the test engine is loaded by a holder
    // of the test's (the build tree's plugrun) and fills the engine list
    // before the frame fills it; the frame's own holder finds no plugins.
    CMainFrame::GetEnvironment().startEngine = [this] {
      if (!CMainFrame::StartEngineLibrary()) return false;
      install = std::make_unique<qv_test::install_folder>();
      qv_test::install_folder::set_entries({"short_name=Test\njournal_file=" + journalPath + "\n"});
      holder = std::make_unique<PluginManagerHolder>(qv_test::install_folder::environment());
      holder->LoadPlugins({});
      std::vector<std::pair<wxString, qvengine::PluginProvider*>> engines;
      for (qvengine::PluginProvider* engine : holder->GetEngines()) engines.emplace_back("Test", engine);
      GetBrowserCommandList().Fill(engines);
      qvengine::get_global_application_settings().plugins_folder = u"/nonexistent";
      return true;
    };
    // The test's engines go with the frame's.
    CMainFrame::GetEnvironment().stepDone = [this](const char* step) {
      if (std::string(step) == "plugins" && holder) holder->ReleasePlugins();
    };
    GetGeneralSettings().LastWorkspace = 1;
  }

  void TearDown() override {
    qv_test::CloseMainFrame(manager, frame);
    holder.reset();
    install.reset();
  }

  std::vector<std::string> Journal() const {
    std::vector<std::string> lines;
    std::istringstream in(qv_test::ReadFile(journalPath));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  std::size_t Count(const std::string& line) const {
    std::size_t found = 0;
    for (const std::string& seen : Journal()) found += seen == line;
    return found;
  }
  std::string Handle() const {
    for (const std::string& line : Journal())
      if (line.rfind("CreateBrowser ", 0) == 0) return line.substr(14, line.find(' ', 14) - 14);
    return std::string();
  }

  const std::string journalPath = qv_test::MainFrameFolders().file("journal.txt");
  std::unique_ptr<qv_test::install_folder> install;
  std::unique_ptr<PluginManagerHolder> holder;
  std::unique_ptr<CQuenvarDocManager> manager;
  wxWeakRef<CMainFrame> frame;
};

TEST_F(MainFrameEngineKeysTest, F5ReloadsTheEngineOnceAndCtrlCIsItsCopyAndNoFrameCommand) {
  ASSERT_TRUE(qv_test::OpenMainFrame(manager, frame));
  ASSERT_TRUE(holder && holder->GetEngines().size() == 1u) << "the test engine did not start";
  ASSERT_TRUE(qv_test::ActivateMainFrame(frame.get()));
  ASSERT_EQ(CQVContext::Instance().GetCurrentTab()->mode, kWorkspaceModeView);

  // The View's browser view of the test engine, its page loaded and the
  // page's size applied to the browser (which places the engine's window
  // anew).
  std::vector<wxWindow*> found;
  ASSERT_TRUE(Pump([&] {
    found.clear();
    FindBrowserViews(frame.get(), found);
    const std::shared_ptr<CQVContext::Impl>& tab = CQVContext::Instance().GetCurrentTab();
    return found.size() == 1u && dynamic_cast<IQVBrowserView*>(found[0])->IsPageLoaded() &&
           tab->GetData(tab->mode)->settings->pageSizeApplied != 0;
  }));
  wxWindow* window = found[0];
  IQVBrowserView* view = dynamic_cast<IQVBrowserView*>(window);
  const std::string h = Handle();
  ASSERT_FALSE(h.empty());

  // Every command the frame handles from now on.
  std::vector<int> commands;
  frame->Bind(wxEVT_MENU, [&](wxCommandEvent& event) {
    commands.push_back(event.GetId());
    event.Skip();
  });

  // The view gives its engine the keyboard and a click tells the engine
  // (as a person clicks into a page); the pointer rests over it.
  view->GetBrowser().SetFocus();
  const wxRect rect = window->GetScreenRect();
  ASSERT_TRUE(qv_test::xdo(qv_test::pointer_to(rect.x + rect.width / 2, rect.y + rect.height / 2)));
  Xdo({"click", "1"});
  ASSERT_TRUE(Pump([&] { return Count("EnableBrowserFocus " + h + " 1") > 0; }));
  const std::size_t focusLost = Count("EnableBrowserFocus " + h + " 0");

  Xdo({"key", "F5"});
  ASSERT_TRUE(Pump([&] { return Count("Reload " + h + " 1") == 1u; }));
  Xdo({"key", "ctrl+c"});
  ASSERT_TRUE(Pump([&] { return Count("ClipboardAction " + h + " 0") == 1u; }));
  // A second F5: once it has acted, whatever the first two keys caused is in.
  Xdo({"key", "F5"});
  ASSERT_TRUE(Pump([&] { return Count("Reload " + h + " 1") >= 2u; }));
  qv_test::wx_pump_pending();
  EXPECT_EQ(Count("Reload " + h + " 1"), 2u) << "an F5 acted twice";
  EXPECT_EQ(Count("ClipboardAction " + h + " 0"), 1u);
  EXPECT_EQ(Count("Reload " + h + " 0"), 0u);
  EXPECT_TRUE(commands.empty()) << "the frame ran command " << commands.front();
  EXPECT_EQ(Count("EnableBrowserFocus " + h + " 0"), focusLost) << "the engine lost the keyboard";
  EXPECT_STREQ(ShortcutActionName(frame->GetLastShortcut()), "Refresh");
}

}  // namespace
