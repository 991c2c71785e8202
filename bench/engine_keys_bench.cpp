// F5 typed in the main window against F5 typed inside an embedded engine,
// from the key press to its command's effect, in one run (on a display:
// run through scripts/with-display.sh).
//
// The main frame runs in this process, made as the program makes it, with
// the test engine (its own plugrun) in the first tab's View. One iteration
// is one F5 pressed and released through XTEST until the test engine has
// been asked to reload (a new "Reload <handle> 1" in its journal file):
//  BM_F5/0: the keyboard in the address bar, the pointer over the ribbon:
//   the frame's own key event;
//  BM_F5/1: the keyboard in the engine, the pointer over it: the engine's
//   host reports the key, the browser view hands it to the frame.
// Each reports the median of its 100 presses (median_ms); printed at the
// end: what the engine's road adds to the median. Goal: at most 10 ms.

#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <wx/textctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/controls/ribbon_address_bar.h"
#include "app/shell/app_singletons.h"
#include "app/shell/browser_command_list.h"
#include "app/shell/general_settings.h"
#include "app/shell/main_frame.h"
#include "app/shell/main_ribbon.h"
#include "app/shell/plugin_manager_holder.h"
#include "app/shell/quenvar_app.h"
#include "app/shell/quenvar_doc_manager.h"
#include "app/shell/qv_ribbon_bar.h"
#include "app/utl/window_activation.h"
#include "app/workspaces/browser_view_interface.h"
#include "bench/xtest_key.h"
#include "engine/application_settings.h"
#include "engine/browser.h"
#include "tests/support/child_process.h"
#include "tests/support/engine_host_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wx_app.h"
#include "tests/support/xdo.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Counts the lines equal to a text that a file gains, reading only what
// was appended since the last look.
class JournalTail {
 public:
  explicit JournalTail(std::string path) : path_(std::move(path)) {}
  std::size_t count(const std::string& line) {
    std::ifstream in(path_, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset_));
    for (char c; in.get(c);) {
      ++offset_;
      if (c != '\n') {
        partial_ += c;
        continue;
      }
      lines_[partial_]++;
      partial_.clear();
    }
    auto found = lines_.find(line);
    return found == lines_.end() ? 0 : found->second;
  }

 private:
  std::string path_;
  std::size_t offset_ = 0;
  std::string partial_;
  std::map<std::string, std::size_t> lines_;
};

struct Session {
  qv_test::temp_dir folders;
  std::unique_ptr<qv_test::install_folder> install;
  std::unique_ptr<PluginManagerHolder> holder;
  std::unique_ptr<CQuenvarDocManager> manager;
  CMainFrame* frame = nullptr;
  wxWindow* view = nullptr;
  std::string handle;
  std::unique_ptr<JournalTail> journal;
};

bool Xdo(const std::vector<std::string>& args) {
  if (GdkDisplay* display = gdk_display_get_default()) gdk_display_flush(display);
  qv_test::child_process xdotool("/usr/bin/xdotool", args);
  return qv_test::wx_pump_until([&] { return xdotool.wait_for_exit(0ms); }, 30000ms) &&
         xdotool.exit_code() == 0;
}

void FindBrowserView(wxWindow* root, wxWindow*& found) {
  if (found == nullptr && dynamic_cast<IQVBrowserView*>(root) != nullptr) found = root;
  for (wxWindow* child : root->GetChildren()) FindBrowserView(child, found);
}

