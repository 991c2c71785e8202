#pragma once

// Stand-in for the web tool's tabbed view, until the web tools are built: a
// notebook with the four tabs by index, HTML 0, CSS 1, Validator 2 and
// Console 3 (captions from strings 634, 635, 624 and 636). The HTML page is
// empty; the CSS, Validator and Console pages are the stand-ins of their
// frames. AttachController hands the controller the CSS and console frames.
// Switching tabs turns no tool on or off.
//
// Threads: the user-interface thread.

#include <wx/notebook.h>

class CQVWebToolController;
class CQVWebToolConsoleFrame;
class CQVWebToolCssFrame;
class CQVWebToolValidatorFrame;

class CQVWebToolTabbedView : public wxNotebook {
 public:
  static constexpr int kHtmlTab = 0;
  static constexpr int kCssTab = 1;
  static constexpr int kValidatorTab = 2;
  static constexpr int kConsoleTab = 3;

  explicit CQVWebToolTabbedView(wxWindow* parent);

  void AttachController(CQVWebToolController* controller);
  CQVWebToolController* GetController() const { return controller_; }

  // Selects a tab by index; an index outside 0-3 changes nothing.
  void SetActiveTab(int index);
  int GetActiveTab() const { return GetSelection(); }

  CQVWebToolCssFrame* GetCssFrame() const { return css_; }
  CQVWebToolValidatorFrame* GetValidatorFrame() const { return validator_; }
  CQVWebToolConsoleFrame* GetConsoleFrame() const { return console_; }

 private:
  CQVWebToolController* controller_ = nullptr;
  CQVWebToolCssFrame* css_ = nullptr;
  CQVWebToolValidatorFrame* validator_ = nullptr;
  CQVWebToolConsoleFrame* console_ = nullptr;
};
