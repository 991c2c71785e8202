#pragma once

// A real plugrun with the WebKit plugin loaded and one browser (id 1)
// created, driven over a real channel (tests/support/host_driver.h).
//
//   qv_test::webkit_host host;                 // started, browser ready
//   host.load(server.url("/a"));               // 1003 for that url, then 1004
//   EXPECT_EQ(host.script(u"return 6 * 7;"), u"42");
//
// Every wait has a generous bound; a failed wait fails the test.

#include <dirent.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/plugins/webkit/process_tree.h"
#include "tests/support/host_driver.h"

namespace qv_test {

namespace event = qvengine::plugin_event;
using namespace std::chrono_literals;

class webkit_host {
 public:
  static constexpr int browser_id = 1;
  static constexpr int width = 400;
  static constexpr int height = 300;

  webkit_host() {
    // Saves about 90 MiB per page process under Xvfb.
    setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 1);
    driver_ = std::make_unique<host_driver>("direct", true);
    EXPECT_TRUE(driver_->wait_event(event::host_started));
    qvengine::application_settings_request settings;
    settings.settings.install_folder = u"" QV_OUTPUT_DIR;
    driver_->send(qvengine::make_message(settings));
    qvengine::load_plugin_record load;
    load.plugin_path = u"" QV_OUTPUT_DIR "/plugins/webkit.so";
    load.plugin_folder = u"" QV_OUTPUT_DIR "/plugins";
    auto loaded = driver_->request(qvengine::make_message(load), 30s);
    EXPECT_TRUE(loaded);
    qvengine::load_plugin_reply reply;
    if (loaded) qvengine::read_load_plugin_reply(as_message(*loaded), reply);
    EXPECT_TRUE(reply.ok) << narrow(reply.error_text);
    qvengine::create_browser_record create;
    create.browser_id = browser_id;
    create.width = width;
    create.height = height;
    auto created = driver_->request(qvengine::make_message(create), 30s);
    EXPECT_TRUE(created && !created->empty() && (*created)[0] == 1);
    bytes ready;
    EXPECT_TRUE(driver_->wait_event(event::browser_ready, &ready, 30s));
    qvengine::browser_ready_event readyEvent;
    if (!ready.empty()) {
      auto in = as_message(ready);
      in.read<std::int32_t>();
      qvengine::read_fields(in, readyEvent);
    }
    window_ = readyEvent.window;
  }

  host_driver& driver() { return *driver_; }
  int window() const { return window_; }

  // Takes the first event of that kind not yet taken, counting what was
  // taken; false after the bound. Every take of 1003 and 1004 goes through
  // here, so that completions of earlier loads can be told apart.
  bool take(std::int32_t kind, bytes* payload = nullptr, std::chrono::milliseconds bound = 20s) {
    if (!driver_->wait_event(kind, payload, bound)) return false;
    ++taken_[kind];
    return true;
  }

  // Drops the events of loads before this point.
  void forget_events() {
    for (std::int32_t kind : {event::navigate, event::document_complete, event::console_message}) {
      while (take(kind, nullptr, 0ms)) {
      }
    }
  }

  // Waits for a navigation event to url; false after the bound. Completions
  // that arrived before it (of loads it replaced) are dropped, so the next
  // take of 1004 is this load's.
  bool wait_navigation(const std::string& url, std::chrono::milliseconds bound = 20s) {
    const auto until = std::chrono::steady_clock::now() + bound;
    for (;;) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      bytes payload;
      if (left.count() <= 0 || !take(event::navigate, &payload, left)) return false;
      if (navigated_url(payload) != url) continue;
      int navigations = 0, completions = 0;
      for (std::int32_t kind : driver_->event_kinds()) {
        if (kind == event::navigate && ++navigations == taken_[event::navigate]) break;
        if (kind == event::document_complete) ++completions;
      }
      while (taken_[event::document_complete] < completions && take(event::document_complete, nullptr, 0ms)) {
      }
      return true;
    }
  }

  static std::string navigated_url(const bytes& payload) {
    auto in = as_message(payload);
    in.read<std::int32_t>();
    qvengine::navigate_event e;
    qvengine::read_fields(in, e);
    return narrow(e.text);
  }

  void send_load(const std::string& url) {
    qvengine::load_uri_request request;
    request.browser_id = browser_id;
    request.url = wide(url);
    driver_->send(qvengine::make_message(request));
  }

  // Loads url: its navigation event, then its completion.
  void load(const std::string& url) {
    forget_events();
    send_load(url);
    ASSERT_TRUE(wait_navigation(url)) << url;
    ASSERT_TRUE(take(event::document_complete)) << url;
  }

  tools::ipc::omessage script_message(const std::u16string& text) const {
    qvengine::run_javascript_request request;
    request.browser_id = browser_id;
    request.script.assign(text.begin(), text.end());
    return qvengine::make_message(request);
  }

  // A script's answer as its reply carries it: the result, or, for a
  // failure, "failed: " and the error's message.
  static std::u16string answer_text(const bytes& payload) {
    qvengine::script_result_reply reply;
    qvengine::read_script_result_reply(as_message(payload), reply);
    if (reply.failed) return u"failed: " + std::u16string(reply.error_text.begin(), reply.error_text.end());
    return std::u16string(reply.result.begin(), reply.result.end());
  }

  // A script's answer (answer_text); "<no answer>" after the bound.
  std::u16string script(const std::u16string& text) {
    auto answer = driver_->request(script_message(text), 20s);
    return answer ? answer_text(*answer) : u"<no answer>";
  }

  // The page size answer of request 21; (-1, -1) without an answer.
  std::pair<int, int> page_size() {
    qvengine::query_page_size_request request;
    request.browser_id = browser_id;
    auto answer = driver_->request(qvengine::make_message(request), 20s);
    if (!answer) return {-1, -1};
    qvengine::page_size_reply reply;
    qvengine::read_fields(as_message(*answer), reply);
    return {reply.width, reply.height};
  }

  template <class Record>
  void send(const Record& record) {
    driver_->send(qvengine::make_message(record));
  }

 private:
  std::unique_ptr<host_driver> driver_;
  int window_ = 0;
  std::map<std::int32_t, int> taken_;
};

}  // namespace qv_test
