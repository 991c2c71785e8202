/*
 * Hands a single splash window from program start to the main frame's creation. StartEarly parks
 * it in a function-local static, and the next CQVSplash moves it out or makes its own. From then
 * on that object owns the window and destroys it in Close or its destructor.
 */
#include "app/shell/qv_splash.h"

#include <utility>

#include "app/controls/resource_images.h"
#include "app/shell/splash_window.h"
#include "app/utl/folders.h"
#include "app/utl/module_text.h"
#include "qv_version.h"

namespace {

const char kPicture[] = "311.png";

std::unique_ptr<SplashWindow>& Early() {
  static std::unique_ptr<SplashWindow> early;
  return early;
}

std::unique_ptr<SplashWindow> MakeSplash(const wxString& dataFolder) {
  return std::make_unique<SplashWindow>(
      utl::ToUtf8(dataFolder + "/" + kPicture),
      SplashWindow::Texts{utl::ToUtf8(CQVSplash::VersionText()), utl::ToUtf8(CQVSplash::Notice())});
}

}  // namespace

wxString CQVSplash::Notice() {
  return wxString::FromUTF8("\xC2\xA9 2009-2012 Tallowmere. All rights reserved.");
}

wxString CQVSplash::VersionText() {
  return wxString("ver. ") + QV_VERSION;
}

void CQVSplash::StartEarly() {
  if (!Early()) Early() = MakeSplash(utl::GetModuleFolder() + "data");
}

void CQVSplash::EndEarly() {
  Early().reset();
}

CQVSplash::CQVSplash(wxWindow* parent) {
  (void)parent;
  // Moving leaves the static empty, so a later EndEarly destroys nothing and a second CQVSplash
  // makes a new window.
  window_ = Early() ? std::move(Early()) : MakeSplash(GetResourceFolder());
}

CQVSplash::~CQVSplash() {
  Close();
}

void CQVSplash::AwaitFirstPaint() {
  if (window_) window_->AwaitFirstPaint(kFirstPaintBound);
}

unsigned long CQVSplash::GetWindowId() const {
  return window_ ? window_->GetWindowId() : 0;
}

void CQVSplash::Close() {
  window_.reset();
}
