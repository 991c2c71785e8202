/*
 * Looks up, removes and counts entries of the pane list, where an entry's index is its cell
 * number. RemovePane finds its entry through FindPane, and the erase moves each later pane one
 * cell down. ResetImage touches the image fields only, so panes and engine offsets stay.
 */
#include "app/workspaces/design_layout.h"

#include <algorithm>

int CQVDesignLayout::FindPane(const CQVDesignPaneEntry& entry) const {
  const auto found = std::find(panes.begin(), panes.end(), entry);
  return found == panes.end() ? -1 : static_cast<int>(found - panes.begin());
}

const CQVDesignPaneEntry* CQVDesignLayout::PaneAt(int cell) const {
  if (cell < 0 || cell >= static_cast<int>(panes.size())) return nullptr;
  return &panes[static_cast<std::size_t>(cell)];
}

int CQVDesignLayout::RemovePane(const CQVDesignPaneEntry& entry) {
  const int cell = FindPane(entry);
  // The count lies one past the last index, so a loop from the answer to the list's end does
  // nothing.
  if (cell < 0) return static_cast<int>(panes.size());
  panes.erase(panes.begin() + cell);
  return cell;
}

void CQVDesignLayout::ResetImage() {
  savedView = 0;
  imageOffset = wxPoint(0, 0);
  image.Destroy();
  filePath.clear();
}

int CQVDesignLayout::CountPanes(bool enginesOnly) const {
  if (!enginesOnly) return static_cast<int>(panes.size());
  return static_cast<int>(std::count_if(panes.begin(), panes.end(), [](const CQVDesignPaneEntry& entry) {
    return entry.kind == CQVDesignPaneEntry::kEngine;
  }));
}
