#pragma once

// The splash's window on a connection to the X server of its own, served
// by a thread of its own: once made, it is mapped and painted while the
// user-interface thread starts the toolkit, reads the settings or is blocked
// starting the engine library, and it needs none of the toolkit's theme,
// which the first toolkit window of the process loads.
//
//   SplashWindow splash(picturePath, {"ver. " QV_VERSION, notice});  // map asked
//   StartTheToolkit();                                        // meanwhile
//   splash.AwaitFirstPaint(std::chrono::seconds(3));
//   StartEngineHosts();
//   splash.Close();      // the window is gone when this returns
//
// The window: the picture (a PNG file; black and 420 x 260 pixels when it
// cannot be read), centred on the screen, without frame or caption, above
// other windows and out of the task bar, never taking the keyboard; the
// version text in 0xC8C8C8 at x 10 and the notice in black centred on the
// same line, 20 pixels above the bottom, in the desktop's sans font at 8
// points. The window names the process (_NET_WM_PID) so the program's
// windows can be found. Without a display no window is made and every call
// returns at once.
//
// Everything that reads the process's environment (opening the display,
// the fonts, drawing the picture and the texts into an image) runs in the
// constructor, on the caller's thread; the splash's thread only copies that
// image to the window when the server asks for it, so the toolkit may change
// the environment while it starts. Close (and the destructor) joins the
// thread and lets the window and the connection go on the caller's thread.
// AwaitFirstPaint, WasPainted and GetWindowId may be called from any thread;
// Close and the destructor from the thread that made the splash.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class SplashWindow {
 public:
  struct Texts {
    std::string version;  // UTF-8
    std::string notice;   // UTF-8
  };

  SplashWindow(std::string picturePath, Texts texts);
  ~SplashWindow();
  SplashWindow(const SplashWindow&) = delete;
  SplashWindow& operator=(const SplashWindow&) = delete;

  // Waits until the window has been painted once, at most bound; true when
  // it has. False at once when there is no window (no display, or closed).
  bool AwaitFirstPaint(std::chrono::milliseconds bound);
  bool WasPainted() const;
  // The X window (0 before it is made, without a display and once closed).
  unsigned long GetWindowId() const;
  // Destroys the window and ends the thread; nothing the second time.
  void Close();

 private:
  struct Server;  // the connection, the window and the drawn image
  void Run();

  std::unique_ptr<Server> server_;
  int wake_[2] = {-1, -1};  // written by Close, read by the thread

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  unsigned long window_ = 0;
  bool painted_ = false;
  bool ended_ = false;  // the thread made no window or has let it go

  std::thread thread_;
};
