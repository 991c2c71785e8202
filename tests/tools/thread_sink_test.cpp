/*
 * Checks a sink that takes over threads and joins them later, in join_all() or in its destructor.
 * add() can also interrupt the thread it is given and record when. The threads under test wait at
 * a gate, so each test decides whether they end by an interruption or by the gate opening.
 * join_all() blocks, so joiner runs it on a separate thread where the test can see whether it is
 * still waiting.
 */
#include "tools/thread_sink.h"

#include <atomic>

#include <gtest/gtest.h>
#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/thread/thread.hpp>

#include "tools/fiber_host.h"
#include "tools/thread_gate.h"

namespace {

constexpr boost::chrono::seconds kBound(10);

enum class ending { running, normal, interrupted };

// A thread that waits at a gate (an interruption point) and notes how it ended.
boost::thread gated_thread(tools::thread_gate& gate, std::atomic<ending>& how) {
  return boost::thread([&gate, &how] {
    try {
      gate.wait();
      how = ending::normal;
    } catch (const boost::thread_interrupted&) {
      how = ending::interrupted;
    }
  });
}

// join_all() on a thread of its own, so that a test can watch it.
class joiner {
 public:
  explicit joiner(tools::thread_sink& sink) : thread_([&sink] { sink.join_all(); }) {}
  ~joiner() {
    // After a successful returns() the thread is already joined and this is skipped. Joining here
    // instead could hang the test run on a join_all() that never ends.
    if (thread_.joinable()) thread_.detach();  // only after a failed check
  }
  // A timed join that fails after 30 ms means join_all() has not returned yet.
  bool still_joining() { return !thread_.try_join_for(boost::chrono::milliseconds(30)); }
  bool returns() { return thread_.try_join_for(kBound); }

 private:
  boost::thread thread_;
};

TEST(ThreadSinkTest, JoinAllJoinsEveryHandedThread) {
  tools::thread_sink sink;
  tools::thread_gate never, later;
  std::atomic<ending> stopped{ending::running}, left_alone{ending::running};

  const auto before = boost::posix_time::microsec_clock::universal_time();
  // The gate never is not opened at all, so only the interruption sent by add() can end this
  // thread. The clock readings around the call bracket the time the sink records.
  sink.add(true, tools::make_shared_thread(gated_thread(never, stopped)));
  const auto after = boost::posix_time::microsec_clock::universal_time();
  sink.add(false, tools::make_shared_thread(gated_thread(later, left_alone)));
  sink.add(false, tools::shared_thread());  // ignored

  // A copy taken before joining. It keeps the thread handles reachable after join_all() has
  // emptied the sink, for the joinable() checks at the end.
  const auto entries = sink.entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_TRUE(entries[0].interrupted);
  EXPECT_GE(entries[0].interrupt_time, before);
  EXPECT_LE(entries[0].interrupt_time, after);
  EXPECT_FALSE(entries[1].interrupted);
  EXPECT_TRUE(entries[1].interrupt_time.is_not_a_date_time());

  joiner j(sink);
  EXPECT_TRUE(j.still_joining());  // the second thread was not asked to stop
  later.open();
  ASSERT_TRUE(j.returns());
  EXPECT_EQ(stopped, ending::interrupted);
  EXPECT_EQ(left_alone, ending::normal);
  EXPECT_EQ(sink.size(), 0u);
  EXPECT_FALSE(entries[0].thread->joinable());
  EXPECT_FALSE(entries[1].thread->joinable());
}

TEST(ThreadSinkTest, ThreadsHandedWhileJoiningAreJoinedToo) {
  tools::thread_sink sink;
  tools::thread_gate go;
  std::atomic<bool> handed_done{false};
  tools::shared_thread handed;
  sink.add(false, tools::make_shared_thread(boost::thread([&] {
             go.wait();
             handed = tools::make_shared_thread(boost::thread([&] {
               go.wait();
               handed_done = true;
             }));
             // The outer thread adds this one before it ends itself, so by the time its own join
             // finishes the sink holds a new entry. join_all() has to look again instead of
             // working through the list it started with.
             sink.add(false, handed);
           })));
  joiner j(sink);
  go.open();
  ASSERT_TRUE(j.returns());
  EXPECT_TRUE(handed_done);
  EXPECT_FALSE(handed->joinable());
}

TEST(ThreadSinkTest, DestructorJoinsWhatIsLeft) {
  tools::thread_gate go;
  std::atomic<ending> how{ending::running};
  tools::shared_thread thread;
  {
    tools::thread_sink sink;
    thread = tools::make_shared_thread(gated_thread(go, how));
    sink.add(false, thread);
    // Must come before the end of the block: the sink's destructor waits for the thread, which
    // would otherwise stay at the gate forever.
    go.open();
  }
  EXPECT_EQ(how, ending::normal);
  EXPECT_FALSE(thread->joinable());
}

TEST(ThreadSinkTest, FiberHostHandsItsThreadToTheSink) {
  tools::thread_sink sink;
  tools::fiber_host host(boost::posix_time::milliseconds(1));
  tools::thread_gate called;
  std::atomic<int> calls{0};
  tools::fiber_handle fiber = host.start_fiber([&] {
    ++calls;
    called.open();
  });
  // Makes sure the fiber has run at least once before its host loses the thread.
  ASSERT_TRUE(called.wait_for(kBound));

  host.detach_to(sink);
  EXPECT_FALSE(host.has_thread());
  ASSERT_EQ(sink.size(), 1u);
  EXPECT_TRUE(sink.entries()[0].interrupted);
  joiner j(sink);
  ASSERT_TRUE(j.returns());  // the host thread ended on the interruption
  // Read after the join, when no host thread is left to call the function. Cancelling and waiting
  // must still return and mark the fiber as left, without another call.
  const int calls_at_join = calls;
  tools::fiber_host::cancel(fiber);
  tools::fiber_host::wait(fiber);
  EXPECT_EQ(calls, calls_at_join);
  EXPECT_TRUE(fiber->has_left());
}

}  // namespace
