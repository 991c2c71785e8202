#include "tools/work_block.h"

#include <atomic>
#include <functional>
#include <memory>

#include <gtest/gtest.h>
#include <boost/thread/thread.hpp>

namespace {

using tools::detail::work_task;

constexpr boost::chrono::seconds kBound(10);
// How long a wait that must stay blocked is watched.
constexpr boost::chrono::milliseconds kStillBlocked(30);

// Runs block.wait() on a thread of its own.
class waiter {
 public:
  explicit waiter(tools::work_block& block)
      : thread_([&block, this] {
          block.wait();
          returned_ = true;
        }) {}
  ~waiter() {
    if (thread_.joinable()) thread_.detach();  // only after a failed check
  }
  bool still_blocked() { return !thread_.try_join_for(kStillBlocked); }
  bool returns() { return thread_.try_join_for(kBound) && returned_; }

 private:
  std::atomic<bool> returned_{false};
  boost::thread thread_;
};

std::uint32_t outstanding(const tools::work_block& block) {
  return block.current()->outstanding();
}

TEST(WorkBlockTest, WaitWithoutWorkReturnsAtOnce) {
  tools::work_block block;
  EXPECT_EQ(outstanding(block), 1u);  // the block's own guard
  waiter w(block);
  EXPECT_TRUE(w.returns());
  EXPECT_EQ(outstanding(block), 1u);  // a new guard for the next round
}

TEST(WorkBlockTest, WaitBlocksUntilEveryTaskIsReleased) {
  tools::work_block block;
  work_task first = block.add();
  work_task second = block.add();
  EXPECT_EQ(outstanding(block), 3u);
  waiter w(block);
  first.release();
  EXPECT_TRUE(w.still_blocked());
  // Released on another thread, as a reply handler would.
  boost::thread releaser([task = second]() mutable { task.release(); });
  releaser.join();
  EXPECT_TRUE(second.empty());  // the lambda took the unit over
  EXPECT_TRUE(w.returns());
}

TEST(WorkBlockTest, EachWaitCoversTheWorkTakenSinceThePreviousOne) {
  tools::work_block block;
  {
    work_task a = block.add();
    waiter w(block);
    EXPECT_TRUE(w.still_blocked());
    a.release();
    EXPECT_TRUE(w.returns());
  }
  work_task b = block.add();
  waiter w(block);
  EXPECT_TRUE(w.still_blocked());  // the earlier round's opening is used up
  b.release();
  EXPECT_TRUE(w.returns());

  waiter again(block);  // nothing taken since: returns at once
  EXPECT_TRUE(again.returns());
}

// A unit bound into a callback goes with the callback: running the callback
// (which takes the unit by value) or destroying it releases the unit.
TEST(WorkBlockTest, TaskBoundIntoACallbackIsReleasedByThatCallback) {
  struct case_t {
    const char* name;
    bool run;
  };
  for (const case_t& c : {case_t{"run", true}, case_t{"destroyed", false}}) {
    SCOPED_TRACE(c.name);
    tools::work_block block;
    auto callback = std::make_unique<std::function<void()>>(std::bind([](work_task) {}, block.add()));
    // Copies of the callback hand the unit over instead of duplicating it.
    std::function<void()> copy = *callback;
    *callback = copy;
    copy = nullptr;
    EXPECT_EQ(outstanding(block), 2u);

    waiter w(block);
    EXPECT_TRUE(w.still_blocked());
    if (c.run) {
      (*callback)();
    } else {
      callback.reset();
    }
    EXPECT_TRUE(w.returns());
  }
}

TEST(WorkBlockTest, CopiesHandTheUnitOver) {
  tools::work_block block;
  work_task original = block.add();
  work_task copy = original;
  EXPECT_TRUE(original.empty());
  EXPECT_FALSE(copy.empty());
  EXPECT_EQ(outstanding(block), 2u);
  work_task assigned;
  assigned = copy;
  EXPECT_TRUE(copy.empty());
  EXPECT_EQ(outstanding(block), 2u);
  assigned.release();
  assigned.release();  // released once only
  EXPECT_EQ(outstanding(block), 1u);
  EXPECT_EQ(block.current()->total(), 2u);
}

TEST(WorkBlockTest, OwnCompletionRunsOnTheThreadOfTheLastRelease) {
  tools::work_block block;
  work_task before_reset = block.add();
  block.reset();
  std::atomic<int> done{0};
  boost::thread::id done_on;
  block.set_completion([&] {
    ++done;
    done_on = boost::this_thread::get_id();
  });
  work_task a = block.add();
  work_task b = block.add();
  before_reset.release();  // belongs to the earlier round: no effect here
  a.release();
  EXPECT_EQ(done, 0);
  boost::thread::id releaser_id;
  boost::thread releaser([&releaser_id, task = b]() mutable {
    releaser_id = boost::this_thread::get_id();
    task.release();
  });
  releaser.join();
  EXPECT_EQ(done, 1);
  EXPECT_EQ(done_on, releaser_id);
}

}  // namespace
