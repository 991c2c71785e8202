#pragma once

// The inspector's Computed tab: the computed style of the inspected element
// in the background document under the media filter, as a read-only list
// of two columns (property name, value), grouped under heading rows (the
// group titles, ascending, on a light background). No row can be selected
// or focused. The header ("Property", "Value") lets the user drag the
// columns' widths; the name column starts as wide as the longest name, the
// value column takes the rest (ComputedColumns), and the pointer over a row
// shows its whole name and value as a tool tip.
//
//   computed->RefreshComputed();    // the inspected element's values now
//
// User-interface thread only.

#include <vector>

#include "app/controls/ex_list_view.h"
#include "app/webtools/computed_columns.h"

class CQVWebToolController;
class wxListEvent;
class wxSizeEvent;
namespace css {
class CssStyleSummary;
}

class CQVWebToolHtmlComputedView : public CExListView {
  wxDECLARE_DYNAMIC_CLASS(CQVWebToolHtmlComputedView);

 public:
  // The heading rows' background, RGB(240, 240, 255).
  static constexpr unsigned char kHeadingRed = 240, kHeadingGreen = 240, kHeadingBlue = 255;

  CQVWebToolHtmlComputedView();

  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0,
              const wxString& name = wxASCII_STR(wxPanelNameStr)) override;

  // The two columns, left aligned, no heading text.
  void InsertColumns();
  // Fills the list for the inspected element; without one (or one the
  // document no longer knows) the list keeps what it shows.
  void RefreshComputed();
  // Fills the list from a style summary.
  void Fill(const css::CssStyleSummary& summary);
  // Every row gone; the heading rows stay known until the next fill.
  void DeleteAllRows();

  CQVWebToolController* m_pController = nullptr;
  // The rows that hold group titles, ascending.
  std::vector<int> m_headingRows;

 private:
  // The columns as ComputedColumns has them for the list's client width
  // (nothing before the list has a width). The list's client width also
  // changes, without a size event, when its scroll bar comes or goes:
  // checked again when the window idles.
  void FitColumns();
  void OnSize(wxSizeEvent& event);
  void OnIdle(wxIdleEvent& event);
  void OnColumnDragged(wxListEvent& event);
  void OnRowsMotion(wxMouseEvent& event);
  // The list's window of rows (not its header).
  wxWindow* RowsWindow() const;

  ComputedColumns columns_;
  wxString toolTip_;
};
