#pragma once

// The input messages the hook reports, by their window-message ids, and the
// bit set that tells them apart from every other message.
//
//   auto filter = hook_core::build_message_filter();
//   filter->contains(hook_core::wm_lbuttondown);   // true
//   filter->contains(hook_core::wm_lbuttondblclk); // false: never reported

#include <bitset>
#include <memory>

namespace hook_core {

// Message ids. GDK events are classified into these before routing; events
// of other kinds keep an id outside the filter (or 0) and pass unreported.
enum message_id : unsigned {
  wm_null = 0x000,
  wm_keydown = 0x100,
  wm_keyup = 0x101,
  wm_syskeydown = 0x104,
  wm_syskeyup = 0x105,
  wm_mousemove = 0x200,
  wm_lbuttondown = 0x201,
  wm_lbuttonup = 0x202,
  wm_lbuttondblclk = 0x203,
  wm_rbuttondown = 0x204,
  wm_rbuttonup = 0x205,
  wm_rbuttondblclk = 0x206,
  wm_mbuttondown = 0x207,
  wm_mbuttonup = 0x208,
  wm_mbuttondblclk = 0x209,
  wm_mousewheel = 0x20A,
  wm_mousehwheel = 0x20E,
  wm_mouseleave = 0x2A3,
};

// Bit set indexed by message id; immutable once built.
class message_filter_impl {
 public:
  static constexpr std::size_t size = 0x2A4;

  void add(unsigned id) { bits_.set(id); }
  // An id at or beyond the set's size is not contained.
  bool contains(unsigned id) const { return id < size && bits_.test(id); }

 private:
  std::bitset<size> bits_;
};

// The set of the 13 reported messages: button down and up of the three
// buttons, mouse move, wheel, mouse leave, key down and up, system key down
// and up.
std::shared_ptr<const message_filter_impl> build_message_filter();

}  // namespace hook_core
