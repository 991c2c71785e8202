#pragma once

// Key values of the toolkit (X keysyms, which GDK key values are) to the
// Windows virtual-key numbers that travel in key events.
//
//   hook_core::virtual_key_from_keyval(GDK_KEY_c);   // 0x43 ('C')
//   hook_core::virtual_key_from_keyval(GDK_KEY_F6);  // 0x75 (VK_F6)

namespace hook_core {

// The virtual key of a key value, or 0 when it has none. Letters map to
// their upper-case number whichever case the key value has; the caller
// passes the key's unshifted value so that shifted symbols ("!") map to
// their key ('1').
unsigned virtual_key_from_keyval(unsigned keyval);

}  // namespace hook_core
