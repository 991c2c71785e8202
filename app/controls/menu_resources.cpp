/*
 * Holds the program's menus as a constant table of nested descriptions and turns them into wxMenu
 * objects. FindMenuResource copies one entry out of the table, LoadMenuResourcePopup takes the
 * first popup of that copy, and AppendMenuItems builds the wx items, calling itself for nested
 * popups. What an entry becomes is decided by its fields alone: children make a submenu, an empty
 * text without children a separator, and the rest a command. The table is built on first use and
 * shared by later calls.
 */
#include "app/controls/menu_resources.h"

#include <map>

#include "app/controls/command_menu.h"
#include "app/controls/control_ids.h"
#include "app/utl/string_table.h"

namespace {

// A plain command. The text is a wx menu label: "&" marks the mnemonic and a tab precedes the
// shortcut, as in "&Find...\tCtrl+F".
MENUITEMDESC Item(unsigned int id, const wxString& text) {
  return MENUITEMDESC{id, text, {}, false};
}
// A command made as a check item, because wx fixes the kind when the item is created; the check
// mark itself is left to the menu's owner.
MENUITEMDESC Check(unsigned int id, const wxString& text) {
  return MENUITEMDESC{id, text, {}, true};
}
// The default entry has neither text nor children, which is how AppendMenuItems recognises a
// separator.
MENUITEMDESC Separator() {
  return MENUITEMDESC{};
}
// The id stays 0 because a popup sends no command of its own. The items must not be empty: without
// children the entry would be built as a command with id 0.
MENUITEMDESC Popup(const wxString& text, std::vector<MENUITEMDESC> items) {
  return MENUITEMDESC{0, text, std::move(items), false};
}

// Commands of the workspaces' menus.
constexpr unsigned int ID_FILE_NEW = 57600;
// Used by the editor's File menu as well as the browser view and empty image menus, so the id
// alone does not tell which menu it came from.
constexpr unsigned int ID_FILE_OPEN = 57601;
constexpr unsigned int ID_FILE_SAVE = 57603;
constexpr unsigned int ID_FILE_SAVE_AS = 57604;
constexpr unsigned int ID_FILE_PRINT_SETUP = 57606;
constexpr unsigned int ID_FILE_PRINT = 57607;
constexpr unsigned int ID_FILE_PRINT_PREVIEW = 57609;
constexpr unsigned int ID_EDIT_REPLACE = 57641;
constexpr unsigned int ID_EDIT_SELECT_ALL = 57642;
constexpr unsigned int ID_VIEW_TOOLBAR = 59392;
constexpr unsigned int ID_VIEW_STATUS_BAR = 59393;
// The same number as ID_CLOSE_PANE below: the editor's Close and a pane's Close arrive as one
// command, and whoever handles it must know which window it is for.
constexpr unsigned int ID_EDITOR_CLOSE = 32900;
constexpr unsigned int ID_FILE_SAVE_ALL = 32911;
constexpr unsigned int ID_REFRESH = 32776;
constexpr unsigned int ID_RELOAD = 32777;
constexpr unsigned int ID_GUIDES_SHOW = 32796;
constexpr unsigned int ID_GUIDES_CLEAR = 32797;
constexpr unsigned int ID_CLOSE_PANE = 32900;
// The three show commands are check items in the view menus. The hide commands further down have
// ids of their own and are plain items in the menus of the bars and rulers.
constexpr unsigned int ID_SHOW_TITLE_BARS = 32906;
constexpr unsigned int ID_SHOW_TOOL_BARS = 32907;
constexpr unsigned int ID_SHOW_RULERS = 32908;
constexpr unsigned int ID_VIEW_SOURCE = 32909;
constexpr unsigned int ID_INSPECT_ELEMENT = 32910;
constexpr unsigned int ID_SHOW_IN_BROWSER = 32918;
constexpr unsigned int ID_ADD_PROJECT = 32924;
constexpr unsigned int ID_REMOVE_PROJECT = 32925;
constexpr unsigned int ID_SYNCHRONIZED_SCROLLING = 32928;
constexpr unsigned int ID_VIEW_IN_DESIGN = 32929;
constexpr unsigned int ID_HIDE_TITLE_BARS = 32969;
constexpr unsigned int ID_HIDE_TOOL_BARS = 32970;
constexpr unsigned int ID_HIDE_RULERS = 32971;

std::vector<MENUITEMDESC> ClipboardItems() {
  return {Item(ID_EDIT_CUT, "Cut"), Item(ID_EDIT_COPY, "Copy"), Item(ID_EDIT_PASTE, "Paste")};
}

// Takes first by value, so the list from ClipboardItems() is extended without touching another
// menu's copy. Three clipboard items joined with two more give five, the clipboard items in front.
std::vector<MENUITEMDESC> Join(std::vector<MENUITEMDESC> first, const std::vector<MENUITEMDESC>& rest) {
  first.insert(first.end(), rest.begin(), rest.end());
  return first;
}

const std::map<unsigned int, std::vector<MENUITEMDESC>>& Resources() {
  // Built once, at the first lookup. String 306 is read at that moment and its text kept for the
  // rest of the run, so the string table has to be able to supply it by then.
  static const std::map<unsigned int, std::vector<MENUITEMDESC>> resources = {
      {IDR_CONTEXT_EDIT, {Popup(utl::LoadString(306), ClipboardItems())}},
      {IDR_PROJECT_MANAGER,
       {Popup("Project", {Item(ID_ADD_PROJECT, "Add Project..."), Item(ID_REMOVE_PROJECT, "Remove Project"),
                          Separator(), Item(ID_CLOSE_PANE, "Close")})}},
      {IDR_TREE_FIND,
       {Popup("Tree", {Item(ID_EDIT_FIND, "&Find...\tCtrl+F"), Item(ID_FIND_NEXT, "&Find Next\tF3")})}},
      {IDR_CSS_TREE,
       {Popup("Rules",
              {Item(ID_ADD_RULE_BEFORE, "Add Rule before"), Item(ID_ADD_RULE_AFTER, "Add Rule after"),
               Item(ID_ADD_RULE_TO_END, "Add Rule to End"), Separator(),
               Item(ID_ADD_PROPERTY_BEFORE, "Add Property before"),
               Item(ID_ADD_PROPERTY_AFTER, "Add Property after"),
               Item(ID_ADD_PROPERTY_TO_END, "Add Property to End"), Separator(),
               Item(ID_REMOVE_RULE, "Remove Rule"), Item(ID_REMOVE_PROPERTY, "Remove Property"), Separator(),
               Item(ID_EDIT_FIND, "&Find...\tCtrl+F"), Item(ID_FIND_NEXT, "&Find Next\tF3")})}},
      {IDR_CSS_RULES,
       {Popup("Rules", {Item(ID_ADD_PROPERTY_BEFORE, "Add Property before"),
                        Item(ID_ADD_PROPERTY_AFTER, "Add Property after"),
                        Item(ID_ADD_PROPERTY_TO_END, "Add Property to End"), Separator(),
                        Item(ID_REMOVE_PROPERTY, "Remove Property"), Separator(),
                        Item(ID_CREATE_INLINE_STYLE, "Create Inline Style"),
                        Item(ID_REMOVE_INLINE_STYLE, "Remove Inline Style"), Separator(),
                        Item(ID_EDIT_FIND, "&Find...\tCtrl+F"), Item(ID_FIND_NEXT, "&Find Next\tF3")})}},
      {IDR_REFRESH, {Popup("Refresh", {Item(ID_REFRESH, "Refresh"), Item(ID_RELOAD, "Refresh (no cache)")})}},
      {IDR_DESIGN_VIEW,
       {Popup("Design",
              Join(ClipboardItems(),
                   {Separator(), Check(ID_SHOW_TITLE_BARS, "Title Bars"),
                    Check(ID_SHOW_TOOL_BARS, "Toolbars"), Check(ID_SHOW_RULERS, "Rulers"), Separator(),
                    Item(ID_VIEW_SOURCE, "View Source Code"), Separator(), Item(ID_CLOSE_PANE, "Close"),
                    Separator(), Item(ID_INSPECT_ELEMENT, "Inspect Element")}))}},
      {IDR_IMAGE_VIEW,
       {Popup("Image", Join(ClipboardItems(), {Separator(), Check(ID_SHOW_RULERS, "Rulers"), Separator(),
                                               Item(ID_VIEW_SOURCE, "View Source Code"), Separator(),
                                               Item(ID_CLOSE_PANE, "Close")}))}},
      {IDR_VIEW_BROWSER,
       {Popup("View",
              Join(ClipboardItems(), {Separator(), Item(ID_FILE_OPEN, "Open..."), Separator(),
                                      Check(ID_SHOW_TITLE_BARS, "Title Bar"), Check(ID_SHOW_RULERS, "Rulers"),
                                      Separator(), Item(ID_VIEW_SOURCE, "View Source Code"), Separator(),
                                      Item(ID_VIEW_IN_DESIGN, "View in the Website Design Mode"), Separator(),
                                      Check(ID_SYNCHRONIZED_SCROLLING, "Synchronized Scrolling")}))}},
      {IDR_EMPTY_IMAGE,
       {Popup("Image", {Item(ID_FILE_OPEN, "Open..."), Separator(), Check(ID_SHOW_TITLE_BARS, "Title Bars"),
                        Check(ID_SHOW_TOOL_BARS, "Toolbars"), Check(ID_SHOW_RULERS, "Rulers"), Separator(),
                        Item(ID_CLOSE_PANE, "Close")})}},
      {IDR_EDITOR_FRAME,
       {Popup("&File",
              {Item(ID_FILE_NEW, "&New\tCtrl+N"), Item(ID_FILE_OPEN, "&Open...\tCtrl+O"), Separator(),
               Item(ID_FILE_SAVE, "&Save\tCtrl+S"), Item(ID_FILE_SAVE_AS, "Save &As..."),
               Item(ID_FILE_SAVE_ALL, "&Save All"), Separator(), Item(ID_FILE_PRINT, "&Print...\tCtrl+P"),
               Item(ID_FILE_PRINT_PREVIEW, "Print Pre&view"), Item(ID_FILE_PRINT_SETUP, "P&rint Setup..."),
               Separator(), Item(ID_EDITOR_CLOSE, "&Close")}),
        Popup("&Edit",
              {Item(ID_EDIT_UNDO, "&Undo\tCtrl+Z"), Item(ID_EDIT_REDO, "&Redo\tCtrl+Y"), Separator(),
               Item(ID_EDIT_CUT, "Cu&t\tCtrl+X"), Item(ID_EDIT_COPY, "&Copy\tCtrl+C"),
               Item(ID_EDIT_PASTE, "&Paste\tCtrl+V"), Separator(),
               Item(ID_EDIT_SELECT_ALL, "Select All\tCtrl+A"), Separator(),
               Item(ID_EDIT_FIND, "&Find...\tCtrl+F"), Item(ID_EDIT_REPLACE, "&Replace...\tCtrl+H")}),
        Popup("&View", {Check(ID_VIEW_TOOLBAR, "&Toolbar"), Check(ID_VIEW_STATUS_BAR, "&Status Bar")})}},
      {IDR_EDITOR,
       {Popup("Editor menu",
              {Item(ID_EDIT_UNDO, "Undo\tCtrl+Z"), Item(ID_EDIT_REDO, "Redo\tCtrl+Y"), Separator(),
               Item(ID_EDIT_CUT, "Cut\tCtrl+X"), Item(ID_EDIT_COPY, "Copy\tCtrl+C"),
               Item(ID_EDIT_PASTE, "Paste\tCtrl+V"), Separator(), Item(ID_SHOW_IN_BROWSER, "Show in Browser"),
               Separator(), Item(ID_FILE_CLOSE, "Close")})}},
      {IDR_TITLE_BAR, {Popup("Title Bar", {Item(ID_HIDE_TITLE_BARS, "Hide")})}},
      {IDR_TOOL_BAR, {Popup("Tool Bar", {Item(ID_HIDE_TOOL_BARS, "Hide")})}},
      {IDR_RULERS,
       {Popup("Rulers", {Item(ID_HIDE_RULERS, "Hide"), Separator(), Item(ID_GUIDES_SHOW, "Show Guides"),
                         Item(ID_GUIDES_CLEAR, "Clear All Guides")})}},
  };
  return resources;
}

}  // namespace

