#pragma once

// The splash window: a borderless picture (bitmap 311) centred on the
// screen with the version ("ver. 1.3.1", 0xC8C8C8, at x 10 and 20 pixels
// above the bottom) and the maker's notice (black, centred on the same
// line), in the desktop's sans font at 8 points.
//
//   {
//     CQVSplash splash(frame);     // shown: its map request is sent
//     ReadSettings();              // work that shows nothing
//     splash.AwaitFirstPaint();    // mapped and painted when this returns
//     StartEngines();              // blocks the user-interface thread
//   }                              // the splash is gone
//
// The constructor shows the window and returns without waiting, so the
// caller's own set-up overlaps the window manager's mapping; then
// AwaitFirstPaint waits, at most kFirstPaintBound, for the first paint,
// running the GTK main context meanwhile: the main frame's creation blocks
// this thread right after it. The destructor
// destroys the window at once (every way out of the frame's creation).
//
// User-interface thread only.

#include <wx/bitmap.h>
#include <wx/frame.h>

#include <chrono>

class CQVSplash {
 public:
  static constexpr std::chrono::milliseconds kFirstPaintBound{3000};

  // parent: the window the splash is shown for (the main frame, not shown
  // yet); the splash is a top-level window of its own all the same.
  explicit CQVSplash(wxWindow* parent);
  ~CQVSplash();
  CQVSplash(const CQVSplash&) = delete;
  CQVSplash& operator=(const CQVSplash&) = delete;

  // Returns once the window has painted (or after kFirstPaintBound, or at
  // once when it is closed or painted already).
  void AwaitFirstPaint();
  // The window while it exists (null once closed).
  wxFrame* GetWindow() const { return window_; }
  // Destroys the window now; nothing when it is gone.
  void Close();
  bool WasPainted() const { return painted_; }

  // The maker's notice line.
  static wxString Notice();
  // "ver. 1.3.1".
  static wxString VersionText();

 private:
  void OnPaint(wxPaintEvent& event);

  wxFrame* window_ = nullptr;
  wxBitmap bitmap_;
  bool painted_ = false;
};
