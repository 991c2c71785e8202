/*
 * Converts colours by moving bytes, scales integers through 64-bit arithmetic and builds fonts
 * from the desktop's default GUI font.
 */
#include "app/controls/gdi_helpers.h"

#include <wx/settings.h>

#include <climits>
#include <cstdlib>

wxColour ColorRefToColour(std::uint32_t colorref) {
  return wxColour(static_cast<unsigned char>(colorref & 0xFF),
                  static_cast<unsigned char>((colorref >> 8) & 0xFF),
                  static_cast<unsigned char>((colorref >> 16) & 0xFF));
}

std::uint32_t ColourToColorRef(const wxColour& colour) {
  // Red lands in the lowest byte: red 255, green 128, blue 0 gives 0x000080FF. Alpha is dropped.
  return static_cast<std::uint32_t>(colour.Red()) | (static_cast<std::uint32_t>(colour.Green()) << 8) |
         (static_cast<std::uint32_t>(colour.Blue()) << 16);
}

int MulDiv(int number, int numerator, int denominator) {
  if (denominator == 0) return -1;
  // Widened before the multiplication, since the product of two ints can exceed an int but fits 64
  // bits.
  const long long product = static_cast<long long>(number) * numerator;
  long long quotient = product / denominator;
  const long long remainder = product % denominator;
  // Round half away from zero: compare twice the remainder with the divisor.
  if (std::llabs(remainder) * 2 >= std::llabs(static_cast<long long>(denominator))) {
    // Division truncates toward zero, so the correction follows the sign of the exact result: -7 *
    // 1 / 2 has quotient -3 and remainder -1, and ends at -4.
    quotient += ((product < 0) != (denominator < 0)) ? -1 : 1;
  }
  if (quotient > INT_MAX || quotient < INT_MIN) return -1;
  return static_cast<int>(quotient);
}

wxString DesktopFaceName(const wxString& face) {
  if (face.CmpNoCase("Tahoma") == 0 || face.CmpNoCase("Arial") == 0 || face.CmpNoCase("MS Shell Dlg") == 0 ||
      face.IsEmpty()) {
    return wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).GetFaceName();
  }
  if (face.CmpNoCase("Courier New") == 0) {
    return wxFont(wxFontInfo(10).Family(wxFONTFAMILY_TELETYPE)).GetFaceName();
  }
  return face;
}

wxFont MakePointFont(int pointTenths, const wxString& face) {
  wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
  font.SetFaceName(DesktopFaceName(face));
  // Dividing by 10.0 keeps the tenths: 85 gives 8.5 points.
  font.SetFractionalPointSize(pointTenths / 10.0);
  return font;
}
