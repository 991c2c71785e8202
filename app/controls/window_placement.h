#pragma once

// The remembered placement of a top-level window and its text in the
// profile: ten numbers "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d" (flags, show state,
// minimised x and y, maximised x and y, normal left, top, right, bottom).
//
//   WindowPlacement placement;
//   if (ParseWindowPlacement(text, placement)) Apply(placement);
//   wxString text = FormatWindowPlacement(placement);   // "0,1,-1,-1,-1,-1,10,20,610,420"
//
// On X11 the show states are 1 (normal), 2 (minimised), 3 (maximised) and 5
// (shown as it is); flags hold WPF_RESTORETOMAXIMIZED when a minimised window
// was maximised before. The minimised and maximised positions are written
// as -1, -1 and not used when read. The normal rectangle is the window's
// outer rectangle on the screen while it is neither maximised nor
// minimised; right and bottom are exclusive.
//
// Pure: any thread.

#include <wx/gdicmn.h>
#include <wx/string.h>

#include <vector>

constexpr unsigned int WPF_RESTORETOMAXIMIZED = 2;
constexpr unsigned int SW_SHOWNORMAL = 1;
constexpr unsigned int SW_SHOWMINIMIZED = 2;
constexpr unsigned int SW_SHOWMAXIMIZED = 3;
constexpr unsigned int SW_SHOW = 5;
constexpr unsigned int SW_SHOWNA = 8;
constexpr unsigned int SW_RESTORE = 9;

struct WindowPlacement {
  unsigned int length = 44;
  unsigned int flags = 0;
  unsigned int showCmd = SW_SHOWNORMAL;
  int minX = -1, minY = -1;
  int maxX = -1, maxY = -1;
  int left = 0, top = 0, right = 0, bottom = 0;

  wxRect NormalRect() const { return wxRect(left, top, right - left, bottom - top); }
  bool operator==(const WindowPlacement& other) const;
};

// True when text holds the ten numbers in the format from its first
// character on (more text after them is ignored); false for fewer fields,
// other text before the first number or an empty text.
bool ParseWindowPlacement(const wxString& text, WindowPlacement& placement);
wxString FormatWindowPlacement(const WindowPlacement& placement);

// The rectangle moved onto the screen: unchanged when it overlaps one of
// the work areas; otherwise moved (and, when larger, shrunk) into the work
// area nearest to it. With no work area it stays.
wxRect KeepOnScreen(const wxRect& rect, const std::vector<wxRect>& workAreas);
