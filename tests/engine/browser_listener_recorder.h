/*
 * Turns listener callbacks into text that a test can compare exactly. Each callback formats its
 * arguments and passes the line to one private append, which stores it under the mutex and wakes
 * waiters. Waits and queries read that same list, which is never cleared, so a wait also succeeds
 * on a line recorded before it began.
 */
#pragma once

// A PluginListener that writes down every call as one line of text, in
// order, and lets a test wait for a line.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "engine/plugin_listener.h"
#include "tests/support/text.h"

namespace qv_test {

class recording_listener : public qvengine::PluginListener {
 public:
  void OnNavigate(const char16_t* url, bool same) override {
    add("navigate " + text(url) + " " + (same ? "same" : "new"));
  }
  void OnDocumentComplete() override { add("complete"); }
  void OnLoadStarted() override { add("load_started"); }
  void OnMouseButton(int b, int a, int x, int y) override {
    add("button " + std::to_string(b) + " " + std::to_string(a) + " " + std::to_string(x) + " " +
        std::to_string(y));
  }
  void OnBrowserReady() override { add("ready"); }
  // Only whether the handle is null is recorded, since its value would differ between runs.
  void XOnBrowserReady(void* handle) override { add(handle ? "ready window" : "ready null"); }
  void OnBrowserDestroyed() override { add("destroyed"); }
  void OnConsoleMessage(const char16_t* t) override { add("console " + text(t)); }
  void OnElementSelected(const html::HtmlNode* node, int source) override {
    add(std::string("selected ") + (node ? "node " : "null ") + std::to_string(source));
  }
  void OnPageSize(int w, int h) override { add("size " + std::to_string(w) + " " + std::to_string(h)); }
  void OnLayoutInfo(const qvengine::box_model* m) override {
    add("layout " + std::to_string(m->content_width) + " " + std::to_string(m->content_height));
  }
  void OnMouseWheel(int n) override { add("wheel " + std::to_string(n)); }
  void OnPan(int x, int y) override { add("pan " + std::to_string(x) + " " + std::to_string(y)); }
  void OnKeyEvent(std::uint32_t k, std::uint32_t f) override {
    add("key " + std::to_string(k) + " " + std::to_string(f));
  }

  // Returns a copy made under the lock, so the caller can walk it while other threads go on
  // recording.
  std::vector<std::string> calls() const {
    std::lock_guard<std::mutex> g(lock_);
    return calls_;
  }
  // Waits until a call equal to line was recorded (at least count times).
  bool wait_for(const std::string& line, int count = 1,
                std::chrono::milliseconds bound = std::chrono::milliseconds(20000)) const {
    std::unique_lock<std::mutex> g(lock_);
    // The predicate runs with the mutex held, so it reads calls_ directly; going through calls()
    // would lock the same non-recursive mutex twice. Matches count from construction: after one
    // "complete", a count of 2 needs just one more.
    return changed_.wait_for(g, bound, [&] {
      int seen = 0;
      for (const auto& c : calls_) seen += c == line;
      return seen >= count;
    });
  }
  // Waits until the calls hold at least n lines.
  bool wait_for_count(std::size_t n,
                      std::chrono::milliseconds bound = std::chrono::milliseconds(20000)) const {
    std::unique_lock<std::mutex> g(lock_);
    return changed_.wait_for(g, bound, [&] { return calls_.size() >= n; });
  }
  // How many recorded calls equal line.
  std::size_t count(const std::string& line) const {
    std::size_t n = 0;
    for (const auto& c : calls()) n += c == line;
    return n;
  }
  std::vector<std::string> starting_with(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& c : calls())
      if (c.compare(0, prefix.size(), prefix) == 0) out.push_back(c);
    return out;
  }

 private:
  // A null pointer becomes "(null)", which keeps it distinct from an empty string.
  static std::string text(const char16_t* t) { return t == nullptr ? "(null)" : qv_test::narrow(t); }
  void add(std::string line) {
    std::lock_guard<std::mutex> g(lock_);
    calls_.push_back(std::move(line));
    // Wakes all waiters, because each may be waiting for a different line or count.
    changed_.notify_all();
  }
  mutable std::mutex lock_;
  mutable std::condition_variable changed_;
  std::vector<std::string> calls_;
};

}  // namespace qv_test
