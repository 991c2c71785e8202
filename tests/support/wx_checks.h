#pragma once

// A failed wx check (wxASSERT, wxCHECK, wxFAIL) in a test or benchmark
// program fails the run, and never opens wx's dialog that waits for a click.
// The check is printed to stderr as "<file>:<line>: wx check failed in
// <function>(): <condition>: <message>"; then, inside a running GoogleTest
// test, it is a failure of that test (which goes on), and anywhere else
// (a benchmark, a helper program, a test program before or after its tests)
// the process aborts.
//
// Every program that links qv_test_wx (or qv_test_wx_checks) has the
// handler in place before main runs: the build links the object that
// installs it into each of them. Nothing needs to be called;
// fail_on_wx_checks() puts it back after code that replaced it.
//
//   TEST(ThingTest, Draws) {
//     ASSERT_TRUE(qv_test::start_wx_app());
//     DrawThing();   // a wx check failing inside is a failure of this test
//   }

namespace qv_test {

void fail_on_wx_checks();

}  // namespace qv_test
