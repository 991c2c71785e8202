#pragma once

// The widths of the Computed tab's two columns and what a row's tool tip
// says. The name column is as wide as the longest name it holds (with the
// list's margins) and the value column takes the rest of the row, never
// narrower than kMinValue; a column the user has dragged to a width keeps
// it through new sizes and fills. A text cut by its column shows whole in
// the row's tool tip.
//
//   ComputedColumns columns;
//   columns.SetLongestName(widest);                  // after a fill
//   const auto [name, value] = columns.Widths(list->GetClientSize().x);
//   columns.UserSized(0, list->GetColumnWidth(0));    // the user dragged it
//
// Pure; any thread.

#include <wx/string.h>

#include <utility>

class ComputedColumns {
 public:
  // What the list draws around a cell's text.
  static constexpr int kMargin = 16;
  static constexpr int kMinValue = 60;

  // The widest name's text width.
  void SetLongestName(int width) { longestName_ = width; }
  // A column the user dragged to width.
  void UserSized(int column, int width);

  // The name and value columns' widths for a client width.
  std::pair<int, int> Widths(int clientWidth) const;

  // The tool tip of a row: "name: value" for a property, the title for a
  // heading.
  static wxString RowToolTip(const wxString& name, const wxString& value, bool heading);

 private:
  int longestName_ = 0;
  int userName_ = -1;
  int userValue_ = -1;
};
