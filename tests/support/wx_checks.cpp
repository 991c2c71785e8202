#include "tests/support/wx_checks.h"

#include <gtest/gtest.h>
#include <wx/debug.h>
#include <wx/string.h>

#include <cstdio>
#include <cstdlib>

namespace qv_test {

namespace {

void FailOnWxCheck(const wxString& file, int line, const wxString& function, const wxString& condition,
                   const wxString& message) {
  wxString what = "wx check failed in " + function + "(): " + condition;
  if (!message.empty()) what += ": " + message;
  std::fprintf(stderr, "%s:%d: %s\n", file.utf8_str().data(), line, what.utf8_str().data());
  std::fflush(stderr);
  if (::testing::UnitTest::GetInstance()->current_test_info() != nullptr) {
    ADD_FAILURE_AT(file.utf8_str().data(), line) << what.utf8_str().data();
    return;
  }
  std::abort();
}

// In place before main: wx's own handler is a plain function pointer set at
// load time, so this runs after it whatever the order of initialisation.
[[maybe_unused]] const bool g_installed = [] {
  fail_on_wx_checks();
  return true;
}();

}  // namespace

void fail_on_wx_checks() {
  wxSetAssertHandler(FailOnWxCheck);
}

}  // namespace qv_test
