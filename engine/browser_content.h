#pragma once

// The engine-side state of one browser: its id, the listener chain through
// which the provider delivers the host's events, the current page's load
// state, and a worker that injects the page script, polls it and reports
// load start, completion and console lines.
//
//   auto content = std::make_shared<detail2::BrowserContent>(provider, view_listener);
//   content->set_instance_id(7);                 // by the provider
//   provider->... events -> content->service_listener()
//   // the last Browser copy goes: the content ends, the host browser is destroyed
//
// Console lines reach the view exactly once: the host reports them as
// console_message events, which are queued here (also while the page script is being
// injected: the lines a page writes while it loads) and delivered at most 10
// per worker cycle, once the page's load start was reported; the page
// script's own console capture answers the console poll with the lines it
// saw, and the page script delivered with the engine keeps that capture
// empty when the engine reports console output itself (see QV.js), so the
// two paths never both carry one line.
//
// The worker runs a cycle every period (150 ms) for its polls, and at once
// when the service listener hands it something to report (a navigation, the
// document's completion, console lines): the page's load start, completion
// and first injection follow the host's events without waiting for the
// period. The polls and the injection's retries keep their own periods.
//
// Threads: constructor, facade calls and destructor on the user-interface
// thread; events on the notification thread; replies on the receive thread;
// the worker on its own thread; the crash repaint on the provider's fiber
// host.

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>

#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/thread/recursive_mutex.hpp>
#include <boost/thread/thread.hpp>

#include "engine/content_timing.h"
#include "engine/engine_export.h"
#include "engine/proxy_plugin_listener.h"
#include "plugin_api/plugin_listener.h"
#include "tools/fiber_host.h"
#include "tools/module_string.h"
#include "tools/progress.h"

namespace halcyne {
class HalcyneBrowser;
}
namespace html {
class ConditionTarget;
}

namespace qvengine {

class PluginProvider;

namespace detail2 {

class BrowserContent;
struct BrowserContentData;

// The condition target whose trees are this engine's view of a page (where
// routes sent to the page script are made and its answers are resolved):
// the provider's, or the universal one when the provider registered none.
const html::ConditionTarget& engine_tree_target(const PluginProvider* provider);

// A period that says when a poll is due again.
struct QVENGINE_API poll_throttle {
  std::chrono::steady_clock::time_point last;
  std::chrono::microseconds period{-1};
  void arm(std::chrono::microseconds p) {
    period = p;
    last = std::chrono::steady_clock::now();
  }
  // Throws std::logic_error "Using uninitialized throttle object!" before arm.
  bool ready();
};

// Ends the worker's pause between two cycles as soon as something it reports
// arrived (a navigation, the document's completion, a console line), so
// that nothing waits for the rest of the period. A wake-up that comes while
// a cycle runs makes the next pause end at once.
//
// Threads: wake from any thread; wait on the worker only.
class QVENGINE_API content_worker_wakeup {
 public:
  void wake();
  // Waits for the period or a wake-up, whichever comes first; an
  // interruption point (boost::thread_interrupted).
  void wait(std::chrono::milliseconds period);

 private:
  boost::mutex lock_;
  boost::condition_variable changed_;
  bool woken_ = false;
};

struct QVENGINE_API BrowserLoadState {
  explicit BrowserLoadState(const tools::module_wstring& address);
  std::atomic<bool> document_complete{false};
  std::atomic<bool> script_ready{false};
  std::atomic<bool> injection_pending{true};
  std::atomic<int> injection_tries{0};
  std::atomic<bool> load_start_pending{false};
  // Set once the view has this page's navigation; its load start waits for
  // it, so the view never hears of a page's load before its navigation.
  std::atomic<bool> navigation_reported{false};
  std::atomic<bool> load_start_reported{false};
  std::atomic<bool> completion_reported{false};
  tools::progress progress;
  std::atomic<int> progress_percent{0};
  const tools::module_wstring url;
  // The plugin's number of the load whose navigation made this state; 0 when
  // the plugin numbers none, or when no navigation of the engine made it (a
  // load not sent, a load that ended without a page). Set before the state
  // is published.
  std::uint32_t load = 0;
  // An injection step is due at once, not only when the load status's
  // period says so: set for the new page and at the document's completion,
  // taken by the worker's next step. The period paces the tries between.
  std::atomic<bool> injection_step_due{true};
};

// The listener the provider calls for this browser.
class QVENGINE_API ServicePluginListener : public ProxyPluginListener {
 public:
  ServicePluginListener(std::weak_ptr<BrowserContentData> data, std::shared_ptr<PluginListener> target);
  ~ServicePluginListener() override;
  void OnNavigate(const char16_t* url, bool sameUrl) override;
  void OnDocumentComplete() override;
  // The host's navigation and completion with the plugin's number of their
  // load (notification thread). A completion ends the page of the same
  // number and no other: one of a load whose navigation came before the
  // page's is a replaced page's, and one of a load that had no navigation
  // yet ends only a load asked for that has no page either (owed ones
  // first, as for an unnumbered completion). Load 0 (a plugin that numbers
  // none) is OnNavigate and OnDocumentComplete.
  void OnNavigateOfLoad(const char16_t* url, std::uint32_t load);
  void OnDocumentCompleteOfLoad(std::uint32_t load);
  void OnConsoleMessage(const char16_t* text) override;
  void OnPan(int x, int y) override;
  void OnKeyEvent(std::uint32_t virtualKey, std::uint32_t flags) override;
  void XOnBrowserReady(void* handle) override;

