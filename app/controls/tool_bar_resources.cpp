#include "app/controls/tool_bar_resources.h"

#include <map>

namespace {

// The commands of the project manager's bar.
constexpr int ID_BAR_ADD_PROJECT = 32924;
constexpr int ID_BAR_REMOVE_PROJECT = 32925;
constexpr int ID_BAR_EDIT_PROJECT = 32927;
// The commands of a compare pane's bar; the address box takes the slot of
// its own id.
const std::vector<int> kCompareBar{32901, 32902, 32903, 32904, 32966, 32905, 0, 57601, 32909};

// The design panes' bars: the "Select browser" box (the image bar: Open and
// a separator), the moves, the X and Y labels and edits, restore origin and
// 2D scrolling.
const std::vector<int> kDesignBrowserBar{32962, 32946, 32947, 32948, 32949, 0,    32960,
                                         32958, 32961, 32959, 32950, 0,     32956};
const std::vector<int> kDesignImageBar{57601, 0,     32946, 32947, 32948, 32949, 0,
                                       32960, 32958, 32961, 32959, 32950, 0,     32956};

// The source editor's bar.
const std::vector<int> kEditorBar{57600, 57601, 57603, 32912, 0, 57643, 57644, 0, 57636, 32918};

// The web tool validator's bar: Start, Re-start, Save As.
const std::vector<int> kWebToolValidatorBar{32919, 32920, 0, 57604};

// The web tool console's bar: label, target box, Run javascript, Clear
// console.
const std::vector<int> kWebToolConsoleBar{32960, 32962, 32921, 32922};

// The HTML inspector's bar: Inspect Elements, a separator, the "Target:"
// label, the target box, Find.
const std::vector<int> kWebToolHtmlBar{32923, 0, 32960, 32965, 57636};

// The Style tab's bar: the label, the media box, Find.
const std::vector<int> kWebToolStyleBar{32960, 32964, 57636};

// The CSS tab's bar: the style-sheet box, Edit mode, a separator, Undo,
// Redo, a separator, Save As, Find.
const std::vector<int> kWebToolCssBar{32963, 32917, 0, 57643, 57644, 0, 57604, 57636};

const std::map<unsigned int, std::vector<int>>& ToolBarResources() {
  static const std::map<unsigned int, std::vector<int>> resources{
      {IDR_PROJECT_MANAGER_BAR, {ID_BAR_ADD_PROJECT, ID_BAR_REMOVE_PROJECT, ID_BAR_EDIT_PROJECT}},
      {IDR_EDITOR_BAR, kEditorBar},
      {IDR_COMPARE_BAR, kCompareBar},
      {IDR_COMPARE_BAR_120, kCompareBar},
      {IDR_COMPARE_BAR_LARGE, kCompareBar},
      {IDR_DESIGN_BROWSER_BAR, kDesignBrowserBar},
      {IDR_DESIGN_BROWSER_BAR_120, kDesignBrowserBar},
      {IDR_DESIGN_BROWSER_BAR_LARGE, kDesignBrowserBar},
      {IDR_DESIGN_IMAGE_BAR, kDesignImageBar},
      {IDR_DESIGN_IMAGE_BAR_120, kDesignImageBar},
      {IDR_DESIGN_IMAGE_BAR_LARGE, kDesignImageBar},
      {IDR_WEBTOOL_VALIDATOR_BAR, kWebToolValidatorBar},
      {IDR_WEBTOOL_VALIDATOR_BAR_120, kWebToolValidatorBar},
      {IDR_WEBTOOL_VALIDATOR_BAR_LARGE, kWebToolValidatorBar},
      {IDR_WEBTOOL_CONSOLE_BAR, kWebToolConsoleBar},
      {IDR_WEBTOOL_CONSOLE_BAR_120, kWebToolConsoleBar},
      {IDR_WEBTOOL_CONSOLE_BAR_LARGE, kWebToolConsoleBar},
      {IDR_WEBTOOL_STYLE_BAR, kWebToolStyleBar},
      {IDR_WEBTOOL_STYLE_BAR_120, kWebToolStyleBar},
      {IDR_WEBTOOL_STYLE_BAR_LARGE, kWebToolStyleBar},
      {IDR_WEBTOOL_CSS_BAR, kWebToolCssBar},
      {IDR_WEBTOOL_CSS_BAR_120, kWebToolCssBar},
      {IDR_WEBTOOL_CSS_BAR_LARGE, kWebToolCssBar},
      {IDR_WEBTOOL_HTML_BAR, kWebToolHtmlBar},
      {IDR_WEBTOOL_HTML_BAR_120, kWebToolHtmlBar},
      {IDR_WEBTOOL_HTML_BAR_LARGE, kWebToolHtmlBar},
  };
  return resources;
}

}  // namespace

const std::vector<int>* FindToolBarResource(unsigned int id) {
  const auto found = ToolBarResources().find(id);
  return found == ToolBarResources().end() ? nullptr : &found->second;
}
