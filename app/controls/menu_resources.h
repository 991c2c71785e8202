#pragma once

// The program's menus named by resource id, described here in one place
// with their command ids and texts. A menu resource is a menu bar: a list of
// popups, each with its items; context menus use the first popup.
//
//   std::unique_ptr<wxMenu> menu = LoadMenuResourcePopup(393);   // "Hide", separator, ...
//
// User-interface thread (wxMenu); the descriptions themselves are constant.

#include <wx/menu.h>

#include <memory>
#include <vector>

#include "app/controls/menu_item_desc.h"

// Menu ids of the program.
constexpr unsigned int IDR_CONTEXT_EDIT = 119;     // the edit context menu: Cut, Copy, Paste
constexpr unsigned int IDR_EDITOR_FRAME = 313;     // the source editor's menu bar: File, Edit, View
constexpr unsigned int IDR_PROJECT_MANAGER = 314;  // the project manager's menu
constexpr unsigned int IDR_TREE_FIND = 339;        // Find and Find Next over a tree
constexpr unsigned int IDR_CSS_TREE = 340;         // the CSS tab's rule tree
constexpr unsigned int IDR_CSS_RULES = 341;        // the style rules tree
constexpr unsigned int IDR_REFRESH = 355;          // the Refresh button's drop-down
constexpr unsigned int IDR_DESIGN_VIEW = 359;      // a design browser view
constexpr unsigned int IDR_IMAGE_VIEW = 360;       // the design image view
constexpr unsigned int IDR_VIEW_BROWSER = 361;     // a view-workspace browser view
constexpr unsigned int IDR_EMPTY_IMAGE = 362;      // the image pane without image
constexpr unsigned int IDR_EDITOR = 363;           // the source editor's tab
constexpr unsigned int IDR_TITLE_BAR = 391;        // the workspace title bars
constexpr unsigned int IDR_TOOL_BAR = 392;         // the workspace tool bars
constexpr unsigned int IDR_RULERS = 393;           // the rulers

// Commands of the CSS trees' menus (the rule tree's and the style rules
// tree's).
constexpr unsigned int ID_FIND_NEXT = 32916;
constexpr unsigned int ID_ADD_RULE_BEFORE = 32930;
constexpr unsigned int ID_ADD_RULE_AFTER = 32931;
constexpr unsigned int ID_ADD_RULE_TO_END = 32932;
constexpr unsigned int ID_ADD_PROPERTY_BEFORE = 32933;
constexpr unsigned int ID_ADD_PROPERTY_AFTER = 32934;
constexpr unsigned int ID_ADD_PROPERTY_TO_END = 32935;
constexpr unsigned int ID_CREATE_INLINE_STYLE = 32936;
constexpr unsigned int ID_REMOVE_INLINE_STYLE = 32937;
constexpr unsigned int ID_REMOVE_RULE = 32938;
constexpr unsigned int ID_REMOVE_PROPERTY = 32939;

// The description of the menu resource: its popups, in order (each entry
// with children). False when there is no such resource.
bool FindMenuResource(unsigned int menuId, std::vector<MENUITEMDESC>& popups);

// A new menu holding the first popup of the resource; null when there is no
// such resource or it has no popup.
std::unique_ptr<wxMenu> LoadMenuResourcePopup(unsigned int menuId);

// Fills menu with the items (separators, strings, nested popups), each
// command under its menu id (command_menu.h). False when an item could not
// be added; menu then holds what was added before.
bool AppendMenuItems(wxMenu& menu, const std::vector<MENUITEMDESC>& items);
