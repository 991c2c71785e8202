#pragma once

// The left side of the Validator tab: the loading indicator, the empty view
// or the message list, with the summary in a status bar below. It shows
// the list on WM_QV_SHOWERRORLISTVIEW, the empty view on
// WM_QV_SHOWCONTENTVIEW and the indicator on WM_QV_SHOWLOADINGVIEW. The
// summary's bar grows to the lines its text takes at its width.
//
//   utl::SendPrivateMessage(frame, WM_QV_SHOWERRORLISTVIEW);
//   frame->SetSummary("Errors: 2   Warnings: 0   Result: Invalid");
//
// User-interface thread only.

#include <functional>
#include <vector>

#include "app/controls/view_frame_wnd.h"
#include "app/webtools/web_tool_child_frame.h"

class CExStatusBar;
class CQVWebToolController;
class CQVWebToolValidatorErrorView;

// The summary's lines at a width: each line of text (the failure text, its
// reason) wrapped at spaces so that measure(line) fits width; a word wider
// than width keeps a line of its own. Used by the summary's bar, which is
// as many lines high.
std::vector<wxString> WrapSummary(const wxString& text, int width,
                                  const std::function<int(const wxString&)>& measure);

// The frame's message: the message list becomes the shown, active view.
constexpr unsigned int WM_QV_SHOWERRORLISTVIEW = 0x700;

class CQVWebToolValidatorErrorFrame : public CQVWebToolChildFrame {
  wxDECLARE_DYNAMIC_CLASS(CQVWebToolValidatorErrorFrame);

 public:
  CQVWebToolValidatorErrorFrame();

  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0,
              const wxString& name = wxASCII_STR(wxPanelNameStr)) override;

  CQVWebToolValidatorErrorView* GetErrorView() const { return errorView_; }
  CExStatusBar* GetStatusBar() const { return statusBar_; }
  void SetSummary(const wxString& text);
  wxString GetSummary() const;

  CQVWebToolController* controller = nullptr;

 protected:
  // The message list, hidden, then the base's indicator and empty view.
  bool OnCreateClient() override;
  void PlaceWindows() override;

 private:
  void OnShowErrorListView(utl::PrivateMessageEvent& message);

  CQVWebToolValidatorErrorView* errorView_ = nullptr;
  CExStatusBar* statusBar_ = nullptr;
};

// The split's left pane: hosts the message frame.
class CQVWebToolValidatorErrorViewFrame : public CViewFrameWnd {
  wxDECLARE_DYNAMIC_CLASS(CQVWebToolValidatorErrorViewFrame);

 public:
  CQVWebToolValidatorErrorViewFrame() { m_pFrameClass = wxCLASSINFO(CQVWebToolValidatorErrorFrame); }
};
