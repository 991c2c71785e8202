/*
 * Chooses each column's width: the dragged one if there is one, else one worked out from the
 * longest name and the client width.
 */
#include "app/webtools/computed_columns.h"

#include <algorithm>

void ComputedColumns::UserSized(int column, int width) {
  if (column == 0) userName_ = std::max(0, width);
  if (column == 1) userValue_ = std::max(0, width);
}

std::pair<int, int> ComputedColumns::Widths(int clientWidth) const {
  const int name = userName_ >= 0 ? userName_ : longestName_ + kMargin;
  // With longestName_ 100 and a client width of 150, name is 116 and the 34 left over is raised to
  // 60.
  const int value = userValue_ >= 0 ? userValue_ : std::max(clientWidth - name, kMinValue);
  return {name, value};
}

wxString ComputedColumns::RowToolTip(const wxString& name, const wxString& value, bool heading) {
  return heading ? name : name + ": " + value;
}
