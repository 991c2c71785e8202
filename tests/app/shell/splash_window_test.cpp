// The splash's window on its own connection and thread, on the private
// display with its window manager: mapped and painted without the toolkit's
// main loop, its texts where they belong, black without its picture, gone
// when closed; without a display nothing waits.

#include "app/shell/splash_window.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "qv_version.h"
#include "tests/support/eventually.h"
#include "tests/support/scoped_env.h"
#include "tests/support/screen_pixels.h"
#include "tests/support/window_capture.h"

namespace {

using namespace std::chrono_literals;

const SplashWindow::Texts kTexts{"ver. " QV_VERSION, "\xC2\xA9 2009-2012 Tallowmere. All rights reserved."};

TEST(SplashWindowTest, MapsAndPaintsOnItsOwnThreadAndGoesWhenClosed) {
  if (!qv_test::window_manager_running()) GTEST_SKIP() << "needs the private display's window manager";
  // No picture file: the window is black, of the picture's usual size.
  SplashWindow splash(QV_OUTPUT_DIR "/data/no-such-picture.png", kTexts);
  // Nothing here runs a main loop: the splash's thread does all of it.
  ASSERT_TRUE(splash.AwaitFirstPaint(20s));
  EXPECT_TRUE(splash.WasPainted());
  const unsigned long window = splash.GetWindowId();
  ASSERT_NE(window, 0u);
  EXPECT_TRUE(qv_test::eventually([&] {
    const auto windows = qv_test::client_windows_of(::getpid());
    return windows.size() == 1 && windows[0] == window && qv_test::is_viewable(window);
  })) << "a managed window of this process";
  int width = 0, height = 0, x = 0, y = 0;
  ASSERT_TRUE(qv_test::window_size(window, width, height));
  EXPECT_EQ(width, 420);
  EXPECT_EQ(height, 260);
  ASSERT_TRUE(qv_test::window_origin(window, x, y));

  qv_test::screen_image image;
  ASSERT_TRUE(qv_test::eventually([&] {
    image = qv_test::capture_screen(x, y, width, height);
    return !image.empty() && image.count(x + 10, y + height - 20, 60, 16, 0xC8C8C8, 40) > 10;
  })) << "the version in light grey at (10, height - 20)";
  EXPECT_EQ(image.count(x, y, width, height - 30, 0x000000, 0), width * (height - 30))
      << "black above the texts";

  splash.Close();
  EXPECT_EQ(splash.GetWindowId(), 0u);
  EXPECT_TRUE(qv_test::eventually([&] { return qv_test::client_windows_of(::getpid()).empty(); }))
      << "the window is gone";
  splash.Close();
}

TEST(SplashWindowTest, WithoutADisplayNothingWaits) {
  qv_test::scoped_env display("DISPLAY", ":65000");
  const auto start = std::chrono::steady_clock::now();
  SplashWindow splash(QV_OUTPUT_DIR "/data/311.png", kTexts);
  EXPECT_FALSE(splash.AwaitFirstPaint(20s));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
  EXPECT_EQ(splash.GetWindowId(), 0u);
  EXPECT_FALSE(splash.WasPainted());
}

}  // namespace
