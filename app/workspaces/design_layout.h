#pragma once

// The layout record of one Design workspace: which pane sits in which of
// its four cells, the content offset of every engine pane, and the design
// image with its offset and file. The Design workspace view owns it (made
// and destroyed with the view); its engine frames, engine views and image
// view keep a pointer to it, so that what a pane shows survives the pane
// being made anew in another cell.
//
//   CQVDesignLayout layout;
//   layout.panes.push_back({CQVDesignPaneEntry::kEngine, 2});    // cell 0
//   layout.offsets[2] = wxPoint(10, 5);                           // engine 2's content
//   const int cell = layout.FindPane({CQVDesignPaneEntry::kImage, 0});   // -1: none
//
// User-interface thread only.

#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/string.h>

#include <map>
#include <vector>

// One pane of the grid: an engine pane (with its engine index) or the
// image pane (engine 0).
struct CQVDesignPaneEntry {
  static constexpr int kEngine = 0;
  static constexpr int kImage = 1;

  int kind = kEngine;
  int engine = 0;

  bool operator==(const CQVDesignPaneEntry& other) const {
    return kind == other.kind && engine == other.engine;
  }
  bool operator!=(const CQVDesignPaneEntry& other) const { return !(*this == other); }
};

class CQVDesignLayout {
 public:
  // The grid has four cells: 0 and 1 in the top row, 2 and 3 below.
  static constexpr int kCellCount = 4;

  // The panes in cell order: entry i is shown in cell i.
  std::vector<CQVDesignPaneEntry> panes;
  // The content offset of each engine's pane, by engine index; an entry
  // goes when its engine is turned off and moves with a pane that switches
  // engines.
  std::map<int, wxPoint> offsets;

  // The design image, owned by the image pane: 1 once an image view has
  // stored its offset here, 0 at creation and after the pane is turned off.
  int savedView = 0;
  // The content offset of the image.
  wxPoint imageOffset;
  // The picture (not ok when none is loaded) and the file it came from
  // (empty when none).
  wxImage image;
  wxString filePath;

  // The cell of the first pane equal to entry; -1 when there is none.
  int FindPane(const CQVDesignPaneEntry& entry) const;
  // The pane of a cell; null for a cell without pane.
  const CQVDesignPaneEntry* PaneAt(int cell) const;
  // Erases the first pane equal to entry, keeping the order of the rest.
  // Answers its former cell, the first cell whose content changes; the
  // pane count (nothing erased) when there is none.
  int RemovePane(const CQVDesignPaneEntry& entry);
  // The image pane's state back to its start: flag 0, offset (0, 0), no
  // image, no file.
  void ResetImage();
  // The number of panes, or of engine panes only.
  int CountPanes(bool enginesOnly) const;
};
