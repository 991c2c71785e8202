// The main frame's 200 ms tick inside this process (on a display: run
// through scripts/with-display.sh), against its baseline: one locked count
// of a browser-view list, which is what an idle tick is meant to cost.
//  idle: the Design workspace with automatic size done, nothing loading,
//   no folder change, the inspect flag off;
//  busy: four browser views whose pages have loaded waiting for their page
//   sizes (the wait never ends here), the progress bar shown, the inspect
//   flag on.
// Goal: an idle tick within 5 times the locked count. The ticks call the
// timer's handler; the idle tick is also reported delivered through wx's
// event dispatch, which the frame's many bound handlers make the larger
// part of a delivered tick.

#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <wx/timer.h>

#include <memory>
#include <mutex>
#include <vector>

#include "app/shell/app_singletons.h"
#include "app/shell/browser_command_list.h"
#include "app/shell/main_frame.h"
#include "app/shell/quenvar_app.h"
#include "app/shell/quenvar_doc_manager.h"
#include "app/shell/quenvar_tabbed_view.h"
#include "app/utl/main_frame_messages.h"
#include "app/utl/private_message.h"
#include "app/webtools/web_tool.h"
#include "app/webtools/web_tool_controller.h"
#include "app/webtools/web_tool_html_main_frame.h"
#include "app/workspaces/context.h"
#include "tests/support/fake_workspace_windows.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wx_app.h"

namespace {

CQuenvarDocManager* g_manager = nullptr;

// The main frame of this process in Design, its own timer stopped.
CMainFrame* BenchFrame() {
  static CMainFrame* frame = []() -> CMainFrame* {
    static qv_test::temp_dir folders;
    ::mkdir(folders.file("run").c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", folders.file("run").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", folders.file("config").c_str(), 1);
    if (!qv_test::start_wx_app()) return nullptr;
    GetBrowserCommandList().Fill(
        std::vector<std::pair<wxString, qvengine::PluginProvider*>>{{"Alpha", nullptr}});
    g_manager = new CQuenvarDocManager;
    if (!OpenFirstDocument(*g_manager, [](const wxString&) {})) return nullptr;
    CMainFrame* made = g_manager->GetMainFrame();
    made->GetTimer().Stop();
    utl::SendPrivateMessage(made->GetWorkspaceTabs(), utl::WM_QV_SETWORKSPACEMODE,
                            reinterpret_cast<std::intptr_t>(made), kWorkspaceModeDesign);
    qv_test::wx_pump_pending();
    return made;
  }();
  return frame;
}

CQVHtmlInspector* Inspector() {
  auto* pane = dynamic_cast<CQVWebTool*>(CQVContext::Instance().GetCurrentTab()->webToolPane);
  return pane != nullptr && pane->GetController() != nullptr ? &pane->GetController()->GetHtmlInspector()
                                                             : nullptr;
}

void BM_LockedCount(benchmark::State& state) {
  CQVBrowserViewList list;
  for (auto _ : state) {
    std::lock_guard<std::recursive_mutex> hold(list.GetLock());
    benchmark::DoNotOptimize(list.GetCount());
  }
}
BENCHMARK(BM_LockedCount);

// The idle tick: the timer's handler itself, and the same tick delivered as
// a timer event through the frame's event tables (wx's dispatch added).
void IdleTick(benchmark::State& state, bool dispatched) {
  CMainFrame* frame = BenchFrame();
  if (frame == nullptr) return state.SkipWithError("no main frame");
  CQVContext::Impl::Data* design = CQVContext::Instance().GetCurrentData();
  design->settings->pageSizeApplied = 1;
  if (CQVHtmlInspector* inspector = Inspector()) inspector->m_pMainFrame->m_bInspectMode = 0;
  frame->SetFolderChanged(0);
  wxTimer source(nullptr, 1);
  for (auto _ : state) {
    wxTimerEvent tick(source);
    if (dispatched) {
      frame->ProcessWindowEvent(tick);
    } else {
      frame->OnTimer(tick);
    }
  }
}
void BM_IdleTick(benchmark::State& state) {
  IdleTick(state, false);
}
BENCHMARK(BM_IdleTick);
void BM_IdleTickDispatched(benchmark::State& state) {
  IdleTick(state, true);
}
BENCHMARK(BM_IdleTickDispatched);

void BM_BusyTick(benchmark::State& state) {
  CMainFrame* frame = BenchFrame();
  if (frame == nullptr) return state.SkipWithError("no main frame");
  const CQVWorkspaceKey key{CQVContext::Instance().GetCurrentTabKey(), kWorkspaceModeDesign};
  qv_test::call_log log;
  std::vector<std::unique_ptr<qv_test::fake_browser_view>> views;
  for (const char* name : {"a", "b", "c", "d"}) {
    views.push_back(std::make_unique<qv_test::fake_browser_view>(name, log, key));
    views.back()->pageLoaded = true;
    GetViewLists(key)->browserViews.Add(views.back().get());
    GetViewLists(key)->views.Add(views.back().get());
  }
  CQVContextData::Impl& settings = *GetContextData(key)->settings;
  settings.automaticSize = 1;
  settings.pageSizeApplied = 0;
  settings.pageSizeRequested = 1;
  if (CQVHtmlInspector* inspector = Inspector()) inspector->m_pMainFrame->m_bInspectMode = 1;
  wxTimer source(nullptr, 1);
  for (auto _ : state) {
    // Still waiting: the wait never reaches its end here.
    CMainFrame::PageSizeWaitTicks() = 0;
    wxTimerEvent tick(source);
    frame->OnTimer(tick);
    log.clear();
  }
  for (auto& view : views) {
    GetViewLists(key)->browserViews.Remove(view.get());
    GetViewLists(key)->views.Remove(view.get());
  }
  if (CQVHtmlInspector* inspector = Inspector()) inspector->m_pMainFrame->m_bInspectMode = 0;
}
BENCHMARK(BM_BusyTick);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The main frame closes as the program's does, before wx goes.
  if (g_manager != nullptr) {
    wxWeakRef<CMainFrame> frame = g_manager->GetMainFrame();
    if (frame != nullptr) frame->Close(true);
    qv_test::wx_pump_until([&] { return frame == nullptr; });
    delete g_manager;
  }
  return 0;
}
