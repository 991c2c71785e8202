#pragma once

// The inspector's Layout tab: the inspected element's box model in every
// engine of the Design workspace that has answered the layout request, one
// diagram per engine (margin, border, padding and content as nested
// rectangles with the size of every edge and the content size), side by
// side in a wide tab and one below the other in a tall one. A number that
// is not the same in all engines is drawn on red in every diagram.
//
//   layout->RefreshLayout(false);   // an engine answered: collect the records again
//
// The records are the browser views' own (each answer is kept by its view);
// the view copies them under the browser view list's lock. It paints its
// whole area through one bitmap and never erases separately. An engine that
// never answers has no diagram.
//
// User-interface thread only.

#include <wx/string.h>

#include <array>
#include <vector>

#include "app/controls/ex_view.h"

class CQVWebToolController;
class wxDC;
class wxPaintEvent;
class wxSizeEvent;

// One engine's answer: its name and the 16 numbers of its box model
// (margin, border, padding: top, bottom, left, right; content width and
// height; two numbers not shown).
struct CQVBrowserLayoutEntry {
  wxString browserName;
  std::array<int, 16> values{};
};

class CQVWebToolHtmlLayoutView : public CExView {
  wxDECLARE_DYNAMIC_CLASS(CQVWebToolHtmlLayoutView);

 public:
  // The smallest and the largest side of one diagram, and the largest
  // client extent that still gives the diagram its own size.
  static constexpr int kMinCell = 220;
  static constexpr int kMaxCell = 250;
  static constexpr int kLargestFitting = 280;
  // Highlight flags: one per edge value (0-11), one for the content size.
  using Differences = std::array<bool, 13>;

  CQVWebToolHtmlLayoutView();

  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0,
              const wxString& name = wxASCII_STR(wxPanelNameStr)) override;

  // Collects every answer again and repaints. erase is the callers' wish
  // to start from a blank area, which every paint does anyway.
  void RefreshLayout(bool erase);
  // No diagram any more (navigation).
  void ClearEntries();
  // Both scroll positions back to 0.
  void ScrollToOrigin();

  // The side of a diagram for a client size.
  static int CellSize(const wxSize& client);
  // Whether diagrams stand side by side (the client is not higher than wide).
  static bool SideBySide(const wxSize& client);
  // The scroll size of count diagrams.
  static wxSize TotalSize(size_t count, const wxSize& client);
  // Which numbers differ between the entries (none with one entry).
  static Differences FindDifferences(const std::vector<CQVBrowserLayoutEntry>& entries);

  // Draws the diagrams into dc over (0, 0)-(total size).
  void Draw(wxDC& dc, const wxSize& client) const;

  std::vector<CQVBrowserLayoutEntry> m_entries;
  CQVWebToolController* m_pController = nullptr;

 private:
  void OnPaint(wxPaintEvent& event);
  void OnSize(wxSizeEvent& event);
  void UpdateScrollSizes();
};
