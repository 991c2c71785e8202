#pragma once

// The splash window: a borderless picture (bitmap 311) centred on the
// screen with the version ("ver. " and QV_VERSION, 0xC8C8C8, at x 10 and 20 pixels
// above the bottom) and the maker's notice (black, centred on the same
// line), in the desktop's sans font at 8 points.
//
//   CQVSplash::StartEarly();       // the program's start, before the toolkit
//   ...
//   {
//     CQVSplash splash(frame);     // takes that one over, or shows its own
//     ReadSettings();              // work that shows nothing
//     splash.AwaitFirstPaint();    // mapped and painted when this returns
//     StartEngines();              // blocks the user-interface thread
//   }                              // the splash is gone
//
// The window lives on a connection and a thread of its own (SplashWindow):
// the window manager maps it and it paints while this thread starts the
// toolkit and the engine library; AwaitFirstPaint waits, at most
// kFirstPaintBound, for the first paint. The destructor destroys the window
// at once (every way out of the frame's creation).
//
// User-interface thread only.

#include <wx/string.h>
#include <wx/window.h>

#include <chrono>
#include <memory>

class SplashWindow;

class CQVSplash {
 public:
  static constexpr std::chrono::milliseconds kFirstPaintBound{3000};

  // Shows the program's splash before the toolkit has started (the picture
  // from the program's own data folder); the next CQVSplash made takes it
  // over. EndEarly destroys it when no frame took it.
  static void StartEarly();
  static void EndEarly();

  // parent: the window the splash is shown for (the main frame, not shown
  // yet); the splash is a top-level window of its own all the same.
  explicit CQVSplash(wxWindow* parent);
  ~CQVSplash();
  CQVSplash(const CQVSplash&) = delete;
  CQVSplash& operator=(const CQVSplash&) = delete;

  // Returns once the window has painted (or after kFirstPaintBound, or at
  // once when it is closed, painted already or there is none).
  void AwaitFirstPaint();
  // The X window while it exists (0 once closed, or without a display).
  unsigned long GetWindowId() const;
  // Destroys the window now; nothing when it is gone.
  void Close();

  // The maker's notice line.
  static wxString Notice();
  // "ver. " and the program's version (QV_VERSION).
  static wxString VersionText();

 private:
  std::unique_ptr<SplashWindow> window_;
};
