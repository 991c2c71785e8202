// The pattern of the program's process-wide objects: made once on first use,
// torn down in the reverse order of creation from the application object's
// destructor before its own members go, refused after the teardown, and
// their creation locks outliving it all. Every test uses a teardown list of
// its own; the program's list is left alone.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/utl/lazy_singleton.h"
#include "app/utl/teardown_list.h"

namespace {

std::vector<std::string>* g_journal = nullptr;

void Note(const std::string& line) {
  if (g_journal != nullptr) g_journal->push_back(line);
}

template <class T>
T* New() {
  return new T;
}

template <int N>
struct Logged {
  ~Logged() { Note("free " + std::to_string(N)); }
};

class SingletonsTest : public ::testing::Test {
 protected:
  void SetUp() override { g_journal = &journal; }
  void TearDown() override { g_journal = nullptr; }

  std::vector<std::string> journal;
};

// What a getter does once the list has run: the fixed text.
template <class T>
std::string RefusalOf(utl::LazySingleton<T>& singleton) {
  try {
    singleton.Get();
  } catch (const std::logic_error& error) {
    return error.what();
  }
  return "no exception";
}

TEST_F(SingletonsTest, TornDownInReverseCreationOrderThenApplicationObjectThenLocks) {
  utl::TeardownList list;
  utl::LazySingleton<Logged<1>> first("first", New<Logged<1>>, nullptr, &list);
  utl::LazySingleton<Logged<2>> second(
      "second", New<Logged<2>>, [](Logged<2>&) { Note("finish 2"); }, &list);
  utl::LazySingleton<Logged<3>> third("third", New<Logged<3>>, nullptr, &list);
  utl::LazySingleton<Logged<4>> never("never", New<Logged<4>>, nullptr, &list);

  // The application object: its destructor runs the list before its own
  // members go.
  struct Member {
    ~Member() { Note("application member"); }
  };
  struct Application {
    explicit Application(utl::TeardownList& list) : list(list) {}
    ~Application() {
      list.Run();
      Note("application");
    }
    utl::TeardownList& list;
    Member member;
  };

  {
    Application application(list);
    // Created in the order 3, 1, 2; 1 is asked for again later.
    Logged<3>* made3 = &third.Get();
    first.Get();
    second.Get();
    EXPECT_EQ(&third.Get(), made3);
    first.Get();
    EXPECT_EQ(list.Names(), (std::vector<std::string>{"third", "first", "second"}));
    EXPECT_TRUE(journal.empty());
  }

  EXPECT_EQ(journal, (std::vector<std::string>{"finish 2", "free 2", "free 1", "free 3", "application",
                                               "application member"}));
  EXPECT_EQ(list.RunNames(), (std::vector<std::string>{"second", "first", "third"}));
  EXPECT_EQ(first.Peek(), nullptr);
  EXPECT_EQ(third.Peek(), nullptr);

  // The creation locks outlived the application object: a late getter takes
  // its lock and is refused plainly, whether its object existed or not.
  EXPECT_EQ(RefusalOf(first), utl::kUsedAfterTeardown);
  EXPECT_EQ(RefusalOf(never), utl::kUsedAfterTeardown);
  EXPECT_EQ(first.Peek(), nullptr);
  EXPECT_EQ(never.Peek(), nullptr);

  // A second run does nothing more.
  list.Run();
  EXPECT_EQ(list.RunNames().size(), 3u);
}

TEST_F(SingletonsTest, TwoThreadsCallingFirstMakeOneObject) {
  static std::atomic<int> made{0};
  static std::atomic<bool> secondCalling{false};
  struct Counted {
    Counted() {
      ++made;
      // Keeps the creation lock while the other thread comes to the getter.
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (!secondCalling && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    }
  };
  for (int round = 0; round < 100; ++round) {
    SCOPED_TRACE(round);
    utl::TeardownList list;
    utl::LazySingleton<Counted> singleton("counted", New<Counted>, nullptr, &list);
    made = 0;
    secondCalling = false;
    std::atomic<bool> go{false};
    Counted* got[2] = {nullptr, nullptr};
    std::thread one([&] {
      while (!go) std::this_thread::yield();
      got[0] = &singleton.Get();
    });
    std::thread two([&] {
      while (!go) std::this_thread::yield();
      secondCalling = true;
      got[1] = &singleton.Get();
    });
    go = true;
    one.join();
    two.join();
    EXPECT_EQ(made.load(), 1);
    EXPECT_NE(got[0], nullptr);
    EXPECT_EQ(got[0], got[1]);
    EXPECT_EQ(list.Names(), std::vector<std::string>{"counted"});
    list.Run();
  }
}

TEST_F(SingletonsTest, FailedCreationLeavesNothingAndTriesAgain) {
  static int calls = 0;
  calls = 0;
  utl::TeardownList list;
  utl::LazySingleton<Logged<5>> singleton(
      "failing once",
      []() -> Logged<5>* {
        if (++calls == 1) throw std::bad_alloc();
        return new Logged<5>;
      },
      nullptr, &list);
  EXPECT_THROW(singleton.Get(), std::bad_alloc);
  EXPECT_EQ(singleton.Peek(), nullptr);
  EXPECT_TRUE(list.Names().empty());
  Logged<5>& made = singleton.Get();
  EXPECT_EQ(singleton.Peek(), &made);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(list.Names(), std::vector<std::string>{"failing once"});
  list.Run();
  EXPECT_EQ(journal, std::vector<std::string>{"free 5"});
}

TEST_F(SingletonsTest, DirectTeardownBeforeTheListRunsAllowsAFreshObjectRegisteredOnce) {
  utl::TeardownList list;
  utl::LazySingleton<Logged<6>> singleton("registry", New<Logged<6>>, nullptr, &list);
  singleton.Get();
  singleton.TearDown();
  EXPECT_EQ(journal, std::vector<std::string>{"free 6"});
  EXPECT_EQ(singleton.Peek(), nullptr);
  singleton.Get();
  EXPECT_NE(singleton.Peek(), nullptr);
  EXPECT_EQ(list.Names(), std::vector<std::string>{"registry"});
  list.Run();
  EXPECT_EQ(journal, (std::vector<std::string>{"free 6", "free 6"}));
  EXPECT_EQ(RefusalOf(singleton), utl::kUsedAfterTeardown);
}

TEST_F(SingletonsTest, ATeardownThatThrowsDoesNotStopTheOthers) {
  utl::TeardownList list;
  list.Add("first", [] { Note("first"); });
  list.Add("throws", [] { throw std::runtime_error("teardown failed"); });
  list.Add("last", [] { Note("last"); });
  list.Run();
  EXPECT_EQ(journal, (std::vector<std::string>{"last", "first"}));
  EXPECT_EQ(list.RunNames(), (std::vector<std::string>{"last", "throws", "first"}));
  try {
    list.Add("late", [] {});
    ADD_FAILURE() << "a teardown was added after the run";
  } catch (const std::logic_error& error) {
    EXPECT_STREQ(error.what(), utl::kUsedAfterTeardown);
  }
}

}  // namespace
