/*
 * Builds the set of message ids that routing offers to a listener; double-click and horizontal
 * wheel ids are left out, so they pass unreported.
 */
#include "inputhook/message_filter.h"

namespace hook_core {

std::shared_ptr<const message_filter_impl> build_message_filter() {
  auto filter = std::make_shared<message_filter_impl>();
  for (unsigned id :
       {wm_lbuttondown, wm_lbuttonup, wm_rbuttondown, wm_rbuttonup, wm_mbuttondown, wm_mbuttonup,
        wm_mousemove, wm_mousewheel, wm_mouseleave, wm_keyup, wm_keydown, wm_syskeydown, wm_syskeyup}) {
    filter->add(id);
  }
  return filter;
}

}  // namespace hook_core
