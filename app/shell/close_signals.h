#pragma once

// SIGTERM, SIGINT and SIGHUP (a desktop session that ends, `kill`, Ctrl+C,
// a closed terminal) taken as a request to close the program, on the
// user-interface thread.
//
//   CCloseSignals signals([](int number) { mainWindow->Close(); });
//
// The signal handler does nothing but write the signal's number into a
// pipe of its own (non-blocking, closed on exec); GLib's default main
// context watches the pipe's other end, so the main loop that runs on the
// user-interface thread wakes and calls onSignal with the number there, once
// per signal received. A signal that comes before the main loop runs waits
// in the pipe. One object per process; while it lives, the three signals no
// longer end the process. The destructor gives them back their default
// action and closes the pipe (user-interface thread).

#include <functional>

class CCloseSignals {
 public:
  explicit CCloseSignals(std::function<void(int)> onSignal);
  ~CCloseSignals();
  CCloseSignals(const CCloseSignals&) = delete;
  CCloseSignals& operator=(const CCloseSignals&) = delete;

  // The signals taken.
  static const int kSignals[3];

 private:
  static int OnPipeReadable(int fd, unsigned condition, void* self);

  std::function<void(int)> onSignal_;
  unsigned source_ = 0;
};
