#pragma once

// Ids the control library gives or answers: notification codes its controls
// send to their parents, the standard command ids of the edit and tab menus,
// its private messages and the pane id a frame lays out. They keep the
// values the program's menus and handlers rely on; this header is their one
// definition.

// Codes of ControlNotifyEvent (control_notify.h).
constexpr int EXPGN_OPTIONSELECTED = 9;  // CExMFCPropertyGridCtrl: a drop-down choice was made
constexpr int EXEN_RETURN = 13;          // CExEdit: Enter was typed
constexpr int EXTCN_CLOSETAB = 256;      // CExMFCTabCtrl: the active tab's close button; extra = tab index
// CExTreeCtrl: an in-place label edit begins (a result other than 0 stops
// it) or ends; extra = the address of an NMTVDISPINFO (ex_tree_ctrl.h) that
// lives while the notification is handled.
constexpr int TVN_BEGINLABELEDIT = -459;
constexpr int TVN_ENDLABELEDIT = -460;
// CExTreeCtrl: a key made another item the drop-highlighted one; extra =
// that item (HTREEITEM).
constexpr int TVN_SELCHANGED = -451;

// Standard command ids (menus and their commands).
constexpr int ID_EDIT_COPY = 57634;
constexpr int ID_EDIT_CUT = 57635;
constexpr int ID_EDIT_FIND = 57636;
constexpr int ID_EDIT_PASTE = 57637;
constexpr int ID_EDIT_UNDO = 57643;
constexpr int ID_EDIT_REDO = 57644;
constexpr int ID_FILE_CLOSE = 57602;  // the tab menu's "Close"

// The address bar's command and its field's private message.
constexpr int ID_ADDRESS_BAR = 32772;
constexpr unsigned int WM_ADDRESSBAR_SELECTALL = 0x1400;

// Sent by CExMFCTabCtrl to its parent when a dragged tab was dropped beyond
// the drag threshold: wParam the tab control (its address), lParam the
// drop point in screen coordinates, x in the low 16 bits and y in the next 16.
constexpr unsigned int WM_EX_MOVETABCOMPLETE = 0x1401;

// The window id of a frame's main pane: the frame lays out the child of this
// id over its client area (CFrameWnd::RecalcLayout). wx window ids stop below
// 32767, so the pane id 0xE900 is taken as 0xE900 - 0x8000, the way menus
// take command ids (command_menu.h).
constexpr int AFX_IDW_PANE_FIRST = 0xE900 - 0x8000;

// The id of a tool that AddCloseToolTip adds.
constexpr int IDCLOSE = 8;
