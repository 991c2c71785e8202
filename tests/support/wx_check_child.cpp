// A program whose wx check fails outside any test (wx_checks_test.cpp):
// it starts wx as the tests do (on the display when $DISPLAY is set) and
// fails a check where its one argument says. Should the check not end it,
// it writes "survived" to stdout and returns 0.
//   main      wxFAIL_MSG on the main thread, the application running;
//   condition a failed wxCHECK_RET on the main thread;
//   thread    wxFAIL_MSG on a thread of its own.

#include <wx/debug.h>

#include <cstdio>
#include <cstring>
#include <thread>

#include "tests/support/wx_app.h"

namespace {

void CheckSomething(const int* value) {
  wxCHECK_RET(value != nullptr, "a value is needed");
  std::printf("value %d\n", *value);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || !qv_test::start_wx_app()) return 2;
  const char* where = argv[1];
  if (std::strcmp(where, "main") == 0) {
    wxFAIL_MSG("planted failure on the main thread");
  } else if (std::strcmp(where, "condition") == 0) {
    CheckSomething(nullptr);
  } else if (std::strcmp(where, "thread") == 0) {
    std::thread([] { wxFAIL_MSG("planted failure on a thread"); }).join();
  } else {
    return 2;
  }
  // A dialog shown for the check would have waited in the loop above; one
  // queued to show later shows here.
  qv_test::wx_pump_pending();
  std::printf("survived\n");
  return 0;
}
