/*
 * Compares two names in one pass over their code points, with an index into each. Where both stand
 * on a digit, whole runs are compared as numbers; otherwise single case-folded characters decide.
 */
#include "app/shell/natural_order.h"

#include <unicode/uchar.h>

#include <string>

namespace {

bool IsDigit(char32_t c) {
  return c >= U'0' && c <= U'9';
}

std::u32string Points(const wxString& text) {
  std::u32string points;
  points.reserve(text.length());
  for (wxString::const_iterator it = text.begin(); it != text.end(); ++it)
    points.push_back(static_cast<char32_t>((*it).GetValue()));
  return points;
}

char32_t Fold(char32_t c) {
  return static_cast<char32_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT));
}

}  // namespace

int CompareNaturalOrder(const wxString& left, const wxString& right) {
  const std::u32string a = Points(left);
  const std::u32string b = Points(right);
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (IsDigit(a[i]) && IsDigit(b[j])) {
      while (i < a.size() && a[i] == U'0') ++i;
      while (j < b.size() && b[j] == U'0') ++j;
      // After the zeros, "Engine 9" against "Engine 10" leaves runs of 1 and 2 digits, so 9 comes
      // first. No number is built, so no run can overflow.
      std::size_t endA = i, endB = j;
      while (endA < a.size() && IsDigit(a[endA])) ++endA;
      while (endB < b.size() && IsDigit(b[endB])) ++endB;
      // Without leading zeros, a longer run is the larger number.
      if (endA - i != endB - j) return endA - i < endB - j ? -1 : 1;
      for (; i < endA; ++i, ++j) {
        if (a[i] != b[j]) return a[i] < b[j] ? -1 : 1;
      }
      // Equal lengths mean that both indexes now stand just past their runs.
      continue;
    }
    const char32_t foldA = Fold(a[i]);
    const char32_t foldB = Fold(b[j]);
    if (foldA != foldB) return foldA < foldB ? -1 : 1;
    ++i;
    ++j;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}
