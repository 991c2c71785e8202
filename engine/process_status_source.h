#pragma once

// What an embedding window reads to choose its status text: the state of the
// plugin host process that draws into it.
//
//   class my_owner : public qvengine::process_status_source {
//     qvengine::process_status::E process_status() const override { return status_; }
//   };
//   qvengine::IpEmbeddingWindow window(id, &owner);
//
// Threads: read on the GTK thread while the window draws; an implementation
// answers without a lock and outlives every window that reads it.

#include "engine/process_status.h"

namespace qvengine {

class process_status_source {
 public:
  virtual process_status::E process_status() const = 0;

 protected:
  ~process_status_source() = default;
};

}  // namespace qvengine