  // A load the provider could not send to the host (caller's thread): the
  // navigation to url and the document's completion are reported as for a
  // load, but the engine still shows its old page, so nothing is injected
  // into it (its script stays usable when it was); the load start and
  // completion reports follow without an injection.
  void OnLoadNotSent(const char16_t* url);

  // A load was asked of the engine (caller's thread): no page until its
  // navigation comes. The engine ends a load it had under way with a
  // completion of that load, which is not the new load's.
  void OnLoadAsked();
  // The browser was told to stop (caller's thread). A load asked for whose
  // navigation has not come yet ends here: the engine keeps showing the page
  // it had, with the script that page was given, so its progress is
  // complete at once and nothing is reported or injected; the completion the
  // engine still sends for the stopped load is not the next load's. A page
  // whose navigation came keeps its load state; the caller ends its progress.
  void OnLoadStopped();

  // Ends delivery to the content (teardown).
  void detach();
  // The oldest queued console line; false when none.
  bool take_console_line(tools::module_wstring& line);

 private:
  friend class BrowserContent;
  // A new load state for url, reported to the target; sent: the engine got
  // the load (its page is to be injected); load: the plugin's number of it.
  void report_navigation(const char16_t* url, bool sent, std::uint32_t load);
  // A completion whose load has no page: ends the load asked for that has
  // none yet, unless it is owed to a replaced or stopped load (guard_ held).
  void end_pageless_load(BrowserContentData& data);
  // A complete load state for the page the engine shows in place of the
  // load asked for; with report, its completion is reported (guard_ held).
  void end_pending_load(BrowserContentData& data, bool report);
  std::mutex guard_;
  std::weak_ptr<BrowserContentData> content_data_;
};

struct BrowserContentData {
  PluginProvider* provider = nullptr;
  content_timing timing;
  std::atomic<int> browser_id{-1};
  std::atomic<bool> element_marking{false};
  std::atomic<bool> script_enabled{true};
  // The page script's last focus report (page_script::kFocusReport): the
  // page's focus takes the scrolling keys itself. Cleared by every
  // navigation the engine reports (a new page's focus is on its body).
  std::atomic<bool> focus_takes_keys{false};
  // The page the engine shows answered the page script's injection; cleared
  // by every navigation the engine reports.
  std::atomic<bool> engine_page_has_script{false};
  std::shared_ptr<PluginListener> listener;
  std::shared_ptr<ServicePluginListener> service_listener;
  poll_throttle console_throttle;
  poll_throttle selection_throttle;
  poll_throttle load_status_throttle;
  std::atomic<std::intptr_t> plugin_window{0};
  boost::thread worker;
  boost::recursive_mutex lock;
  std::mutex load_state_lock;
  std::shared_ptr<BrowserLoadState> load_state;
  std::shared_ptr<halcyne::HalcyneBrowser> document;
  BrowserContent* owner = nullptr;
  tools::fiber_handle crash_repaint_fiber;
  tools::module_wstring current_url;
  // Under the service listener's guard: a load was asked for and neither
  // its navigation came nor did it end; and how many completions of loads
  // it replaced, or of a load stopped before its navigation, are still to
  // come (a navigation clears the count). A page whose navigation carried
  // its load's number is not counted: its completion is known by the number.
  bool load_pending = false;
  int replaced_completions = 0;
  // Under the service listener's guard: the highest load number a
  // navigation carried. Numbers up to it belong to pages reported; a
  // higher one to a load that had no page yet.
  std::uint32_t newest_load = 0;
  std::deque<tools::module_wstring> console_lines;
  // Held by the worker across its pause, when it holds no data reference.
  std::shared_ptr<content_worker_wakeup> worker_wakeup = std::make_shared<content_worker_wakeup>();

