#pragma once

// The text rules of the ribbon's browser size inputs: the Width and Height
// edits and the Presets combo. Plain functions without windows, so the rules
// are reached without a display.
//
//   BrowserSizeValue width = ParseBrowserSize("5000", kBrowserWidthMax);
//   // width.value 4000, width.clamped true: the edit is rewritten "4000"
//   BrowserSizePreset preset = SplitBrowserSizePreset("1920 x 1200");
//   // preset.width "1920", preset.height "1200"

#include <wx/string.h>

constexpr int kBrowserWidthMax = 4000;
constexpr int kBrowserHeightMax = 8000;

struct BrowserSizeValue {
  int value = 0;
  // The text's number lay outside 0 .. maximum: the edit shows value again,
  // the size in force.
  bool clamped = false;
};

// Every character that is not a decimal digit 0-9 is dropped ("1 024 px"
// reads 1024, "12ab3" 123); no digits read 0. A minus sign before the
// first digit makes the number negative, below the range: it reads 0,
// clamped ("-5" is not 5, a page narrower than its scroll bar). A number
// above maximum, however many digits it has, reads maximum: the digits
// saturate instead of overflowing.
BrowserSizeValue ParseBrowserSize(const wxString& text, int maximum);

struct BrowserSizePreset {
  wxString width;
  wxString height;
};

// Splits a preset's text at its first "x", each part trimmed of white space
// at both ends; a text without "x" gives an empty width and the whole text,
// trimmed, as height.
BrowserSizePreset SplitBrowserSizePreset(const wxString& text);
