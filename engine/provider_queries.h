#pragma once

// The capability queries of one provider: requests query_get and query_set
// to its host, each waited for at most the query wait.
//
//   qvengine::provider_queries queries(kQueryReplyWaitMicroseconds, nullptr);
//   queries.attach(&channel);
//   bool found = false;
//   float version = queries.get_float(plugin_query_key::ie_version, 0.0f, &found);
//
// A reply that comes after its wait changes nothing: it writes only into a
// result shared with the reply handler, never into the caller's variables.
// Without a channel every query answers its fallback (not found, not ok).
//
// Threads: attach on the provider's thread before any query; queries on any
// thread except the provider's receive thread, which delivers their replies.
// A waiting query stops at its next slice when its thread is interrupted.

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/catalogue/catalogue_messages.h"
#include "tools/ipc/channel_manager.h"
#include "tools/module_string.h"

namespace qvengine {

class provider_queries {
 public:
  // Told of every query just before it is sent: its kind and key. Empty:
  // nobody.
  using send_observer = std::function<void(std::int32_t kind, std::uint32_t key)>;

  provider_queries(std::int64_t wait_microseconds, send_observer on_send);
  provider_queries(const provider_queries&) = delete;
  provider_queries& operator=(const provider_queries&) = delete;

  // The channel the queries go over; null: none.
  void attach(tools::ipc::channel_manager* channel) { channel_ = channel; }

  bool get_bool(unsigned key, bool fallback, bool* found) const;
  int get_int(unsigned key, int fallback, bool* found) const;
  float get_float(unsigned key, float fallback, bool* found) const;
  tools::module_wstring get_string(unsigned key, tools::module_wstring fallback, bool* found) const;
  // One set query with a value of its own type.
  void set(unsigned key, const query_value& value, bool* ok) const;

 private:
  struct result;
  std::shared_ptr<result> run(std::int32_t kind, unsigned key, std::int32_t type,
                              const query_value* value) const;

  tools::ipc::channel_manager* channel_ = nullptr;
  const std::int64_t wait_microseconds_;
  const send_observer on_send_;
};

}  // namespace qvengine
