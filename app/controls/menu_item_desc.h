#pragma once

// One entry of a menu description: a command, a separator (empty text) or a
// popup (children not empty, the text its caption). A checkable entry is a
// command that its menu's owner may check before showing it (wx checks only
// items made checkable).

#include <wx/string.h>

#include <vector>

struct MENUITEMDESC {
  unsigned int id = 0;
  wxString text;
  std::vector<MENUITEMDESC> children;
  bool checkable = false;
};

// The name under which the views' side knows the same entry.
using PopupMenuItem = MENUITEMDESC;
