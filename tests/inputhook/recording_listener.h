/*
 * Turns each callback into one line of text that a test can compare whole. Mouse and key callbacks
 * end in note(), which records the call and then returns or throws as the test has set; focus
 * changes are recorded directly. calls grows until the test clears it.
 */
#pragma once

// A hook listener that records every call as a line of text and answers
// with the results the test sets.

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "plugin_api/hook_listener.h"

namespace qv_test {

class recording_listener : public plugin_api::HookListener {
 public:
  bool OnMouseButton(int button, bool down, plugin_api::MouseCoords c) override {
    return note("button " + std::to_string(button) + (down ? " down " : " up ") + coords(c));
  }
  bool OnMouseWheel(bool towardsUser, int notches, plugin_api::MouseCoords c) override {
    return note(std::string("wheel ") + (towardsUser ? "towards " : "away ") + std::to_string(notches) + " " +
                coords(c));
  }
  bool OnMouseMove(int buttons, plugin_api::MouseCoords c) override {
    return note("move " + std::to_string(buttons) + " " + coords(c));
  }
  bool OnMouseLeave() override { return note("leave"); }
  bool OnKey(unsigned virtualKey, unsigned flags) override {
    char text[64];
    // The # flag adds the 0x prefix, so 0x43 and 0x10101 print as "key 0x43 0x10101".
    std::snprintf(text, sizeof text, "key %#x %#x", virtualKey, flags);
    return note(text);
  }
  bool OnFocusChange(bool gained) override {
    // Bypasses note(), so answer, throws and the seen pointers play no part in focus changes.
    calls.push_back(gained ? "focus gained" : "focus lost");
    return true;
  }

  std::vector<std::string> calls;
  bool answer = true;   // result of operations 1 to 5
  bool throws = false;  // operations 1 to 5 throw instead
  _GtkWidget* seenWindow = nullptr;
  _GdkEvent* seenMessage = nullptr;

 private:
  static std::string coords(plugin_api::MouseCoords c) {
    return "(" + std::to_string(c.screenX) + "," + std::to_string(c.screenY) + " " +
           std::to_string(c.windowX) + "," + std::to_string(c.windowY) + ")";
  }
  bool note(const std::string& call) {
    // Recorded before the throw, so a test can see that a failing listener was in fact called.
    calls.push_back(call);
    // Copied while the call is running, so the test can compare them after routing has finished.
    seenWindow = currentWindow;
    seenMessage = currentMessage;
    if (throws) throw std::runtime_error("listener failure");
    return answer;
  }
};

}  // namespace qv_test
