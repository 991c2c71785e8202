/*
 * Carries a plugin's answers back as IPC replies, at most one per request. Each sink builds its
 * reply and passes it to the shared answer_state, whose atomic flag lets the first one through;
 * the last release sends a prepared empty answer if nothing went before.
 */
#include "pluginhost/answer_sinks.h"

#include <cstdint>

#include "engine/catalogue/catalogue_messages.h"

namespace pluginhost {

bool answer_state::answer(const tools::ipc::omessage& reply) {
  // Set before sending, so two racing threads cannot both send, and a reply whose sending throws
  // still counts as the answer.
  if (answered_.exchange(true)) return false;
  try {
    if (responder_) responder_.respond(reply);
  } catch (...) {
    // A reply that cannot be sent changes nothing for the plugin.
  }
  return true;
}

script_sink* script_sink::make(tools::ipc::responder responder) {
  tools::ipc::omessage empty;
  empty.append_wstring(u"", 0);
  return new script_sink(std::make_shared<answer_state>(std::move(responder), empty));
}

void script_sink::add_ref() noexcept {
  ++references_;
}

void script_sink::release() noexcept {
  // The caller must not touch the sink after the last release.
  if (--references_ == 0) {
    state_->answer_empty();
    delete this;
  }
}

void script_sink::answer(const char16_t* result) noexcept {
  // If building the reply throws, the flag stays clear and the last release still sends the empty
  // answer.
  try {
    tools::ipc::omessage reply;
    reply.append_wstring(result, std::char_traits<char16_t>::length(result));
    state_->answer(reply);
  } catch (...) {
  }
}

void script_sink::fail(const char16_t* message) noexcept {
  try {
    qvengine::script_result_reply failure;
    failure.failed = true;
    failure.error_text = message;
    state_->answer(qvengine::make_script_result_reply(failure));
  } catch (...) {
  }
}

page_size_sink_impl* page_size_sink_impl::make(tools::ipc::responder responder) {
  tools::ipc::omessage empty;
  empty.append<std::int32_t>(0).append<std::int32_t>(0);
  return new page_size_sink_impl(std::make_shared<answer_state>(std::move(responder), empty));
}

void page_size_sink_impl::add_ref() noexcept {
  ++references_;
}

void page_size_sink_impl::release() noexcept {
  if (--references_ == 0) {
    state_->answer_empty();
    delete this;
  }
}

void page_size_sink_impl::answer(int width, int height) noexcept {
  try {
    tools::ipc::omessage reply;
    reply.append<std::int32_t>(width).append<std::int32_t>(height);
    state_->answer(reply);
  } catch (...) {
  }
}

}  // namespace pluginhost