  std::shared_ptr<BrowserLoadState> current_load_state() {
    std::lock_guard<std::mutex> g(load_state_lock);
    return load_state;
  }
  void set_load_state(std::shared_ptr<BrowserLoadState> state) {
    std::lock_guard<std::mutex> g(load_state_lock);
    load_state.swap(state);
  }
};

// What a statement answered: its result, or, when failed, the message of
// the error the statement threw or did not parse with (as the engine words
// it). The empty answer (nothing in time, undefined, null) is not a failure.
struct script_answer {
  tools::module_wstring text;
  bool failed = false;
};

// A page-script statement that was sent and whose answer is still to be
// collected: the asynchronous start and the bounded wait of a waited
// statement, apart, so that a caller can send to several engines before it
// waits for the first answer.
//
//   pending_answer a = first.start_script(u"return 1;");
//   pending_answer b = second.start_script(u"return 1;");
//   tools::module_wstring fromFirst = a.wait(), fromSecond = b.wait();
//
// The deadline is fixed when the statement is sent: the send time plus the
// sending content's script wait. wait returns the answer once it is in,
// empty once the deadline has passed without it (also at once, when the
// deadline passed while the caller waited for others), and empty as soon as
// the host is known gone. A late answer fills only this statement's own
// slot, which lives as long as the reply handler or the last copy.
//
// Threads: any; copies share one slot.
class QVENGINE_API pending_answer {
 public:
  // Nothing sent: answered empty.
  pending_answer() = default;

  // The result; a failed statement's is empty.
  tools::module_wstring wait() const;
  // The same wait, telling a failure and its message apart.
  script_answer wait_answer() const;
  // The answer is in (an empty one counts).
  bool answered() const;
  std::chrono::steady_clock::time_point deadline() const { return deadline_; }

 private:
  friend class BrowserContent;
  struct answer_slot;
  std::shared_ptr<answer_slot> slot_;
  // Held for the host's state while waiting.
  std::shared_ptr<BrowserContentData> data_;
  std::chrono::steady_clock::time_point deadline_;
};

class QVENGINE_API BrowserContent final : public plugin_api::IBrowserIdListener {
 public:
  // Most lines the console queue holds, and delivered per worker cycle.
  static constexpr std::size_t kConsoleQueueLimit = 30;
  static constexpr int kConsoleLinesPerCycle = 10;
  static constexpr int kInjectionTries = 7;

  BrowserContent(PluginProvider* provider, std::shared_ptr<PluginListener> listener,
                 content_timing timing = content_timing());
  BrowserContent(const BrowserContent&) = delete;
  BrowserContent& operator=(const BrowserContent&) = delete;
  ~BrowserContent();

  void set_instance_id(int id) override;

  std::shared_ptr<BrowserLoadState> load_state() const;
  tools::module_wstring get_plugin_summ() const;
  bool CanUseScript() const;
  // Whether the page's focus takes the scrolling keys itself, from the page
  // script's last report; false without a usable page script. Never waits.
  bool FocusTakesKeys() const;
  std::shared_ptr<BrowserContentData> data() const;
  std::shared_ptr<ServicePluginListener> service_listener() const;

  // Sends a statement without an answer (only when the page script is usable
  // is the caller's to check).
  void run_script(const tools::module_wstring& script) const;
  // Sends a statement and waits at most the timing's script wait for its
  // answer; empty when none came (or when the host is known gone).
  tools::module_wstring run_script_and_wait(const tools::module_wstring& script) const;
  // Sends a statement whose answer the returned pending_answer collects
  // (run_script_and_wait is start_script(script).wait()). Without content
  // data or provider, nothing is sent and the answer is empty.
  pending_answer start_script(const tools::module_wstring& script) const;

  // The page-size request (answers go to OnPageSize).
  void request_page_size(bool script_only) const;

 private:
  void run_worker();
  void manageLoadStatus(const std::shared_ptr<BrowserLoadState>& state);
  void poll_console_log();
  void poll_selection();

  mutable std::mutex slot_lock_;
  std::shared_ptr<BrowserContentData> data_;
};

}  // namespace detail2
}  // namespace qvengine
