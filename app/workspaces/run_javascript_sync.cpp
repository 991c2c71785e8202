/*
 * Ties each sent script to a recursive mutex found by the browser's content pointer in a global
 * map. StartJavaScriptSync locks it and sends; WaitAnswer collects the reply and unlocks, and Wait
 * reduces that reply to its text.
 */
#include "app/workspaces/run_javascript_sync.h"

#include <map>

#include "engine/browser.h"
#include "engine/browser_content.h"

namespace {

// The script locks of the engine browsers in use, by content. An entry
// lives while a caller holds its lock; expired entries are pruned.
std::mutex g_locksGuard;
std::map<const void*, std::weak_ptr<std::recursive_mutex>> g_locks;

}  // namespace

std::shared_ptr<std::recursive_mutex> GetScriptLock(qvengine::Browser& browser) {
  const void* key = browser.GetContent();
  if (key == nullptr) return nullptr;
  std::lock_guard<std::mutex> guard(g_locksGuard);
  for (auto it = g_locks.begin(); it != g_locks.end();) {
    it = it->second.expired() ? g_locks.erase(it) : std::next(it);
  }
  auto& slot = g_locks[key];
  // Null for a new key, and also when the last holder let go after the pruning, since holders
  // release without taking g_locksGuard.
  std::shared_ptr<std::recursive_mutex> lock = slot.lock();
  if (!lock) {
    lock = std::make_shared<std::recursive_mutex>();
    slot = lock;
  }
  return lock;
}

PendingJavaScript& PendingJavaScript::operator=(PendingJavaScript&& other) noexcept {
  if (this == &other) return *this;
  answer_ = std::move(other.answer_);
  // Assigning hold_ unlocks the old mutex, which the old lock_ must still keep alive; with lock_
  // first, a locked mutex could be freed.
  hold_ = std::move(other.hold_);
  lock_ = std::move(other.lock_);
  return *this;
}

tools::module_wstring PendingJavaScript::Wait() {
  qvengine::detail2::script_answer answer = WaitAnswer();
  return answer.failed ? tools::module_wstring() : std::move(answer.text);
}

qvengine::detail2::script_answer PendingJavaScript::WaitAnswer() {
  qvengine::detail2::script_answer answer = answer_.wait_answer();
  answer_ = qvengine::detail2::pending_answer();
  // Unlocking without ownership would throw, as after a second wait or when nothing was sent.
  if (hold_.owns_lock()) hold_.unlock();
  return answer;
}

PendingJavaScript StartJavaScriptSync(qvengine::Browser& browser, const tools::module_wstring& script) {
  PendingJavaScript pending;
  if (!browser.IsValid()) return pending;
  std::shared_ptr<std::recursive_mutex> lock = GetScriptLock(browser);
  qvengine::detail2::BrowserContent* content = browser.GetContent();
  if (!lock || content == nullptr) return pending;
  // Stored before locking, so the mutex is already owned by pending when hold_ starts to refer to
  // it.
  pending.lock_ = std::move(lock);
  pending.hold_ = std::unique_lock<std::recursive_mutex>(*pending.lock_);
  pending.answer_ = content->start_script(script);
  return pending;
}

tools::module_wstring RunJavaScriptSync(qvengine::Browser& browser, const tools::module_wstring& script) {
  return StartJavaScriptSync(browser, script).Wait();
}
