/*
 * Measures and paints a status-bar field made of a picture and lines of text, and turns a click on
 * it into a menu command. The setters store a value and ask for a repaint, and those that can
 * change the needed room also drop the cached best size. DoGetBestSize and OnPaint use the same
 * margin, gap and picture room, so a change to one must be matched in the other.
 */
#include "app/controls/ex_ribbon_status_bar_pane.h"

#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/tokenzr.h>

#include <algorithm>

namespace {

constexpr int kMargin = 3;
constexpr int kImageGap = 4;

// The room the pane keeps for its picture, whichever is shown: the size of
// the largest picture that loaded. A picture that did not load (its file
// missing or unreadable) is no picture: it is neither drawn nor measured.
wxSize ImageRoom(const std::vector<wxBitmap>& images) {
  wxSize room(0, 0);
  for (const wxBitmap& image : images) {
    if (!image.IsOk()) continue;
    room.x = std::max(room.x, image.GetWidth());
    room.y = std::max(room.y, image.GetHeight());
  }
  return room;
}

}  // namespace

CExMFCRibbonStatusBarPane::CExMFCRibbonStatusBarPane(wxWindow* parent, int commandId, const wxString& text)
    : wxControl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE),
      commandId_(commandId),
      text_(text) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &CExMFCRibbonStatusBarPane::OnPaint, this);
  Bind(wxEVT_LEFT_DOWN, &CExMFCRibbonStatusBarPane::OnMouse, this);
  Bind(wxEVT_LEFT_DCLICK, &CExMFCRibbonStatusBarPane::OnMouse, this);
  Bind(wxEVT_LEFT_UP, &CExMFCRibbonStatusBarPane::OnMouse, this);
}

void CExMFCRibbonStatusBarPane::SetShown(bool shown) {
  shown_ = shown;
  Refresh();
}

// Dropping the cached best size does not resize the pane; the new size counts when the pane is
// next laid out.
void CExMFCRibbonStatusBarPane::SetImages(std::vector<wxBitmap> images) {
  images_ = std::move(images);
  InvalidateBestSize();
  Refresh();
}

// The index is not checked here: OnPaint draws no picture for -1 or an index past the end. The
// best size stays valid because it allows for the largest picture, not the current one.
void CExMFCRibbonStatusBarPane::SetImageIndex(int index) {
  imageIndex_ = index;
  Refresh();
}

void CExMFCRibbonStatusBarPane::SetText(const wxString& text) {
  text_ = text;
  InvalidateBestSize();
  Refresh();
}

wxSize CExMFCRibbonStatusBarPane::DoGetBestSize() const {
  wxClientDC dc(const_cast<CExMFCRibbonStatusBarPane*>(this));
  dc.SetFont(GetFont());
  int width = 0, lines = 0;
  // Empty lines are kept, so "a\n\nb" counts as three lines. An empty text gives none, and is
  // measured as one line high.
  wxStringTokenizer tokens(text_, "\n", wxTOKEN_RET_EMPTY_ALL);
  while (tokens.HasMoreTokens()) {
    width = std::max(width, dc.GetTextExtent(tokens.GetNextToken()).GetWidth());
    ++lines;
  }
  const wxSize room = ImageRoom(images_);
  const int textHeight = std::max(lines, 1) * dc.GetCharHeight();
  // With a 16-pixel picture and text 40 wide the width is 3 + 16 + 4 + 40 + 3 = 66. The gap counts
  // only when there are both picture and text, so the picture alone takes 22.
  return wxSize(kMargin + room.x + (room.x > 0 && width > 0 ? kImageGap : 0) + width + kMargin,
                std::max(textHeight, room.y) + 2);
}

void CExMFCRibbonStatusBarPane::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  if (!shown_) return;
  const wxSize size = GetClientSize();
  int x = kMargin;
  // Both ends of the range are tested before the list is read, as the index may have been set
  // before the images or outlive a longer list.
  if (imageIndex_ >= 0 && imageIndex_ < static_cast<int>(images_.size()) && images_[imageIndex_].IsOk()) {
    const wxBitmap& image = images_[imageIndex_];
    dc.DrawBitmap(image, x, (size.GetHeight() - image.GetHeight()) / 2, true);
    x += image.GetWidth() + kImageGap;
  } else if (const int room = ImageRoom(images_).x; room > 0) {
    // No picture to show: the text keeps its place beside the pictures' room.
    x += room + kImageGap;
  }
  dc.SetFont(GetFont());
  dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  // A pane narrower than the text's start would give a negative width, so it is held at 0.
  dc.DrawLabel(text_, wxRect(x, 0, std::max(0, size.GetWidth() - x), size.GetHeight()),
               wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL);
}

// A double click counts as a press, so two quick clicks send two commands. The flag is cleared
// before the command goes out, and a pane with command 0 sends nothing.
void CExMFCRibbonStatusBarPane::OnMouse(wxMouseEvent& event) {
  const wxEventType type = event.GetEventType();
  if (type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK) {
    pressed_ = true;
    return;
  }
  const bool click = pressed_ && wxRect(GetClientSize()).Contains(event.GetPosition());
  pressed_ = false;
  if (!click || commandId_ == 0) return;
  wxCommandEvent command(wxEVT_MENU, commandId_);
  command.SetEventObject(this);
  ProcessWindowEvent(command);
}
