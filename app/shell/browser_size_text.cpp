/*
 * Reads the browser size inputs one character at a time and splits preset texts, keeping no state
 * between calls.
 */
#include "app/shell/browser_size_text.h"

BrowserSizeValue ParseBrowserSize(const wxString& text, int maximum) {
  BrowserSizeValue result;
  long long number = 0;
  bool over = false;
  bool digits = false;
  bool negative = false;
  for (wxUniChar c : text) {
    // Only a minus before the first digit counts: "12-5" reads 125.
    if (c == '-' && !digits) negative = true;
    if (c < '0' || c > '9') continue;
    digits = true;
    if (over) continue;
    number = number * 10 + (c.GetValue() - '0');
    // Once past the maximum the number only grows: stop before it can wrap.
    if (number > maximum) over = true;
  }
  // Tested before over, so "-5000" reads 0 and not the maximum; "-0" is in range and is not marked
  // clamped.
  if (negative && number > 0) {
    result.value = 0;
    result.clamped = true;
  } else if (over) {
    result.value = maximum;
    result.clamped = true;
  } else {
    result.value = static_cast<int>(number);
  }
  return result;
}

BrowserSizePreset SplitBrowserSizePreset(const wxString& text) {
  BrowserSizePreset preset;
  const int x = text.Find('x');
  if (x == wxNOT_FOUND) {
    preset.height = text;
  } else {
    preset.width = text.Left(static_cast<size_t>(x));
    preset.height = text.Mid(static_cast<size_t>(x) + 1);
  }
  preset.width.Trim(true).Trim(false);
  preset.height.Trim(true).Trim(false);
  return preset;
}
