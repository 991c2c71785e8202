#pragma once

// The colours the shell's chrome paints with: title bars, tool bars, tool-bar
// edits and labels, the tool windows' status bars. They follow the current
// look: the bar face and bar text are the main window's ribbon colours once
// it has given them (SetRibbonColours), else the system's button face and
// button text.
//
//   ChromeColors& chrome = GetChromeColors();
//   dc.SetBrush(wxBrush(chrome.GetBarFace()));
//   std::uint32_t frame = chrome.GetEditFrame();          // 0xEAE5E5 in this look
//
// The object keeps copies of the colours, never a pointer to the art that
// gave them. User-interface thread only (the getter itself may be called
// from any thread).

#include <wx/colour.h>

#include <cstdint>

class wxRibbonArtProvider;

// The looks that decide the edit-frame colour.
constexpr int ID_VIEW_APPLOOK_OFF_2007_BLUE = 215;
constexpr int ID_VIEW_APPLOOK_DEFAULT = 219;

class ChromeColors {
 public:
  wxColour GetBarFace() const;
  wxColour GetBarText() const;
  // 0x00BBGGRR.
  std::uint32_t GetEditFrame() const { return EditFrameOf(look_); }

  // The ribbon's page background as the bar face and its button labels'
  // colour as the bar text; null goes back to the system's colours.
  void SetRibbonColours(const wxRibbonArtProvider* art);
  void SetColours(const wxColour& face, const wxColour& text);
  void SetLook(int look) { look_ = look; }
  int GetLook() const { return look_; }

  // The title bars' colours from the bar's: text as it is when none of its
  // red, green and blue exceeds 200, else 0x6E6464; back the face with 5
  // added to each part, each wrapping at 256. All 0x00BBGGRR.
  static void TitleBarColors(std::uint32_t barFace, std::uint32_t barText, std::uint32_t* text,
                             std::uint32_t* back);
  // 0xF0DDD1 in the blue look, 0xEAE5E5 in any other.
  static std::uint32_t EditFrameOf(int look);

 private:
  wxColour face_;
  wxColour text_;
  int look_ = ID_VIEW_APPLOOK_DEFAULT;
};

// The one object, made on first use and freed with the program's teardown.
ChromeColors& GetChromeColors();
