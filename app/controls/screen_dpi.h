#pragma once

// The screen's resolution in pixels per inch, as the program's windows size
// their parts by it (MulDiv(size, dpi, 96)). 96 for both when no display
// answers. Tests set a resolution to lay windows out as on another screen.
//
//   int high = MulDiv(13, ScreenDpiY(), 96);
//
// User-interface thread only.

int ScreenDpiX();
int ScreenDpiY();

// Every later call answers these values; 0 for both goes back to the
// screen's own.
void SetScreenDpiForTesting(int dpiX, int dpiY);
