/*
 * Copies the box numbers that the browser views hold and paints one diagram for each engine.
 * RefreshLayout fills m_entries, sets the scroll size from their count and asks for a repaint;
 * OnPaint then draws into a bitmap and copies it to the window at the scroll origin. The side of a
 * diagram, the direction of the row and the scroll size come from the client size, so a resize
 * works them out again. A change of m_entries has to be followed by UpdateScrollSizes before the
 * repaint.
 */
#include "app/webtools/web_tool_html_layout_view.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>

#include <algorithm>
#include <utility>

#include "app/controls/gui_helpers.h"
#include "app/webtools/web_tool_controller.h"
#include "app/workspaces/browser_view_list.h"
#include "engine/plugin_listener.h"

wxIMPLEMENT_DYNAMIC_CLASS(CQVWebToolHtmlLayoutView, CExView);

namespace {

const wxColour kLine(100, 100, 100);
const wxColour kMargin(237, 255, 100);
const wxColour kBorder(102, 102, 102);
const wxColour kPadding(106, 90, 205);
const wxColour kContent(135, 206, 235);
const wxColour kHighlight(255, 50, 50);

// Draw and FindDifferences index by the order set here: 0-11 are the edges, 12 and 13 the content
// size, 14 and 15 the offsets. The position table in Draw has to follow a change of it.
CQVBrowserLayoutEntry EntryOf(const wxString& name, const qvengine::box_model& box) {
  CQVBrowserLayoutEntry entry;
  entry.browserName = name;
  entry.values = {box.margin.top,    box.margin.bottom,  box.margin.left,  box.margin.right,
                  box.border.top,    box.border.bottom,  box.border.left,  box.border.right,
                  box.padding.top,   box.padding.bottom, box.padding.left, box.padding.right,
                  box.content_width, box.content_height, box.offset_left,  box.offset_top};
  return entry;
}

// A rectangle given by its edges, the right and bottom edges outside.
void Box(wxDC& dc, int left, int top, int right, int bottom, const wxColour& fill) {
  dc.SetBrush(wxBrush(fill));
  dc.DrawRectangle(left, top, right - left, bottom - top);
}

// A number's text centred on x with its top at y, on red when highlighted.
void Number(wxDC& dc, const wxString& text, int x, int y, bool highlight) {
  const wxSize extent = dc.GetTextExtent(text);
  if (highlight) {
    dc.SetBackgroundMode(wxBRUSHSTYLE_SOLID);
    dc.SetTextBackground(kHighlight);
  }
  dc.DrawText(text, x - extent.x / 2, y);
  // Back to transparent: the names and ring titles of the next diagram go through the same dc and
  // must not get a red background.
  if (highlight) dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
}

}  // namespace

CQVWebToolHtmlLayoutView::CQVWebToolHtmlLayoutView() = default;

bool CQVWebToolHtmlLayoutView::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                      long style, const wxString& name) {
  if (!CExView::Create(parent, id, pos, size, style, name)) return false;
  // Everything is painted by OnPaint: no erasing first.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &CQVWebToolHtmlLayoutView::OnPaint, this);
  Bind(wxEVT_SIZE, &CQVWebToolHtmlLayoutView::OnSize, this);
  return true;
}

// Uses the shorter client side less 20. A client of 400 x 260 gives 240, which is kept; 400 x 200
// gives 180, raised to 220; 400 x 320 gives 300, which is above 280 and becomes 250.
int CQVWebToolHtmlLayoutView::CellSize(const wxSize& client) {
  const int d = std::min(client.x, client.y) - 20;
  if (d < kMinCell) return kMinCell;
  if (d > kLargestFitting) return kMaxCell;
  return d;
}

bool CQVWebToolHtmlLayoutView::SideBySide(const wxSize& client) {
  return client.x >= client.y;
}

// A client of 600 x 260 has a side of 240, so two entries take 490 x 250. Without entries the long
// direction is just the extra 10 pixels.
wxSize CQVWebToolHtmlLayoutView::TotalSize(size_t count, const wxSize& client) {
  const int s = CellSize(client);
  const int n = static_cast<int>(count);
  return SideBySide(client) ? wxSize(n * s + 10, s + 10) : wxSize(s + 10, n * s + 10);
}

// Comparing with the first entry is enough: if no entry differs from it, they are all equal. Width
// and height share flag 12, and the offsets at 14 and 15 are not compared. With no entry or one
// the loop does not run and no flag is set.
CQVWebToolHtmlLayoutView::Differences CQVWebToolHtmlLayoutView::FindDifferences(
    const std::vector<CQVBrowserLayoutEntry>& entries) {
  Differences flags{};
  for (size_t i = 1; i < entries.size(); ++i) {
    const auto& first = entries[0].values;
    const auto& other = entries[i].values;
    for (int k = 0; k < 12; ++k) flags[k] = flags[k] || other[k] != first[k];
    flags[12] = flags[12] || other[12] != first[12] || other[13] != first[13];
  }
  return flags;
}

