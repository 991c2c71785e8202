#pragma once

// The program's one teardown list: what its process-wide objects do at the
// end of the run, in the reverse order of their creation.
//
//   // A singleton registers its teardown when it is first created
//   // (utl::LazySingleton does this itself):
//   utl::TeardownList::Process().Add("instance checker", [] { delete checker; });
//   ...
//   // The application object's destructor, before anything else of it goes;
//   // or the end of main when there was no application object (a start that
//   // handed over to a running instance):
//   utl::TeardownList::Process().Run();
//
// The exit sequence of the program is: Run (every registered teardown, the
// last registered first), then the application object goes, then nothing
// more: the creation locks of the singletons (utl::LazySingleton) are
// constant-initialised mutexes without an exit-time destructor, so they
// outlive every teardown and every late caller. The list is not run from
// atexit: its order against the destructors of the libraries and against
// wx's own clean-up would not be dependable.
//
// Run runs once; later calls do nothing. Once it has started, Add refuses
// (std::logic_error with kUsedAfterTeardown), and so does every
// utl::LazySingleton getter that would have to create its object: an object
// made after the list ran would never be torn down. An exception thrown by a
// teardown is swallowed and the rest still run.
//
// Threads: Add and Run may be called from any thread; teardowns run on the
// thread that calls Run, without the list's lock held, so a teardown may
// take a singleton's creation lock.

#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace utl {

// The fixed text of the std::logic_error a getter throws when it is called
// after the program's teardown.
extern const char kUsedAfterTeardown[];

class TeardownList {
 public:
  TeardownList() = default;
  TeardownList(const TeardownList&) = delete;
  TeardownList& operator=(const TeardownList&) = delete;

  // The program's list. Made on first use and never destroyed, so a caller
  // that comes after main has returned still finds it (and is refused).
  static TeardownList& Process();

  // Appends a teardown; name says what it tears down (RunNames). Throws
  // std::logic_error (kUsedAfterTeardown) once Run has started.
  void Add(std::string name, std::function<void()> teardown);

  // Runs every teardown once, the last added first.
  void Run();

  // Whether Run has started.
  bool HasRun() const;
  // The names of the teardowns that Run ran, in the order it ran them.
  std::vector<std::string> RunNames() const;
  // The names of the teardowns added so far, in the order they were added.
  std::vector<std::string> Names() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<std::string, std::function<void()>>> entries_;
  std::vector<std::string> ran_;
  bool running_ = false;
};

}  // namespace utl
