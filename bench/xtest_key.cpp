#include "bench/xtest_key.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace qv_bench {

bool xtest_key(const char* name) {
  // One connection for the process: opening one per key would be timed.
  static Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  const KeySym symbol = XStringToKeysym(name);
  const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(display, symbol);
  if (code == 0) return false;
  const bool sent = XTestFakeKeyEvent(display, code, True, CurrentTime) != 0 &&
                    XTestFakeKeyEvent(display, code, False, CurrentTime) != 0;
  XSync(display, False);
  return sent;
}

}  // namespace qv_bench
