#pragma once

// Command ids of the main window's ribbon, its tab-row strip and its
// quick-access row. Every element sends its id to the main frame as a
// wxEVT_MENU command; the ids keep their numbers (menus, shortcuts and
// messages name them). The engine buttons are ID_BROWSER_FIRST + engine
// index (browser_command_list.h); ID_TOGGLE_RIBBON, the ribbon's menu
// commands and the status bar's are in shell_ids.h; the application's in
// app_command_ids.h; the address bar's in app/controls/control_ids.h.

// The "File" button that stands for the application button (it opens the
// application menu; its caption and tool tip are string 502).
constexpr int ID_FILE_MENU_BUTTON = 502;

constexpr int ID_ZOOM = 32771;
constexpr int ID_GO = 32773;
constexpr int ID_BACK = 32774;
constexpr int ID_NEXT = 32775;
constexpr int ID_REFRESH = 32776;
constexpr int ID_RELOAD = 32777;
constexpr int ID_STOP = 32778;
constexpr int ID_HOME = 32779;
constexpr int ID_WORKSPACE_DESIGN = 32780;
constexpr int ID_WORKSPACE_VIEW = 32781;
constexpr int ID_WORKSPACE_COMPARE = 32782;
constexpr int ID_IMAGE_PANE = 32783;
constexpr int ID_WEB_TOOL = 32794;
constexpr int ID_GUIDE_INSERT = 32795;
constexpr int ID_GUIDES_SHOW = 32796;
constexpr int ID_GUIDES_CLEAR = 32797;
constexpr int ID_BROWSER_WIDTH = 32798;
constexpr int ID_BROWSER_HEIGHT = 32799;
constexpr int ID_BROWSER_SIZE_PRESETS = 32800;
constexpr int ID_BROWSER_AUTO_HEIGHT = 32801;
constexpr int ID_SOURCE_CODE = 32802;
constexpr int ID_EDITOR = 32803;
constexpr int ID_PROJECT_MANAGER = 32805;
constexpr int ID_SELECT_PROJECT = 32806;
constexpr int ID_TRACK_CHANGES = 32807;
constexpr int ID_EDIT_HOME_PAGE = 32808;
constexpr int ID_USE_CURRENT_PAGE = 32809;
constexpr int ID_OPTIONS = 32810;
constexpr int ID_SHOW_HELP = 32811;
constexpr int ID_FEEDBACK = 32812;
constexpr int ID_IMPORT = 32819;
constexpr int ID_VIEW_STATUS_BAR = 59393;

// The application look the main frame stores (the only look there is).
constexpr int ID_VIEW_APPLOOK_WINDOWS_7 = 219;

// The main frame's timer.
constexpr int kMainFrameTimerId = 1;
constexpr int kMainFrameTimerPeriodMs = 200;
