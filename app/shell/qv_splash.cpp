#include "app/shell/qv_splash.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>

#include <gtk/gtk.h>

#include "app/controls/resource_images.h"

namespace {

constexpr unsigned int IDB_SPLASH = 311;
const char kVersion[] = "1.3.1";

gboolean EndWait(gpointer flag) {
  *static_cast<bool*>(flag) = true;
  return G_SOURCE_REMOVE;
}

}  // namespace

wxString CQVSplash::Notice() {
  return wxString::FromUTF8("\xC2\xA9 2009-2012 Tallowmere. All rights reserved.");
}

wxString CQVSplash::VersionText() {
  return wxString("ver. ") + kVersion;
}

CQVSplash::CQVSplash(wxWindow* parent) {
  bitmap_ = LoadResourceBitmap(IDB_SPLASH);
  const wxSize size = bitmap_.IsOk() ? bitmap_.GetSize() : wxSize(420, 260);
  // A window with a thin border and no caption, of its own (not kept above
  // the main window, which is not shown yet), so it is centred on the
  // screen. It is resizable for GTK only: a GTK window that may not be
  // resized takes the size of its contents, and this one has none.
  window_ = new wxFrame(nullptr, wxID_ANY, wxString(), wxDefaultPosition, size,
                        wxBORDER_SIMPLE | wxFRAME_NO_TASKBAR | wxSTAY_ON_TOP | wxRESIZE_BORDER);
  (void)parent;
  window_->SetClientSize(size);
  window_->SetMinClientSize(size);
  window_->SetBackgroundStyle(wxBG_STYLE_PAINT);
  window_->Bind(wxEVT_PAINT, &CQVSplash::OnPaint, this);
  window_->CentreOnScreen();
  window_->Show();
  // The map request reaches the X server now; the window manager maps the
  // window while the caller goes on with work that shows nothing.
  gdk_display_flush(gdk_display_get_default());
}

void CQVSplash::AwaitFirstPaint() {
  if (window_ == nullptr || painted_) return;
  bool timedOut = false;
  const guint timer = g_timeout_add(static_cast<guint>(kFirstPaintBound.count()), EndWait, &timedOut);
  while (!painted_ && !timedOut) g_main_context_iteration(nullptr, TRUE);
  if (!timedOut) g_source_remove(timer);
  // What the paint drew reaches the X server before this thread blocks.
  gdk_display_flush(gdk_display_get_default());
}

CQVSplash::~CQVSplash() {
  Close();
}

void CQVSplash::Close() {
  if (window_ == nullptr) return;
  window_->Unbind(wxEVT_PAINT, &CQVSplash::OnPaint, this);
  // Destroyed at once: the window may not wait for an idle time that the
  // blocked user-interface thread would give it much later.
  delete window_;
  window_ = nullptr;
}

void CQVSplash::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(window_);
  const wxSize client = window_->GetClientSize();
  if (bitmap_.IsOk()) {
    dc.DrawBitmap(bitmap_, 0, 0);
  } else {
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();
  }
  wxFont font(wxFontInfo(8).Family(wxFONTFAMILY_SWISS));
  dc.SetFont(font);
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  dc.SetTextForeground(wxColour(0xC8, 0xC8, 0xC8));
  dc.DrawText(VersionText(), 10, client.GetHeight() - 20);
  dc.SetTextForeground(*wxBLACK);
  const wxString notice = Notice();
  const wxSize extent = dc.GetTextExtent(notice);
  dc.DrawText(notice, client.GetWidth() / 2 - extent.GetWidth() / 2, client.GetHeight() - 20);
  painted_ = true;
}
