#pragma once

// The frame base of the web tool windows that show either their content or
// a busy indicator while it is being prepared. It starts with an empty
// content view; derived frames put their own in its place.
//
//   utl::SendPrivateMessage(frame, WM_QV_SHOWLOADINGVIEW);   // the indicator
//   utl::SendPrivateMessage(frame, WM_QV_SHOWCONTENTVIEW);   // the content again
//
// User-interface thread only.

#include "app/controls/child_frame_wnd.h"

namespace utl {
class PrivateMessageEvent;
}

// The frame's messages (no parameters, result 0); the numbers are private
// to the web tool frames.
constexpr unsigned int WM_QV_SHOWCONTENTVIEW = 0x410;
constexpr unsigned int WM_QV_SHOWLOADINGVIEW = 0x420;

class CQVWebToolChildFrame : public CChildFrameWnd {
  wxDECLARE_DYNAMIC_CLASS(CQVWebToolChildFrame);

 public:
  CQVWebToolChildFrame();

  CView* GetContentView() const { return contentView_; }
  CView* GetLoadingView() const { return loadingView_; }

 protected:
  // The indicator, hidden, then the empty content view, active.
  bool OnCreateClient() override;

  CView* contentView_ = nullptr;
  CView* loadingView_ = nullptr;

 private:
  void OnShowContentView(utl::PrivateMessageEvent& message);
  void OnShowLoadingView(utl::PrivateMessageEvent& message);
};
