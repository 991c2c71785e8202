#pragma once

// A collection of threads that their creators no longer join themselves. A
// creator hands a thread over, optionally asking it to stop first; the sink's
// owner joins every thread it was handed, at its shut-down.
//
//   // The creator (any thread):
//   boost::thread sender(&send_statistics_if_due);
//   sink.add(false, tools::make_shared_thread(std::move(sender)));
//
//   // The owner, at its shut-down (the document engine's deinitialisation):
//   sink.join_all();   // returns once every handed thread has ended
//
// Threads: any thread adds; the owner joins. The sink keeps every thread
// object alive until it is joined. Its destructor joins what is left, so no
// handed thread outlives the sink.

#include <cstdint>
#include <memory>
#include <vector>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/thread/recursive_mutex.hpp>
#include <boost/thread/thread.hpp>

#include "tools/module_string.h"
#include "tools/tools_export.h"

namespace tools {

using shared_thread = std::shared_ptr<boost::thread>;

// Moves a thread object to the heap, to be handed to a sink.
QV_TOOLS_API shared_thread make_shared_thread(boost::thread&& thread);

class QV_TOOLS_API thread_sink {
 public:
  struct entry {
    shared_thread thread;
    // Universal time at which the interruption was requested; not-a-date-time
    // when none was.
    boost::posix_time::ptime interrupt_time;
    bool interrupted = false;
  };

  thread_sink();
  thread_sink(const thread_sink&) = delete;
  thread_sink& operator=(const thread_sink&) = delete;
  // Joins every thread still in the sink.
  ~thread_sink();

  // Hands a thread to the sink. With interrupt set the thread is interrupted
  // first and the time of the request is kept. An empty pointer is ignored.
  void add(bool interrupt, shared_thread thread);

  // Joins every thread handed to the sink, also those handed while it joins,
  // and empties the sink. A thread of the sink that calls it is not joined
  // (it cannot join itself) but let go. An interruption point: an
  // interrupted owner leaves the threads it has not joined in the sink.
  void join_all();

  // The threads not yet joined, in the order they were handed over.
  std::vector<entry> entries() const;
  std::size_t size() const;

 private:
  mutable boost::recursive_mutex lock_;
  module_list<entry> entries_;
};

}  // namespace tools
