#pragma once

// Command and control ids of the main window's ribbon and status bar.

// Ribbon context menu: move the quick-access row, minimise the ribbon. The
// ids keep their values (-107 and -108 as 32-bit command ids).
constexpr int ID_RIBBON_QAT_TOGGLE = -107;
constexpr int ID_RIBBON_MINIMIZE = -108;
// The Toggle Ribbon command (the same as ID_RIBBON_MINIMIZE).
constexpr int ID_TOGGLE_RIBBON = 32804;

// The validation pane runs the validate-page command when clicked.
constexpr int ID_VALIDATE_PAGE = 32813;
// The load progress bar.
constexpr int ID_LOAD_PROGRESS = 32954;

// Pictures of the validation pane: not validated, valid, invalid.
constexpr unsigned int IDI_NOT_VALIDATED = 352;
constexpr unsigned int IDI_VALID = 353;
constexpr unsigned int IDI_INVALID = 354;
