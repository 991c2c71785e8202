#pragma once

// What of a Design workspace is kept between runs: its panes in cell order
// (engines by their names, which outlive the engine list's order, and the
// image pane) and the design picture's file with its offset. The main frame keeps the
// current tab's when the main window closes and gives it back to the first
// tab's Design workspace when that is first shown.
//
//   DesignWorkspaceState state = DesignWorkspaceState::FromLayout(layout, engineName);
//   state.Write(write);                           // profile section "Settings\Design"
//   ...
//   DesignWorkspaceState kept = DesignWorkspaceState::Read(read);
//   for (const CQVDesignPaneEntry& entry : kept.EntriesFor(engineIndex)) turn the pane on;
//
// In the profile (section kSection): "PaneCount" and "Pane0" to "Pane3",
// each "image" or "engine:" and the engine's name; "ImageFile" the
// picture's path (empty without one), "ImageOffsetX" and "ImageOffsetY"
// where the picture was moved to (0 without one; a value that does not
// read as a number reads 0). A pane of an engine that is no longer
// there, a second pane of one engine or a second image pane, a value that
// does not read and anything beyond the fourth cell are left out.
//
// Pure: any one thread.

#include <wx/gdicmn.h>
#include <wx/string.h>

#include <functional>
#include <vector>

#include "app/workspaces/design_layout.h"

struct DesignWorkspaceState {
  static constexpr const char* kSection = "Settings\\Design";

  struct Pane {
    bool image = false;
    // The engine's name (empty for the image pane).
    wxString engine;
    bool operator==(const Pane& other) const { return image == other.image && engine == other.engine; }
  };

  // The panes in cell order.
  std::vector<Pane> panes;
  // The design picture's file; empty without one.
  wxString imageFile;
  // The picture's offset in its pane, kept with the picture.
  wxPoint imageOffset;
  // Whether anything was kept at all (a first start has nothing).
  bool kept = false;

  // The state of a layout record; engineName names an engine index (empty
  // for an index without a name, whose pane is left out).
  static DesignWorkspaceState FromLayout(const CQVDesignLayout& layout,
                                         const std::function<wxString(int engineIndex)>& engineName);
  // The panes to turn on, in order; engineIndex finds an engine by name (-1
  // when there is none).
  std::vector<CQVDesignPaneEntry> EntriesFor(
      const std::function<int(const wxString& name)>& engineIndex) const;

  // read gives false for a value the profile does not hold.
  using Reader = std::function<bool(const wxString& section, const wxString& entry, wxString& value)>;
  using Writer = std::function<void(const wxString& section, const wxString& entry, const wxString& value)>;
  static DesignWorkspaceState Read(const Reader& read);
  void Write(const Writer& write) const;
};