// The frame with the test engine's page loaded in its View; null when it
// cannot be made.
Session* TheSession() {
  static Session* session = []() -> Session* {
    auto* s = new Session;
    ::mkdir(s->folders.file("run").c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", s->folders.file("run").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", s->folders.file("config").c_str(), 1);
    if (!qv_test::start_wx_app()) return nullptr;
    const std::string journal = s->folders.file("journal.txt");
    CMainFrame::GetEnvironment().startEngine = [s, journal] {
      if (!CMainFrame::StartEngineLibrary()) return false;
      s->install = std::make_unique<qv_test::install_folder>();
      qv_test::install_folder::set_entries({"short_name=Test\njournal_file=" + journal + "\n"});
      s->holder = std::make_unique<PluginManagerHolder>(qv_test::install_folder::environment());
      s->holder->LoadPlugins({});
      std::vector<std::pair<wxString, qvengine::PluginProvider*>> engines;
      for (qvengine::PluginProvider* engine : s->holder->GetEngines()) engines.emplace_back("Test", engine);
      GetBrowserCommandList().Fill(engines);
      qvengine::get_global_application_settings().plugins_folder = u"/nonexistent";
      return true;
    };
    CMainFrame::GetEnvironment().stepDone = [s](const char* step) {
      if (std::string(step) == "plugins" && s->holder) s->holder->ReleasePlugins();
    };
    GetGeneralSettings().DefaultWorkspace = 1;
    GetGeneralSettings().LastWorkspace = 1;
    s->manager = std::make_unique<CQuenvarDocManager>();
    if (!OpenFirstDocument(*s->manager, [](const wxString&) {})) return nullptr;
    s->frame = s->manager->GetMainFrame();
    if (!qv_test::wx_pump_until([&] { return s->frame->IsShownOnScreen(); }, 60000ms)) return nullptr;
    if (!Xdo({"windowactivate", "--sync", std::to_string(utl::NativeWindowId(s->frame))})) return nullptr;
    if (!qv_test::wx_pump_until(
            [&] {
              s->view = nullptr;
              FindBrowserView(s->frame, s->view);
              return s->view != nullptr && dynamic_cast<IQVBrowserView*>(s->view)->IsPageLoaded();
            },
            60000ms))
      return nullptr;
    std::ifstream in(journal);
    for (std::string line; std::getline(in, line);)
      if (line.rfind("CreateBrowser ", 0) == 0) s->handle = line.substr(14, line.find(' ', 14) - 14);
    s->journal = std::make_unique<JournalTail>(journal);
    return s;
  }();
  return session;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double g_medians[2] = {0, 0};

void BM_F5(benchmark::State& state) {
  Session* s = TheSession();
  if (s == nullptr) return state.SkipWithError("no main frame with the test engine's page");
  const bool engine = state.range(0) == 1;
  if (engine) {
    dynamic_cast<IQVBrowserView*>(s->view)->GetBrowser().SetFocus();
    const wxRect rect = s->view->GetScreenRect();
    if (!qv_test::xdo(qv_test::pointer_to(rect.x + rect.width / 2, rect.y + rect.height / 2)) ||
        !Xdo({"click", "1"}) ||
        !qv_test::wx_pump_until(
            [&] { return s->journal->count("EnableBrowserFocus " + s->handle + " 1") > 0; }, 60000ms))
      return state.SkipWithError("the engine did not take the keyboard");
  } else {
    wxWindow* field = s->frame->GetRibbon().GetAddressBar()->GetEditCtrl();
    const wxRect ribbon = s->frame->GetRibbon().GetRibbonBar()->GetScreenRect();
    field->SetFocus();
    if (!qv_test::xdo(qv_test::pointer_to(ribbon.x + ribbon.width / 2, ribbon.y + ribbon.height / 2)) ||
        !qv_test::wx_pump_until([&] { return wxWindow::FindFocus() == field; }, 60000ms))
      return state.SkipWithError("the address bar did not take the keyboard");
  }
  const std::string reload = "Reload " + s->handle + " 1";
  std::vector<double> times;
  bool ok = true;
  for (auto _ : state) {
    const std::size_t before = s->journal->count(reload);
    const Clock::time_point start = Clock::now();
    if (!qv_bench::xtest_key("F5") ||
        !qv_test::wx_pump_until([&] { return s->journal->count(reload) > before; }, 60000ms)) {
      ok = false;
      break;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    times.push_back(seconds);
    state.SetIterationTime(seconds);
  }
  if (!ok) return state.SkipWithError("an F5 had no effect");
  g_medians[engine ? 1 : 0] = Median(times) * 1000.0;
  state.counters["median_ms"] = g_medians[engine ? 1 : 0];
}
BENCHMARK(BM_F5)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (g_medians[0] > 0 && g_medians[1] > 0)
    std::printf("F5 median: main window %.2f ms, inside the engine %.2f ms, the engine's road adds %.2f ms\n",
                g_medians[0], g_medians[1], g_medians[1] - g_medians[0]);
  Session* s = TheSession();
  if (s != nullptr && s->frame != nullptr) {
    wxWeakRef<CMainFrame> frame = s->frame;
    frame->Close(true);
    qv_test::wx_pump_until([&] { return frame == nullptr; }, 60000ms);
    s->manager.reset();
    s->holder.reset();
    s->install.reset();
  }
  return 0;
}
