#pragma once

// The title bar above a workspace pane: a CTitleBar in the chrome's colours
// (ChromeColors::TitleBarColors) whose context menu offers "Hide", which
// reaches the main window as the command that hides the current
// workspace's title bars.
//
// User-interface thread only.

#include "app/controls/title_bar.h"

class CQVTitleBar : public CTitleBar {
 public:
  explicit CQVTitleBar(wxWindow* parent, wxWindowID id = wxID_ANY);

  void GetColors(std::uint32_t* text, std::uint32_t* back) const override;

  // The window that gets the menu's command (the main window, handed down
  // by whoever makes the bar); no menu opens while none is set.
  void SetMainWindow(wxWindow* main) { main_ = main; }

 private:
  void OnContextMenu(wxContextMenuEvent& event);

  wxWindow* main_ = nullptr;
};
