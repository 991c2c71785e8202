/*
 * Supplies bar colours from stored copies, falling back to the system's, and computes title bar
 * and edit frame colours without touching that state. SetRibbonColours and SetColours replace both
 * copies together, and the getters choose the fallback for each colour separately.
 */
#include "app/controls/chrome_colors.h"

#include <wx/ribbon/art.h>
#include <wx/settings.h>

#include "app/controls/gdi_helpers.h"
#include "app/utl/lazy_singleton.h"

namespace {

utl::LazySingleton<ChromeColors> g_chromeColors("chrome colours");

}  // namespace

ChromeColors& GetChromeColors() {
  return g_chromeColors.Get();
}

wxColour ChromeColors::GetBarFace() const {
  return face_.IsOk() ? face_ : wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
}

wxColour ChromeColors::GetBarText() const {
  return text_.IsOk() ? text_ : wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT);
}

void ChromeColors::SetRibbonColours(const wxRibbonArtProvider* art) {
  if (art == nullptr) {
    // wxNullColour fails IsOk, which is what sends both getters back to the system's colours.
    SetColours(wxNullColour, wxNullColour);
    return;
  }
  SetColours(art->GetColour(wxRIBBON_ART_PAGE_BACKGROUND_COLOUR),
             art->GetColour(wxRIBBON_ART_BUTTON_BAR_LABEL_COLOUR));
}

void ChromeColors::SetColours(const wxColour& face, const wxColour& text) {
  face_ = face;
  text_ = text;
}

void ChromeColors::TitleBarColors(std::uint32_t barFace, std::uint32_t barText, std::uint32_t* text,
                                  std::uint32_t* back) {
  // A part of exactly 200 still counts as dark; a single part of 201 does not.
  const bool dark =
      (barText & 0xFF) <= 200 && ((barText >> 8) & 0xFF) <= 200 && ((barText >> 16) & 0xFF) <= 200;
  *text = dark ? (barText & 0xFFFFFF) : 0x6E6464;
  std::uint32_t result = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    // The mask keeps a carry out of the next part: 0xF0 becomes 0xF5, but 0xFD becomes 0x02.
    const std::uint32_t part = (((barFace >> shift) & 0xFF) + 5) & 0xFF;
    result |= part << shift;
  }
  *back = result;
}

std::uint32_t ChromeColors::EditFrameOf(int look) {
  return look == ID_VIEW_APPLOOK_OFF_2007_BLUE ? 0xF0DDD1 : 0xEAE5E5;
}
