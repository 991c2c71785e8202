#pragma once

// The keyboard's state at the moment of the call, read from the X server
// rather than from an event: a modifier pressed while the server gave the
// key to another process (an engine's host) counts too.
//
//   if (utl::IsLeftAltDown()) ...;   // Alt+Left goes back; AltGr+Left does not
//
// User-interface thread (the GTK thread). Without a display it reads false.

namespace utl {

// Whether the left Alt key (Alt_L) is held down now. The right Alt key
// (AltGr, ISO_Level3_Shift or Alt_R) never counts.
bool IsLeftAltDown();

}  // namespace utl
