#pragma once

// The threads that their creators hand over instead of joining them
// themselves. The document engine owns the one sink of the process and
// joins everything in it by the end of halcyne::core::deinitialize_engine.
//
//   auto worker = boost::make_shared<boost::thread>(work);
//   halcyne::core::halcyne_thread_sink().add(true, worker);   // interrupt, join later
//
// add() may be called on any thread, also while join_all() runs; a thread
// added during join_all() is joined by it as well.

#include <boost/shared_ptr.hpp>
#include <boost/thread/lock_guard.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/thread/thread.hpp>
#include <list>

#include "halcyne/halcyne_export.h"

namespace halcyne {
namespace core {

class HALCYNE_API engine_thread_sink {
 public:
  engine_thread_sink() = default;
  engine_thread_sink(const engine_thread_sink&) = delete;
  engine_thread_sink& operator=(const engine_thread_sink&) = delete;
  // Joins what is left, interrupting it first.
  ~engine_thread_sink();

  // Takes thread over; with interrupt set, asks it to stop now. A thread that
  // is the calling thread is kept and never joined by itself.
  void add(bool interrupt, boost::shared_ptr<boost::thread> thread);

  // Joins every thread handed over, until none is left. With interrupt set
  // every thread is interrupted first.
  void join_all(bool interrupt);

  // Threads handed over and not yet joined.
  std::size_t size() const;

 private:
  mutable boost::mutex mutex_;
  std::list<boost::shared_ptr<boost::thread>> threads_;
};

}  // namespace core
}  // namespace halcyne
