/*
 * Shows a text as a link and opens it on a left-button release, provided the text passes the
 * address check. Clicks and direct calls both go through OpenLink, which uses one launcher shared
 * by all links, or the default browser when none is set.
 */
#include "app/controls/static_link.h"

#include <wx/utils.h>

#include "app/controls/gdi_helpers.h"

namespace {

// Built on first use, so it is ready whenever the first caller comes.
CStaticLink::BrowserLauncher& Launcher() {
  static CStaticLink::BrowserLauncher launcher;
  return launcher;
}

}  // namespace

CStaticLink::CStaticLink(wxWindow* parent, wxWindowID id, const wxString& text, long style)
    : wxGenericStaticText(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, style) {
  // The text as it stands: an "&" of an address is no mnemonic.
  SetLabelText(text);
  ApplyLinkLook();
  SetCursor(wxCursor(wxCURSOR_HAND));
  Bind(wxEVT_LEFT_UP, &CStaticLink::OnLeftUp, this);
}

void CStaticLink::SetLinkColor(std::uint32_t colorref) {
  linkColor_ = colorref;
  ApplyLinkLook();
}

void CStaticLink::ApplyLinkLook() {
  // The underlined font is made once; later colour changes leave it alone.
  if (!linkFontMade_) {
    wxFont font = GetFont();
    font.SetUnderlined(true);
    SetFont(font);
    linkFontMade_ = true;
  }
  SetForegroundColour(ColorRefToColour(linkColor_));
  // The link draws on its parent's background.
  SetBackgroundColour(GetParent()->GetBackgroundColour());
  Refresh();
}

bool CStaticLink::IsWebAddress(const wxString& text) {
  wxString rest;
  if (!text.Lower().StartsWith("http://") && !text.Lower().StartsWith("https://")) return false;
  rest = text.AfterFirst(':').Mid(2);
  if (rest.empty() || rest[0] == '/' || rest[0] == '?' || rest[0] == '#') return false;
  for (wxUniChar c : text) {
    if (c.GetValue() <= 0x20 || c.GetValue() == 0x7F || (c.GetValue() >= 0x80 && c.GetValue() <= 0x9F) ||
        c.GetValue() == 0x2028 || c.GetValue() == 0x2029 || c.GetValue() == 0xA0) {
      return false;
    }
  }
  return true;
}

void CStaticLink::SetBrowserLauncher(BrowserLauncher launcher) {
  Launcher() = std::move(launcher);
}

bool CStaticLink::OpenLink() {
  const wxString text = GetLabelText();
  if (!IsWebAddress(text)) return false;
  return Launcher() ? Launcher()(text) : wxLaunchDefaultBrowser(text);
}

void CStaticLink::OnLeftUp(wxMouseEvent& event) {
  event.Skip();
  // A release outside the client area, as after dragging off the link, opens nothing.
  if (wxRect(GetClientSize()).Contains(event.GetPosition())) OpenLink();
}
