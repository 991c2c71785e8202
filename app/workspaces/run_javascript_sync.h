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
// Threads: any; normally the user-interface thread.

#include <memory>
#include <mutex>

#include "tools/module_string.h"

namespace qvengine {
class Browser;
}

tools::module_wstring RunJavaScriptSync(qvengine::Browser& browser, const tools::module_wstring& script);

// The script lock of an engine browser: the same lock for every call on the
// same engine browser while anyone holds it; null for a facade without
// content.
std::shared_ptr<std::recursive_mutex> GetScriptLock(qvengine::Browser& browser);
