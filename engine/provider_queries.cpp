/*
 * Turns asynchronous requests to the host into blocking calls with a time limit. The typed getters
 * and the setter all go through run, which sends the request and sleeps until the reply handler,
 * on another thread, fills a shared result or the wait ends. The receive thread must not call in
 * here, since it would wait for a reply that only it can deliver.
 */
#include "engine/provider_queries.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include <boost/thread/thread.hpp>

namespace qvengine {

// Owned jointly by the waiting caller and the reply handler, so a late reply still has valid
// memory to look at after the caller has gone.
struct provider_queries::result {
  std::mutex lock;
  std::condition_variable answered;
  // Closes the result. Reply and timeout both test and set it under the lock, so whichever comes
  // first decides the outcome.
  bool done = false;
  bool found = false;
  query_value value;
};

provider_queries::provider_queries(std::int64_t wait_microseconds, send_observer on_send)
    : wait_microseconds_(wait_microseconds), on_send_(std::move(on_send)) {}

std::shared_ptr<provider_queries::result> provider_queries::run(std::int32_t kind, unsigned key,
                                                                std::int32_t type,
                                                                const query_value* value) const {
  auto answer = std::make_shared<result>();
  // The untouched result has found false, which callers turn into their fallback. The observer is
  // not told in this case.
  if (channel_ == nullptr || !*channel_) return answer;
  tools::ipc::omessage request;
  if (kind == plugin_request::query_get) {
    query_get_request get;
    get.key = key;
    get.type = type;
    request = make_message(get);
  } else {
    query_set_request set;
    set.key = key;
    set.value = *value;
    request = make_message(set);
  }
  auto handler =
      tools::ipc::make_cancellable_response_handler([answer, kind, type](tools::ipc::imessage reply) {
        std::lock_guard<std::mutex> guard(answer->lock);
        if (answer->done) return;
        if (kind == plugin_request::query_get) {
          query_get_reply got;
          // The expected type is put in before the reply is read, and comes from the getter that
          // asked.
          got.value.type = type;
          read_query_get_reply(reply, got);
          answer->found = got.found;
          answer->value = got.value;
        } else {
          ok_reply done;
          read_fields(reply, done);
          // For a set query, found carries the host's ok.
          answer->found = done.ok;
        }
        answer->done = true;
        answer->answered.notify_all();
      });
  // Runs before the send, so a request that then fails to go out has been reported too.
  if (on_send_) on_send_(kind, key);
  if (!channel_->send_request(request, handler)) return answer;

  std::unique_lock<std::mutex> guard(answer->lock);
  const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(wait_microseconds_);
  // Waited in slices, so an interrupted thread stops waiting.
  while (!answer->done) {
    // Throws when the thread was interrupted. Unwinding frees the lock, and the handler keeps its
    // own reference to the result.
    boost::this_thread::interruption_point();
    const auto now = std::chrono::steady_clock::now();
    if (now >= until) break;
    // A std condition variable does not react to a boost interruption, hence slices of at most 50
    // ms: a wait of 120 ms sleeps for up to 50, 50 and 20. An early or spurious wake-up only
    // repeats the loop's checks.
    answer->answered.wait_for(
        guard, std::min<std::chrono::steady_clock::duration>(until - now, std::chrono::milliseconds(50)));
  }
  if (!answer->done) {
    // Too late: a reply from now on is dropped.
    answer->done = true;
    // From here on a late handler returns before writing, so the caller can read the result
    // without the lock.
    answer->found = false;
  }
  return answer;
}

bool provider_queries::get_bool(unsigned key, bool fallback, bool* found) const {
  auto answer = run(plugin_request::query_get, key, query_value_type::bool_value, nullptr);
  if (found != nullptr) *found = answer->found;
  return answer->found ? answer->value.bool_value : fallback;
}

int provider_queries::get_int(unsigned key, int fallback, bool* found) const {
  auto answer = run(plugin_request::query_get, key, query_value_type::int_value, nullptr);
  if (found != nullptr) *found = answer->found;
  return answer->found ? answer->value.int_value : fallback;
}

float provider_queries::get_float(unsigned key, float fallback, bool* found) const {
  auto answer = run(plugin_request::query_get, key, query_value_type::float_value, nullptr);
  if (found != nullptr) *found = answer->found;
  return answer->found ? answer->value.float_value : fallback;
}

tools::module_wstring provider_queries::get_string(unsigned key, tools::module_wstring fallback,
                                                   bool* found) const {
  auto answer = run(plugin_request::query_get, key, query_value_type::string_value, nullptr);
  if (found != nullptr) *found = answer->found;
  return answer->found ? answer->value.string_value : fallback;
}

void provider_queries::set(unsigned key, const query_value& value, bool* ok) const {
  auto answer = run(plugin_request::query_set, key, value.type, &value);
  if (ok != nullptr) *ok = answer->found;
}

}  // namespace qvengine
