/*
 * Answers each axis separately: a positive test value wins, otherwise the display is asked anew on
 * every call.
 */
#include "app/controls/screen_dpi.h"

#include <wx/app.h>
#include <wx/dcscreen.h>

namespace {

int g_testX = 0;
int g_testY = 0;

wxSize ScreenPpi() {
  if (wxTheApp == nullptr) return wxSize(96, 96);
  const wxSize ppi = wxScreenDC().GetPPI();
  // Each axis falls back to 96 by itself.
  return wxSize(ppi.x > 0 ? ppi.x : 96, ppi.y > 0 ? ppi.y : 96);
}

}  // namespace

int ScreenDpiX() {
  return g_testX > 0 ? g_testX : ScreenPpi().x;
}

int ScreenDpiY() {
  return g_testY > 0 ? g_testY : ScreenPpi().y;
}

void SetScreenDpiForTesting(int dpiX, int dpiY) {
  g_testX = dpiX;
  g_testY = dpiY;
}
