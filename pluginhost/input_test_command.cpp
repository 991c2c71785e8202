/*
 * Decodes one operation and calls the matching method of the browser's hook listener directly,
 * then returns that method's result to a sender that asked for one. result starts as true, which
 * is what goes back when no method was called.
 */
#include "pluginhost/input_test_command.h"

#include <cstdint>

#include "pluginhost/plugrun_hook_listener.h"

namespace pluginhost {

void input_test_command(const tools::ipc::imessage& in, const browser_ptr& browser) {
  tools::module_wstring op;
  in.read_wstring(op);
  // Each call moves the message's read position on, so the order of the reads below is the
  // payload's order.
  auto next = [&in] { return in.read<std::int32_t>(); };
  bool result = true;
  if (browser && browser->hookListener) {
    PlugRunHookListener& hook = *browser->hookListener;
    // No native event stands behind a synthetic call, so the listener must not see one left from
    // earlier input.
    hook.currentWindow = nullptr;
    hook.currentMessage = nullptr;
    if (op == u"button") {
      const int button = next();
      const bool down = next() != 0;
      plugin_api::MouseCoords coords{};
      coords.screenX = next();
      coords.screenY = next();
      coords.windowX = next();
      coords.windowY = next();
      result = hook.OnMouseButton(button, down, coords);
    } else if (op == u"wheel") {
      const bool towardsUser = next() != 0;
      result = hook.OnMouseWheel(towardsUser, next(), plugin_api::MouseCoords{});
    } else if (op == u"move") {
      const int buttons = next();
      plugin_api::MouseCoords coords{};
      coords.screenX = next();
      coords.screenY = next();
      result = hook.OnMouseMove(buttons, coords);
    } else if (op == u"leave") {
      result = hook.OnMouseLeave();
    } else if (op == u"key") {
      // The key is read in its own statement because C++ does not fix the order in which two
      // next() arguments would run.
      const auto key = static_cast<unsigned>(next());
      result = hook.OnKey(key, static_cast<unsigned>(next()));
    } else if (op == u"focus") {
      result = hook.OnFocusChange(next() != 0);
    }
  }
  if (in.get_responder()) {
    tools::ipc::omessage reply;
    reply.append<bool>(result);
    in.get_responder().respond(reply);
  }
}

}  // namespace pluginhost
