#pragma once

// A script run in an engine browser with a bounded wait for its answer.
//
//   tools::module_wstring title = RunJavaScriptSync(view.GetBrowser(), script);
//
// RunJavaScriptSync sends the script to the engine's host and waits for the
// answer at most the browser's script wait (2 s): it returns the answer (the
// UTF-16 units up to the first zero unit or the reply's end), or an empty
// string when the browser is not valid, the host is gone, the request could
// not be sent or no answer came in time. Nothing is shown or logged. A late
// reply is dropped by the engine library without harm.
//
// The wait processes no events: a nested event loop could re-enter the
// window lists, which hold their lock for a whole broadcast.
//
// Calls on one engine browser are serialised by its script lock: a call from
// another thread waits until the running one has ended, while the thread
// that holds the lock may call again (the lock is recursive). The lock is
// the program's own, per engine browser; the engine library's content lock
// is never held while waiting, since the thread that delivers the answer
// takes it.
//
// The two-phase form serves a run over several engines: the script goes to
// every engine before the first answer is awaited, so the run takes about
// the slowest engine's time, not the sum, and an engine that does not answer
// costs its own limit once:
//
//   std::vector<PendingJavaScript> runs;
//   for (qvengine::Browser* browser : browsers) runs.push_back(StartJavaScriptSync(*browser, script));
//   for (PendingJavaScript& run : runs) answers.push_back(run.Wait());
//
// Each engine keeps its own limit, counted from its own start: a Wait whose
// limit passed while the caller waited for others gives at once what
// arrived (normally nothing). RunJavaScriptSync is StartJavaScriptSync
// followed by Wait.
//
// Threads: any; normally the user-interface thread. A PendingJavaScript is
// started, waited for and destroyed on one thread (it holds the browser's
// script lock, which only its owner may release).

#include <memory>
#include <mutex>

#include "engine/browser_content.h"
#include "tools/module_string.h"

namespace qvengine {
class Browser;
}

// A synchronous script that was sent and whose answer is still to be
// collected. It holds its browser's script lock from the start until Wait
// returns (or until it goes unwaited), so that no other synchronous script
// of that browser is out at the same time. Move-only.
class PendingJavaScript {
 public:
  // Nothing sent: Wait answers empty at once.
  PendingJavaScript() = default;
  PendingJavaScript(PendingJavaScript&&) noexcept = default;
  // Releases the script lock this one held before it takes the other's.
  PendingJavaScript& operator=(PendingJavaScript&& other) noexcept;

  // The answer, or what arrived by the browser's limit (normally nothing);
  // then the script lock is released. A second Wait answers empty. A
  // script that failed answers empty here; WaitAnswer tells the failure
  // and gives its message.
  tools::module_wstring Wait();
  qvengine::detail2::script_answer WaitAnswer();

 private:
  friend PendingJavaScript StartJavaScriptSync(qvengine::Browser& browser,
                                               const tools::module_wstring& script);
  // Declared before hold_, which must be released while the lock lives.
  std::shared_ptr<std::recursive_mutex> lock_;
  std::unique_lock<std::recursive_mutex> hold_;
  qvengine::detail2::pending_answer answer_;
};

tools::module_wstring RunJavaScriptSync(qvengine::Browser& browser, const tools::module_wstring& script);

// Takes the browser's script lock, sends the script and returns at once; an
// invalid browser (or one whose host is gone) sends nothing and answers empty.
PendingJavaScript StartJavaScriptSync(qvengine::Browser& browser, const tools::module_wstring& script);

// The script lock of an engine browser: the same lock for every call on the
// same engine browser while anyone holds it; null for a facade without
// content.
std::shared_ptr<std::recursive_mutex> GetScriptLock(qvengine::Browser& browser);
