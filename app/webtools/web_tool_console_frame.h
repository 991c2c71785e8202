#pragma once

// The JavaScript console of the web tool pane: a tool bar with the
// "Send to:" box (All, then every engine shown in the tab's Design
// workspace), Run javascript and Clear console, over the output (left) and
// the input (right). A run sends the whole input to the chosen engine, or
// to every engine for "All", and appends each non-empty answer under its
// engine's name, and each engine's failure (the script threw or did not
// parse) as an error under its name; the engines' own console lines arrive
// through AppendOutput.
//
//   console->FillBrowserCombo();                     // at turn on, and as the box opens
//   console->AppendOutput("WebKit", "loaded");      // a page's console line
//
// The synchronous run blocks the user-interface thread as long as the
// slowest engine takes (each at most its script limit). User-interface
// thread only.

#include "app/controls/child_frame_wnd.h"
#include "app/controls/view_frame_wnd.h"

class CQVToolBar;
class CQVWebToolConsoleInputView;
class CQVWebToolConsoleOutputView;
class CQVWebToolController;
class CTBComboBox;
class CTBStatic;
namespace utl {
class PrivateMessageEvent;
}

// The console's commands and its bar's slots.
constexpr int ID_WEBTOOL_RUN_JAVASCRIPT = 32921;
constexpr int ID_WEBTOOL_CLEAR_CONSOLE = 32922;
constexpr int ID_WEBTOOL_SEND_TO_LABEL = 32960;
constexpr int ID_WEBTOOL_SEND_TO = 32962;

class CQVWebToolConsoleFrame : public CChildFrameWnd {
  wxDECLARE_DYNAMIC_CLASS(CQVWebToolConsoleFrame);

 public:
  CQVWebToolConsoleFrame();

  // The frame, its bar (label and box) and its split view; false when one
  // of them cannot be made.
  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0,
              const wxString& name = wxASCII_STR(wxPanelNameStr)) override;

  // The frame and the controller point at each other.
  void AttachController(CQVWebToolController* controller);

  // Refills the box: "All", then the browser name of every engine shown in
  // the Design workspace, in engine order; the item chosen before stays
  // chosen while a name that begins with its text is listed, else "All".
  void FillBrowserCombo();
  // Runs the input in the chosen engine(s); counts
  // "webtool_console_run_js_n" also when nothing ran.
  void OnRunJavaScript();
  // Empties the output.
  void OnClearConsole();
  void ClearOutput() { OnClearConsole(); }
  // An engine's page wrote a console line.
  void AppendOutput(const wxString& browserName, const wxString& text);

  CQVWebToolConsoleInputView* GetInputView() const { return input_; }
  CQVWebToolConsoleOutputView* GetOutputView() const { return output_; }
  CTBComboBox* GetTargetBox() const { return target_; }
  CTBStatic* GetSendToLabel() const { return label_; }
  CQVToolBar* GetToolBar() const { return bar_; }

 protected:
  void PlaceWindows() override;

 private:
  void OnRunScriptMessage(utl::PrivateMessageEvent& message);

  CQVWebToolConsoleInputView* input_ = nullptr;
  CQVWebToolConsoleOutputView* output_ = nullptr;
  CQVToolBar* bar_ = nullptr;
  CTBStatic* label_ = nullptr;
  CTBComboBox* target_ = nullptr;
  CQVWebToolController* controller_ = nullptr;
};

// The Console tab's view: hosts the console frame.
class CQVWebToolConsoleViewFrame : public CViewFrameWnd {
  wxDECLARE_DYNAMIC_CLASS(CQVWebToolConsoleViewFrame);

 public:
  CQVWebToolConsoleViewFrame() { m_pFrameClass = wxCLASSINFO(CQVWebToolConsoleFrame); }
};
