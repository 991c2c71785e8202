#pragma once

// A wx application inside a test process, and a pump that runs its events
// until a condition holds, as gtk_pump.h does for GTK alone.
//
//   TEST(FrameTest, Shows) {
//     qv_test::start_wx_app();                 // once per process; idempotent
//     auto* frame = new wxFrame(nullptr, wxID_ANY, "t");
//     frame->Show();
//     ASSERT_TRUE(qv_test::wx_pump_until([&] { return frame->IsShownOnScreen(); }));
//   }
//
// With a display ($DISPLAY set and GTK able to open it) the application is a
// GUI application on GTK; without one it is a console application, which
// still delivers queued events (wxQueueEvent, CallAfter) and idle events, so
// tests of event crossing need no X server. The calling thread (the test's
// main thread) becomes wx's main thread, the user-interface thread. wx is
// cleaned up when the process exits. A failed wx check fails the test, or
// ends a program that runs no test (wx_checks.h).

#include <chrono>
#include <functional>

namespace qv_test {

// Starts wx when it does not run yet; false when it cannot start.
bool start_wx_app();

// Whether the running application has a display (GUI) or not (console).
bool wx_has_display();

// Delivers queued events, GTK work and idle events until condition holds
// (checked before each round) or the bound passes; whether it held.
bool wx_pump_until(const std::function<bool()>& condition,
                   std::chrono::milliseconds bound = std::chrono::milliseconds(20000));

// One round of delivery: what is queued now, and what that queues in turn.
void wx_pump_pending();

}  // namespace qv_test
