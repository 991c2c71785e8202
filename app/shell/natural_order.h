#pragma once

// The natural order of names, as people sort numbered things:
// "Engine 9" before "Engine 10", letters without regard to case.
//
//   std::stable_sort(names.begin(), names.end(),
//                    [](const wxString& a, const wxString& b) { return CompareNaturalOrder(a, b) < 0; });
//
// Names are compared character by character; a run of ASCII digits in both
// names at the same place is compared by its numeric value (leading zeros
// do not count, so "7" and "007" are equal; runs of any length are
// compared exactly), every other character by its Unicode case folding
// (ICU's default folding, the same whatever the process's locale). Digits
// sort before letters; a name that is the start of another sorts first.
// Names that differ only in case, or only in leading zeros, are equal.
//
// Pure; any thread.

#include <wx/string.h>

// Below 0 when a comes first, above 0 when b does, 0 when they are equal.
int CompareNaturalOrder(const wxString& a, const wxString& b);
