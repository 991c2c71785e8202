#pragma once

// The host's answer objects behind the plugin's answer callbacks
// (plugin_api/answer_callbacks.h): each one answers one request through its
// responder exactly once.
//
//   auto sink = pluginhost::script_sink::make(message.get_responder());
//   browser.keep_answer(sink.state);          // answered empty if the browser ends first
//   plugin_api::ScriptResultCallback callback(sink.sink);
//   api.RunJavaScript(handle, script, &callback);
//
// The answer state is shared by the sink (owned by the callbacks' reference
// count) and, weakly, by the browser record. Whichever comes first sends:
// the plugin's answer, the empty answer when the last callback copy goes, or
// the empty answer when the browser ends. Later ones send nothing. Any
// thread.

#include <atomic>
#include <memory>

#include "plugin_api/answer_callbacks.h"
#include "tools/ipc/omessage.h"
#include "tools/ipc/responder.h"

namespace pluginhost {

// One request's answer; sends at most one reply.
class answer_state {
 public:
  explicit answer_state(tools::ipc::responder responder, tools::ipc::omessage empty)
      : responder_(std::move(responder)), empty_(std::move(empty)) {}

  // Sends reply unless an answer went already. False when it did nothing.
  bool answer(const tools::ipc::omessage& reply);
  // Sends the empty answer unless an answer went already.
  bool answer_empty() { return answer(empty_); }
  bool answered() const { return answered_; }

 private:
  tools::ipc::responder responder_;
  tools::ipc::omessage empty_;
  std::atomic<bool> answered_{false};
};

// Script answer of request run_javascript: [z result]; a failure: [z ""][z
// message] (qvengine::script_result_reply); empty: [z ""].
class script_sink final : public plugin_api::script_answer_sink {
 public:
  // A new sink holding one reference (to be adopted by a callback).
  static script_sink* make(tools::ipc::responder responder);
  const std::shared_ptr<answer_state>& state() const { return state_; }

  void add_ref() noexcept override;
  void release() noexcept override;
  void answer(const char16_t* result) noexcept override;
  void fail(const char16_t* message) noexcept override;

 private:
  explicit script_sink(std::shared_ptr<answer_state> state) : state_(std::move(state)) {}
  std::shared_ptr<answer_state> state_;
  std::atomic<int> references_{1};
};

// Page size answer of request query_page_size: [i32 width][i32 height]; empty: [0][0].
class page_size_sink_impl final : public plugin_api::page_size_sink {
 public:
  static page_size_sink_impl* make(tools::ipc::responder responder);
  const std::shared_ptr<answer_state>& state() const { return state_; }

  void add_ref() noexcept override;
  void release() noexcept override;
  void answer(int width, int height) noexcept override;

 private:
  explicit page_size_sink_impl(std::shared_ptr<answer_state> state) : state_(std::move(state)) {}
  std::shared_ptr<answer_state> state_;
  std::atomic<int> references_{1};
};

}  // namespace pluginhost