bool FindMenuResource(unsigned int menuId, std::vector<MENUITEMDESC>& popups) {
  const auto found = Resources().find(menuId);
  // An unknown id leaves popups as the caller passed it.
  if (found == Resources().end()) return false;
  // A copy, so the caller may change its entries without altering the shared table.
  popups = found->second;
  return true;
}

std::unique_ptr<wxMenu> LoadMenuResourcePopup(unsigned int menuId) {
  std::vector<MENUITEMDESC> popups;
  // A popup without items counts as no menu, so callers get null rather than an empty menu to
  // show.
  if (!FindMenuResource(menuId, popups) || popups.empty() || popups.front().children.empty()) return nullptr;
  auto menu = std::make_unique<wxMenu>();
  // Only the first popup is built: for IDR_EDITOR_FRAME that is File, without Edit and View. If an
  // item fails, the partly filled menu is destroyed on return.
  if (!AppendMenuItems(*menu, popups.front().children)) return nullptr;
  return menu;
}

bool AppendMenuItems(wxMenu& menu, const std::vector<MENUITEMDESC>& items) {
  for (const MENUITEMDESC& item : items) {
    wxMenuItem* added = nullptr;
    // Children are tested before the text, otherwise a popup with an empty caption would be taken
    // for a separator.
    if (!item.children.empty()) {
      auto sub = std::make_unique<wxMenu>();
      // Until it is handed over, the submenu belongs to sub, so a failure further down frees it
      // here.
      if (!AppendMenuItems(*sub, item.children)) return false;
      // The parent menu owns the submenu from here on, hence release(). An empty caption becomes a
      // space because wx expects a label on items without a stock id.
      added = menu.AppendSubMenu(sub.release(), item.text.empty() ? wxString(" ") : item.text);
    } else if (item.text.empty()) {
      added =
          menu.Append(new wxMenuItem(&menu, wxID_SEPARATOR, wxEmptyString, wxEmptyString, wxITEM_SEPARATOR));
    } else {
      // The described id goes through MenuIdOf, so the item's wx id is the mapped one; code that
      // looks the item up in the menu, for example to check it, needs the same mapping.
      added = menu.Append(MenuIdOf(static_cast<int>(item.id)), item.text, wxEmptyString,
                          item.checkable ? wxITEM_CHECK : wxITEM_NORMAL);
    }
    // Stops at the first failure. Items already appended stay in menu, and the caller decides
    // whether to keep it.
    if (added == nullptr) return false;
  }
  return true;
}
