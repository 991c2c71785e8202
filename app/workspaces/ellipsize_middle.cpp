/*
 * Keeps equally long ends of a text that is too long; below a max of 6 only the dots remain.
 */
#include "app/workspaces/ellipsize_middle.h"

#include <algorithm>

wxString EllipsizeMiddle(const wxString& text, int max) {
  // A negative max must not reach the cast, where it would become a huge limit.
  if (max >= 0 && text.length() <= static_cast<size_t>(max)) return text;
  const size_t keep = static_cast<size_t>(std::max(0, max / 2 - 2));
  return text.Left(keep) + "..." + text.Right(keep);
}
