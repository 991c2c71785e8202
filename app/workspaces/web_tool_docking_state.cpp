#include "app/workspaces/web_tool_docking_state.h"

#include <wx/arrstr.h>
#include <wx/aui/framemanager.h>

#include <map>
#include <vector>

namespace {

// The fields of the text split at every unescaped separator (the docking
// manager escapes a separator inside a name or caption with a backslash).
std::vector<wxString> SplitUnescaped(const wxString& text, wxUniChar separator) {
  std::vector<wxString> parts(1);
  for (size_t i = 0; i < text.length(); ++i) {
    const wxUniChar c = text[i];
    if (c == '\\' && i + 1 < text.length()) {
      parts.back() += c;
      parts.back() += text[++i];
    } else if (c == separator) {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  return parts;
}

bool ParseInt(const wxString& text, long low, long high, long* out = nullptr) {
  long value = 0;
  if (text.empty() || !text.ToLong(&value)) return false;
  if (value < low || value > high) return false;
  if (out != nullptr) *out = value;
  return true;
}

// Where a pane info text puts its pane: its name, and its dock.
struct PanePlace {
  wxString name;
  long state = 0;
  long dir = 0;
  long layer = 0;
  long row = 0;
};

// One pane's info text as the manager writes it: every numeric field
// present, each a number in its range; the name set.
bool IsPaneInfoWellFormed(const wxString& info, PanePlace* place) {
  struct range {
    long low;
    long high;
  };
  constexpr long kSize = 100000;
  static const std::map<wxString, range> kNumbers = {{"state", {0, 0x7FFFFFFF}},  {"dir", {0, 5}},
                                                     {"layer", {0, 1000}},        {"row", {0, 1000}},
                                                     {"pos", {0, 1000}},          {"prop", {0, 100000000}},
                                                     {"bestw", {-1, kSize}},      {"besth", {-1, kSize}},
                                                     {"minw", {-1, kSize}},       {"minh", {-1, kSize}},
                                                     {"maxw", {-1, kSize}},       {"maxh", {-1, kSize}},
                                                     {"floatx", {-kSize, kSize}}, {"floaty", {-kSize, kSize}},
                                                     {"floatw", {-1, kSize}},     {"floath", {-1, kSize}}};
  std::map<wxString, bool> seen;
  for (const wxString& field : SplitUnescaped(info, ';')) {
    const wxString key = field.BeforeFirst('=');
    if (key.length() == field.length()) return false;
    const wxString value = field.AfterFirst('=');
    if (seen[key]) return false;
    seen[key] = true;
    if (key == "name") {
      if (value.empty()) return false;
      place->name = value;
    } else if (key != "caption") {
      const auto found = kNumbers.find(key);
      long number = 0;
      if (found == kNumbers.end() || !ParseInt(value, found->second.low, found->second.high, &number))
        return false;
      if (key == "state") place->state = number;
      if (key == "dir") place->dir = number;
      if (key == "layer") place->layer = number;
      if (key == "row") place->row = number;
    }
  }
  for (const auto& number : kNumbers) {
    if (!seen[number.first]) return false;
  }
  return seen["name"];
}

// dock_size(direction,layer,row)=size, read into its four numbers.
bool ReadDockSize(const wxString& item, long numbers[4]) {
  if (!item.StartsWith("dock_size(")) return false;
  const wxString inside = item.Mid(10).BeforeFirst(')');
  const wxString rest = item.Mid(10 + inside.length());
  if (!rest.StartsWith(")=")) return false;
  const wxArrayString parts = wxSplit(inside, ',', '\0');
  return parts.size() == 3 && ParseInt(parts[0], 0, 5, &numbers[0]) &&
         ParseInt(parts[1], 0, 1000, &numbers[1]) && ParseInt(parts[2], 0, 1000, &numbers[2]) &&
         ParseInt(rest.Mid(2), 0, 100000, &numbers[3]);
}

// The state's floating flag (the manager's first option bit).
constexpr long kFloating = 1;

// The sides by their names in the side entry, in its order.
struct NamedSide {
  const char* name;
  int side;
};
constexpr NamedSide kSides[] = {{"top", wxAUI_DOCK_TOP},
                                {"right", wxAUI_DOCK_RIGHT},
                                {"bottom", wxAUI_DOCK_BOTTOM},
                                {"left", wxAUI_DOCK_LEFT}};

// The side entry read field by field: a field that names no side or gives
// no depth says nothing, the others count.
PaneDocking::SideDepths ReadSideDepths(const wxString& text) {
  PaneDocking::SideDepths depths;
  for (const wxString& field : wxSplit(text, ';', '\0')) {
    long depth = 0;
    if (!ParseInt(field.AfterFirst('='), 1, 100000, &depth)) continue;
    for (const NamedSide& side : kSides) {
      if (field.BeforeFirst('=') == side.name) depths.Keep(side.side, static_cast<int>(depth));
    }
  }
  return depths;
}

}  // namespace

bool WebToolDockingState::IsLayoutWellFormed(const wxString& paneInfo, const wxString& perspective,
                                             const wxString& paneName) {
  PanePlace place;
  if (!IsPaneInfoWellFormed(paneInfo, &place) || place.name != paneName) return false;
  if (!perspective.StartsWith("layout2|") || !perspective.EndsWith("|")) return false;
  std::vector<wxString> items = SplitUnescaped(perspective, '|');
  // The text ends with a separator: the last item is empty.
  items.pop_back();
  bool named = false;
  for (size_t i = 1; i < items.size(); ++i) {
    if (items[i].StartsWith("dock_size(")) {
      long numbers[4];
      if (!ReadDockSize(items[i], numbers)) return false;
      continue;
    }
    PanePlace other;
    if (!IsPaneInfoWellFormed(items[i], &other)) return false;
    named = named || other.name == paneName;
  }
  return named;
}

wxString WebToolDockingState::SideDepthsText(const PaneDocking::SideDepths& depths) {
  wxString text;
  for (const NamedSide& side : kSides) {
    if (depths.At(side.side) <= 0) continue;
    if (!text.empty()) text += ';';
    text += wxString::Format("%s=%d", side.name, depths.At(side.side));
  }
  return text;
}

WebToolDockingState WebToolDockingState::Read(const wxString& paneInfo, const wxString& perspective,
                                              const wxString& depth, const wxString& sideDepths,
                                              const wxString& tab, const wxString& paneName) {
  WebToolDockingState state;
  state.layoutWellFormed = IsLayoutWellFormed(paneInfo, perspective, paneName);
  long number = 0;
  // A depth says nothing without the side it was taken at: only with the
  // layout.
  if (state.layoutWellFormed && ParseInt(depth, 1, 100000, &number)) {
    state.depth = static_cast<int>(number);
  } else if (state.layoutWellFormed) {
    // A profile from before the depth entry: the size of the docked pane's
    // dock in the perspective.
    PanePlace place;
    IsPaneInfoWellFormed(paneInfo, &place);
    if ((place.state & kFloating) == 0) {
      for (const wxString& item : SplitUnescaped(perspective, '|')) {
        long numbers[4];
        if (ReadDockSize(item, numbers) && numbers[0] == place.dir && numbers[1] == place.layer &&
            numbers[2] == place.row && numbers[3] > 0)
          state.depth = static_cast<int>(numbers[3]);
      }
    }
  }
  if (state.layoutWellFormed) {
    state.sideDepths = ReadSideDepths(sideDepths);
    // At the pane's own side, the depth entry's meaning holds.
    PanePlace place;
    IsPaneInfoWellFormed(paneInfo, &place);
    state.sideDepths.Keep(place.dir, state.depth);
  }
  if (ParseInt(tab, 0, kToolTabs - 1, &number)) state.tab = static_cast<int>(number);
  return state;
}
