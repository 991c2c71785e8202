#pragma once

// A text that is a link: drawn in the link colour (COLORREF 0x00C00000,
// dark blue, by default) with an underlined font made from the control's
// font on first use, on its parent's background, with the hand cursor; a
// left-button release over it opens its text when the text is a web address.
//
// Only an http or https address is opened, in the desktop's browser,
// handed over as one argument; any other text (empty, a file, a program, a
// script address) does nothing when clicked.
//
//   auto* link = new CStaticLink(about, wxID_ANY, "https://example.org/");
//
// User-interface thread only.

#include <wx/generic/stattextg.h>

#include <cstdint>
#include <functional>

class CStaticLink : public wxGenericStaticText {
 public:
  CStaticLink(wxWindow* parent, wxWindowID id, const wxString& text, long style = 0);

  // The link colour as a COLORREF (0x00BBGGRR).
  void SetLinkColor(std::uint32_t colorref);
  std::uint32_t GetLinkColor() const { return linkColor_; }

  // Opens the text as a click does: whether it was a web address that was
  // handed to the browser launcher.
  bool OpenLink();

  // Whether text is an address CStaticLink opens: "http://" or "https://"
  // (any letter case) followed by a host, with no white space or control
  // characters anywhere.
  static bool IsWebAddress(const wxString& text);

  // How addresses reach the desktop's browser (tests record them): returns
  // whether the browser was started. Null restores wxLaunchDefaultBrowser.
  using BrowserLauncher = std::function<bool(const wxString& address)>;
  static void SetBrowserLauncher(BrowserLauncher launcher);

 private:
  void ApplyLinkLook();
  void OnLeftUp(wxMouseEvent& event);

  std::uint32_t linkColor_ = 0x00C00000;
  bool linkFontMade_ = false;
};
