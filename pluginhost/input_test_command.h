#pragma once

// The host's test hook for input: test command "input" hands one synthetic
// input call to a browser's hook listener, as the input hook library would,
// so that an owner on the channel can drive the host's input handling
// without a window system.
//
// Payload after the command text: i32 browser id, z operation, then its
// i32 arguments:
//   "button"  button (1, 2, 4), down, screenX, screenY, windowX, windowY
//   "wheel"   towardsUser, notches
//   "move"    buttons, screenX, screenY
//   "leave"
//   "key"     virtualKey, flags
//   "focus"   gained
// When sent as a request, the reply is the u8 result of the call (1: the
// plugin would see the input). Unknown browsers and operations do nothing
// (a request still gets the reply 1).

#include "pluginhost/plugin_data.h"
#include "tools/ipc/imessage.h"

namespace pluginhost {

void input_test_command(const tools::ipc::imessage& in, const browser_ptr& browser);

}  // namespace pluginhost
