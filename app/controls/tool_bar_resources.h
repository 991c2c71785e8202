#pragma once

// The tool bars' resources: for each tool-bar id the command ids of its
// buttons in order (0 for a separator). The pictures of a bar are one strip
// "<id>.png" among the program's pictures (resource_images.h): one image of
// the bar's size per button, left to right, separators taking none; magenta
// (255, 0, 255) is the transparent colour.
//
//   const std::vector<int>* buttons = FindToolBarResource(IDR_PROJECT_MANAGER_BAR);
//
// Pure data: any thread.

#include <vector>

// The project manager's bar: Add, Remove and Edit, 24 x 24 pictures.
constexpr unsigned int IDR_PROJECT_MANAGER_BAR = 314;
// The source editor's bar: New, Open, Save, Save and Refresh, a separator,
// Undo, Redo, a separator, Find and Show in Browser; 24 x 24 pictures.
constexpr unsigned int IDR_EDITOR_BAR = 313;
// A compare pane's bar: Back, Next, Refresh, Stop, the address box's slot,
// Go, a separator, Open and View Source, 12 x 12 pictures; one resource per
// resolution set (96 dpi, 120 dpi, larger).
constexpr unsigned int IDR_COMPARE_BAR = 321;
constexpr unsigned int IDR_COMPARE_BAR_120 = 322;
constexpr unsigned int IDR_COMPARE_BAR_LARGE = 323;

// The Design workspace's engine pane bar ("Select browser" box, moves, X
// and Y, restore origin, 2D scrolling) and its image pane bar (Open and the
// same without the box), each at 96 dpi, 120 dpi and above; 12 x 12 at 96.
constexpr unsigned int IDR_DESIGN_BROWSER_BAR = 315;
constexpr unsigned int IDR_DESIGN_BROWSER_BAR_120 = 316;
constexpr unsigned int IDR_DESIGN_BROWSER_BAR_LARGE = 317;
constexpr unsigned int IDR_DESIGN_IMAGE_BAR = 318;
constexpr unsigned int IDR_DESIGN_IMAGE_BAR_120 = 319;
constexpr unsigned int IDR_DESIGN_IMAGE_BAR_LARGE = 320;

// The web tool validator's bar: Start the validator, Re-start the
// validator, a separator and Save As; 12 x 12 at 96 dpi.
constexpr unsigned int IDR_WEBTOOL_VALIDATOR_BAR = 333;
constexpr unsigned int IDR_WEBTOOL_VALIDATOR_BAR_120 = 334;
constexpr unsigned int IDR_WEBTOOL_VALIDATOR_BAR_LARGE = 335;

// The web tool console's bar: the "Send to" label's and the target box's
// slots, Run javascript and Clear console; 12 x 12 at 96 dpi.
constexpr unsigned int IDR_WEBTOOL_CONSOLE_BAR = 336;
constexpr unsigned int IDR_WEBTOOL_CONSOLE_BAR_120 = 337;
constexpr unsigned int IDR_WEBTOOL_CONSOLE_BAR_LARGE = 338;
// The inspector's Style tab bar: the "Media" label's and the media box's
// slots, Find; 12 x 12 at 96 dpi.
constexpr unsigned int IDR_WEBTOOL_STYLE_BAR = 327;
constexpr unsigned int IDR_WEBTOOL_STYLE_BAR_120 = 328;
constexpr unsigned int IDR_WEBTOOL_STYLE_BAR_LARGE = 329;
// The CSS tab's bar: the style-sheet box's slot, Edit mode, Undo, Redo,
// Save As and Find; 12 x 12 at 96 dpi.
constexpr unsigned int IDR_WEBTOOL_CSS_BAR = 330;
constexpr unsigned int IDR_WEBTOOL_CSS_BAR_120 = 331;
constexpr unsigned int IDR_WEBTOOL_CSS_BAR_LARGE = 332;
// The HTML inspector's element tree bar (Inspect Elements, target box, Find).
constexpr unsigned int IDR_WEBTOOL_HTML_BAR = 324;
constexpr unsigned int IDR_WEBTOOL_HTML_BAR_120 = 325;
constexpr unsigned int IDR_WEBTOOL_HTML_BAR_LARGE = 326;

// The buttons of the bar; null for an id without a bar.
const std::vector<int>* FindToolBarResource(unsigned int id);
