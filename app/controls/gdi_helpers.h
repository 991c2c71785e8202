#pragma once

// Small conversions between the program's drawing values and wx: COLORREF
// colours, MulDiv arithmetic, font faces and point fonts.
//
//   wxColour link = ColorRefToColour(0x00C00000);        // red 0, green 0, blue 192
//   int width = MulDiv(700, dpi, 96);                    // rounded to the nearest
//   wxFont code = MakePointFont(90, "Courier New");      // 9 points, the desktop's monospace face
//
// All functions are pure apart from reading the desktop's fonts, and run on
// the user-interface thread (fonts) or any thread (the arithmetic).

#include <wx/colour.h>
#include <wx/font.h>
#include <wx/string.h>

#include <cstdint>

// A COLORREF (0x00BBGGRR) as a wx colour; the top byte is ignored.
wxColour ColorRefToColour(std::uint32_t colorref);
// The COLORREF of a colour.
std::uint32_t ColourToColorRef(const wxColour& colour);

// number * numerator / denominator computed without overflow and rounded to
// the nearest integer, halves away from zero; -1 when the denominator is 0
// or the result does not fit an int.
int MulDiv(int number, int numerator, int denominator);

// The face that stands for a Windows face name: "Tahoma", "Arial" and
// "MS Shell Dlg" become the desktop's sans face (that of wx's default GUI
// font), "Courier New" the desktop's monospace face; other names stay.
wxString DesktopFaceName(const wxString& face);

// A font of pointTenths tenths of a point in the face (through
// DesktopFaceName); an empty face is the default GUI font's face.
wxFont MakePointFont(int pointTenths, const wxString& face);
