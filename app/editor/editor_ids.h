#pragma once

// Command ids of the source editor's window, its tabs and its menus, and
// its private message. The standard edit commands (Undo, Cut, Find...) are
// the control library's (app/controls/control_ids.h).

constexpr int ID_FILE_NEW = 57600;
constexpr int ID_FILE_OPEN = 57601;
constexpr int ID_FILE_SAVE = 57603;
constexpr int ID_FILE_SAVE_AS = 57604;
constexpr int ID_FILE_PRINT_SETUP = 57606;
constexpr int ID_FILE_PRINT = 57607;
constexpr int ID_FILE_PRINT_PREVIEW = 57609;
constexpr int ID_EDIT_REPLACE = 57641;
constexpr int ID_EDIT_SELECT_ALL = 57642;
constexpr int ID_VIEW_TOOLBAR = 59392;
constexpr int ID_VIEW_STATUS_BAR = 59393;

constexpr int ID_EDITOR_CLOSE = 32900;  // the File menu's Close: closes the window
constexpr int ID_FILE_SAVE_ALL = 32911;
constexpr int ID_SAVE_AND_REFRESH = 32912;
constexpr int ID_SHOW_IN_BROWSER = 32918;
constexpr int ID_INDICATOR_ENCODING = 32951;  // status pane 1: the active tab's charset
constexpr int ID_INDICATOR_EDITOR_TEXT = 32952;

// The encoding submenus' items take ids from here upwards.
constexpr int ID_ENCODING_FIRST = 500000;

// Posted to the editor window when the active tab changes or the active
// view receives new bytes: the encoding submenus are built again.
constexpr unsigned int WM_QV_EDITORUPDATEMENUS = 0x960;
