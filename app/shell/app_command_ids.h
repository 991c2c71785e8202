#pragma once

// Command ids of the application object, its document template and its
// accelerator table 128. They keep their numbers (never wx's standard ids):
// menus, ribbon buttons and messages name them. The edit commands of the
// table (ID_EDIT_COPY and the others) are the control library's
// (app/controls/control_ids.h).

// The document template's resource: its string 128 and accelerator table 128.
constexpr unsigned int IDR_MAINFRAME = 128;

constexpr int ID_FILE_NEW = 57600;
constexpr int ID_FILE_OPEN = 57601;
constexpr int ID_FILE_SAVE = 57603;
constexpr int ID_FILE_PRINT_SETUP = 57606;
constexpr int ID_FILE_PRINT = 57607;
constexpr int ID_FILE_PRINT_DIRECT = 57608;
constexpr int ID_FILE_PRINT_PREVIEW = 57609;
constexpr int ID_APP_ABOUT = 57664;
constexpr int ID_APP_EXIT = 57665;
constexpr int ID_NEXT_PANE = 57680;
constexpr int ID_PREV_PANE = 57681;
constexpr int ID_NEW_TAB = 32770;

// The OK and Cancel buttons of the dialog templates.
constexpr int IDC_OK = 1;
constexpr int IDC_CANCEL = 2;

// The application id: the X11 WM_CLASS class of the program's windows and
// the StartupWMClass of its desktop entry.
constexpr char kApplicationId[] = "Quenvar.AppID.NoVersion";
