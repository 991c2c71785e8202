#pragma once

// Whether a thread other than the caller can take a mutex right now. The
// probe takes and gives back the lock on a thread of its own.

#include <boost/thread/thread.hpp>

namespace qv_test {

template <class M>
bool free_for_other_thread(M& mutex) {
  bool taken = false;
  boost::thread probe([&] {
    if (mutex.try_lock()) {
      taken = true;
      mutex.unlock();
    }
  });
  probe.join();
  return taken;
}

}  // namespace qv_test