void CQVWebToolHtmlLayoutView::RefreshLayout(bool erase) {
  m_entries.clear();
  // Without a controller or a list the entries stay empty and the view is painted blank.
  CQVBrowserViewList* list = m_pController != nullptr ? m_pController->GetBrowserViewList() : nullptr;
  if (list != nullptr) {
    std::vector<std::pair<wxString, qvengine::box_model>> records;
    list->CollectLayoutRecords(records);
    for (const auto& [name, box] : records) m_entries.push_back(EntryOf(name, box));
  }
  UpdateScrollSizes();
  // The whole area is painted each time; erasing would only flicker.
  (void)erase;
  Refresh(false);
}

void CQVWebToolHtmlLayoutView::ClearEntries() {
  m_entries.clear();
  UpdateScrollSizes();
  Refresh(false);
}

void CQVWebToolHtmlLayoutView::ScrollToOrigin() {
  ScrollToX(0);
  ScrollToY(0);
}

void CQVWebToolHtmlLayoutView::UpdateScrollSizes() {
  const wxSize total = TotalSize(m_entries.size(), GetClientSize());
  // Set only when it changed, so a resize that leaves the total as it was does not set the same
  // size again.
  if (total != GetDocumentSize()) SetDocumentSize(total);
}

void CQVWebToolHtmlLayoutView::OnSize(wxSizeEvent& event) {
  event.Skip();
  UpdateScrollSizes();
  // The side and the direction may both have changed, so the whole window is painted, not just the
  // uncovered part.
  Refresh(false);
}

void CQVWebToolHtmlLayoutView::Draw(wxDC& dc, const wxSize& client) const {
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  wxFont font;
  CreateMessageFaceFont(font, 80);
  dc.SetFont(font);
  dc.SetPen(wxPen(kLine, 1));
  dc.SetTextForeground(*wxBLACK);
  const int s = CellSize(client);
  const bool across = SideBySide(client);
  const Differences differ = FindDifferences(m_entries);
  // The middle of the margin box, which runs from 30 to s: for s = 240 it is 135. It serves for
  // both directions, as the diagram is square.
  const int c0 = (s + 30) / 2;
  for (size_t i = 0; i < m_entries.size(); ++i) {
    const CQVBrowserLayoutEntry& entry = m_entries[i];
    const int ox = across ? static_cast<int>(i) * s : 0;
    const int oy = across ? 0 : static_cast<int>(i) * s;
    dc.DrawText(entry.browserName, ox + 30, oy + 10);
    // Each box lies 20 pixels inside the one before and is painted over it, so the order from
    // margin to content matters. At the smallest side, 220, the content box still runs from 90 to
    // 160.
    Box(dc, ox + 30, oy + 30, ox + s, oy + s, kMargin);
    dc.DrawText("margin", ox + 32, oy + 32);
    Box(dc, ox + 50, oy + 50, ox + s - 20, oy + s - 20, kBorder);
    dc.DrawText("border", ox + 52, oy + 52);
    Box(dc, ox + 70, oy + 70, ox + s - 40, oy + s - 40, kPadding);
    dc.DrawText("padding", ox + 72, oy + 72);
    Box(dc, ox + 90, oy + 90, ox + s - 60, oy + s - 60, kContent);
    // In the order of entry.values. Left and right numbers are centred in their 20-pixel band: the
    // left margin runs from 30 to 50, so its number is at 40.
    const struct {
      int x, y;
    } at[12] = {
        {ox + c0, oy + 30}, {ox + c0, oy + s - 20}, {ox + 40, oy + c0}, {ox + s - 10, oy + c0},
        {ox + c0, oy + 50}, {ox + c0, oy + s - 40}, {ox + 60, oy + c0}, {ox + s - 30, oy + c0},
        {ox + c0, oy + 70}, {ox + c0, oy + s - 60}, {ox + 80, oy + c0}, {ox + s - 50, oy + c0},
    };
    for (int k = 0; k < 12; ++k)
      Number(dc, wxString::Format("%d", entry.values[k]), at[k].x, at[k].y, differ[k]);
    Number(dc, wxString::Format("%d x %d", entry.values[12], entry.values[13]), ox + c0, oy + c0, differ[12]);
  }
}

void CQVWebToolHtmlLayoutView::OnPaint(wxPaintEvent&) {
  wxPaintDC target(this);
  const wxSize client = GetClientSize();
  const wxSize total = TotalSize(m_entries.size(), client);
  const wxPoint origin = GetScrollOrigin();
  // Right of and below the diagrams' area: white on the window itself.
  target.SetPen(*wxTRANSPARENT_PEN);
  target.SetBrush(*wxWHITE_BRUSH);
  const int right = origin.x + total.x, bottom = origin.y + total.y;
  // The right strip has the full height, and the bottom strip ends where the right one begins, so
  // they do not overlap.
  if (right < client.x) target.DrawRectangle(right, 0, client.x - right, client.y);
  if (bottom < client.y) target.DrawRectangle(0, bottom, std::min(right, client.x), client.y - bottom);
  // The diagrams through one bitmap of the whole scroll area.
  wxBitmap bitmap(std::max(1, total.x), std::max(1, total.y));
  wxMemoryDC memory(bitmap);
  memory.SetBackground(*wxWHITE_BRUSH);
  memory.Clear();
  // Draw needs the same client size that gave total, or the diagrams would not fit the bitmap.
  Draw(memory, client);
  target.Blit(origin.x, origin.y, total.x, total.y, &memory, 0, 0);
}
