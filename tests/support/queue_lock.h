#pragma once

// Takes the internal lock of a named message queue directly, the way a peer
// that dies in the middle of a queue call leaves it. Tests use it to show that
// the other side's sends and receives fail after the interprocess library's
// lock time-out instead of blocking.

#include <string>

#include <boost/interprocess/ipc/message_queue.hpp>
#include <boost/interprocess/mapped_region.hpp>
#include <boost/interprocess/shared_memory_object.hpp>

namespace qv_test {

class queue_lock {
 public:
  explicit queue_lock(const std::string& queue_name)
      : memory_(boost::interprocess::open_only, queue_name.c_str(), boost::interprocess::read_write),
        region_(memory_, boost::interprocess::read_write) {}

  // Locks the queue's mutex; the calling thread (or process) owns it.
  void lock() { header()->m_mutex.lock(); }
  void unlock() { header()->m_mutex.unlock(); }

 private:
  using header_type = boost::interprocess::ipcdetail::mq_hdr_t<boost::interprocess::offset_ptr<void>>;
  using layout =
      boost::interprocess::ipcdetail::managed_open_or_create_impl<boost::interprocess::shared_memory_object,
                                                                  0, true, false>;

  header_type* header() {
    return reinterpret_cast<header_type*>(static_cast<char*>(region_.get_address()) +
                                          layout::ManagedOpenOrCreateUserOffset);
  }

  boost::interprocess::shared_memory_object memory_;
  boost::interprocess::mapped_region region_;
};

}  // namespace qv_test
