/*
 * Carries a workspace's panes and picture between the live layout record and named text values. On
 * the way out, FromLayout turns engine indexes into names and Write stores them; on the way back,
 * Read parses the values and EntriesFor looks the names up again. Each stage drops what it can't
 * use and closes the gap, so a pane may come back in a lower cell than it had. Storage and engine
 * lookup are passed in as functions.
 */
#include "app/workspaces/design_workspace_state.h"

#include <algorithm>
#include <climits>

namespace {

const char kImage[] = "image";
const char kEnginePrefix[] = "engine:";

wxString PaneEntryName(int cell) {
  return wxString::Format("Pane%d", cell);
}

// Whether a pane of the same kind (and engine) is in the list already.
bool Listed(const std::vector<DesignWorkspaceState::Pane>& panes, const DesignWorkspaceState::Pane& pane) {
  return std::find(panes.begin(), panes.end(), pane) != panes.end();
}

// An offset's entry; 0 when it is missing or no number of the int range.
int ReadOffset(const DesignWorkspaceState::Reader& read, const char* entry) {
  wxString text;
  long value = 0;
  if (!read(DesignWorkspaceState::kSection, entry, text) || !text.ToLong(&value) || value < INT_MIN ||
      value > INT_MAX)
    return 0;
  return static_cast<int>(value);
}

}  // namespace

DesignWorkspaceState DesignWorkspaceState::FromLayout(
    const CQVDesignLayout& layout, const std::function<wxString(int engineIndex)>& engineName) {
  DesignWorkspaceState state;
  state.kept = true;
  for (const CQVDesignPaneEntry& entry : layout.panes) {
    Pane pane;
    if (entry.kind == CQVDesignPaneEntry::kImage) {
      pane.image = true;
    } else {
      pane.engine = engineName(entry.engine);
      if (pane.engine.empty()) continue;
    }
    // The limit is tested per pane, after unnamed and repeated ones have dropped out, so those
    // don't use up one of the four places.
    if (!Listed(state.panes, pane) &&
        state.panes.size() < static_cast<std::size_t>(CQVDesignLayout::kCellCount))
      state.panes.push_back(pane);
  }
  // Path and offset are kept only with a loaded picture; otherwise both stay at their defaults.
  if (layout.image.IsOk()) {
    state.imageFile = layout.filePath;
    state.imageOffset = layout.imageOffset;
  }
  return state;
}

std::vector<CQVDesignPaneEntry> DesignWorkspaceState::EntriesFor(
    const std::function<int(const wxString& name)>& engineIndex) const {
  std::vector<CQVDesignPaneEntry> entries;
  for (const Pane& pane : panes) {
    CQVDesignPaneEntry entry;
    if (pane.image) {
      entry = {CQVDesignPaneEntry::kImage, 0};
    } else {
      const int index = engineIndex(pane.engine);
      // Later panes move up: if the second of three engines is gone, the third lands in cell 1.
      if (index < 0) continue;
      entry = {CQVDesignPaneEntry::kEngine, index};
    }
    // Checked again after the lookup, since two different names may give the same index.
    if (std::find(entries.begin(), entries.end(), entry) != entries.end()) continue;
    if (entries.size() >= static_cast<std::size_t>(CQVDesignLayout::kCellCount)) break;
    entries.push_back(entry);
  }
  return entries;
}

DesignWorkspaceState DesignWorkspaceState::Read(const Reader& read) {
  DesignWorkspaceState state;
  wxString countText;
  long count = 0;
  // Without a readable count, kept stays false; a count of 0 gives kept as true with no panes.
  if (!read(kSection, "PaneCount", countText) || !countText.ToLong(&count)) return state;
  state.kept = true;
  // Bounds the loop whatever the text held: -3 becomes 0 and 9 becomes 4, so the list needs no
  // size check below.
  count = std::clamp(count, 0L, static_cast<long>(CQVDesignLayout::kCellCount));
  for (int cell = 0; cell < count; ++cell) {
    wxString value;
    if (!read(kSection, PaneEntryName(cell), value)) continue;
    Pane pane;
    wxString name;
    if (value == kImage) {
      // StartsWith puts the rest of the text into name, so "engine:" alone has an empty name and
      // is skipped.
      pane.image = true;
    } else if (value.StartsWith(kEnginePrefix, &name) && !name.empty()) {
      pane.engine = name;
    } else {
      continue;
    }
    if (!Listed(state.panes, pane)) state.panes.push_back(pane);
  }
  wxString file;
  if (read(kSection, "ImageFile", file)) state.imageFile = file;
  state.imageOffset = wxPoint(ReadOffset(read, "ImageOffsetX"), ReadOffset(read, "ImageOffsetY"));
  return state;
}

void DesignWorkspaceState::Write(const Writer& write) const {
  const std::size_t count = std::min(panes.size(), static_cast<std::size_t>(CQVDesignLayout::kCellCount));
  write(kSection, "PaneCount", wxString::Format("%d", static_cast<int>(count)));
  // All four entries are written, the unused ones as empty text, so that panes of an earlier,
  // longer list don't linger.
  for (std::size_t cell = 0; cell < static_cast<std::size_t>(CQVDesignLayout::kCellCount); ++cell) {
    wxString value;
    if (cell < count) value = panes[cell].image ? wxString(kImage) : kEnginePrefix + panes[cell].engine;
    write(kSection, PaneEntryName(static_cast<int>(cell)), value);
  }
  write(kSection, "ImageFile", imageFile);
  write(kSection, "ImageOffsetX", wxString::Format("%d", imageOffset.x));
  write(kSection, "ImageOffsetY", wxString::Format("%d", imageOffset.y));
}
