#include "app/shell/splash_window.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo-xlib.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <utility>

namespace {

constexpr int kDefaultWidth = 420;
constexpr int kDefaultHeight = 260;
// Where the texts stand: x of the version, distance of the line's top from
// the bottom.
constexpr int kTextLeft = 10;
constexpr int kTextAboveBottom = 20;
const char kFont[] = "Sans 8";

Atom Intern(Display* display, const char* name) {
  return XInternAtom(display, name, False);
}

void SetAtoms(Display* display, Window window, const char* property,
              std::initializer_list<const char*> names) {
  Atom atoms[4];
  int count = 0;
  for (const char* name : names) atoms[count++] = Intern(display, name);
  XChangeProperty(display, window, Intern(display, property), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(atoms), count);
}

// What a window manager reads before it maps the window: no frame, a splash
// above the others, out of the task bar and pager, its place and size fixed,
// no keyboard.
void DescribeToWindowManager(Display* display, Window window, int x, int y, int width, int height) {
  XSizeHints* size = XAllocSizeHints();
  if (size != nullptr) {
    size->flags = USPosition | PPosition | USSize | PSize | PMinSize | PMaxSize;
    size->x = x;
    size->y = y;
    size->width = size->min_width = size->max_width = width;
    size->height = size->min_height = size->max_height = height;
    XSetWMNormalHints(display, window, size);
    XFree(size);
  }
  XWMHints* hints = XAllocWMHints();
  if (hints != nullptr) {
    hints->flags = InputHint | StateHint;
    hints->input = False;
    hints->initial_state = NormalState;
    XSetWMHints(display, window, hints);
    XFree(hints);
  }
  char name[] = "quenvar";
  char className[] = "Quenvar";
  XClassHint classHint{name, className};
  XSetClassHint(display, window, &classHint);
  XStoreName(display, window, "");

  const long pid = static_cast<long>(::getpid());
  XChangeProperty(display, window, Intern(display, "_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);
  SetAtoms(display, window, "_NET_WM_WINDOW_TYPE", {"_NET_WM_WINDOW_TYPE_SPLASH"});
  SetAtoms(display, window, "_NET_WM_STATE",
           {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"});
  // The Motif hints' decorations field, set to none.
  const long motif[5] = {2, 0, 0, 0, 0};
  const Atom motifAtom = Intern(display, "_MOTIF_WM_HINTS");
  XChangeProperty(display, window, motifAtom, motifAtom, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(motif), 5);
}

// Draws the picture and the two texts into the window.
void PaintSplash(Display* display, Window window, cairo_surface_t* picture,
                 const SplashWindow::Texts& texts) {
  XWindowAttributes shape;
  if (!XGetWindowAttributes(display, window, &shape)) return;
  cairo_surface_t* surface =
      cairo_xlib_surface_create(display, window, shape.visual, shape.width, shape.height);
  cairo_t* cr = cairo_create(surface);
  if (picture != nullptr) {
    cairo_set_source_surface(cr, picture, 0, 0);
  } else {
    cairo_set_source_rgb(cr, 0, 0, 0);
  }
  cairo_paint(cr);

  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_from_string(kFont);
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
  const double line = shape.height - kTextAboveBottom;

  pango_layout_set_text(layout, texts.version.c_str(), -1);
  cairo_set_source_rgb(cr, 0xC8 / 255.0, 0xC8 / 255.0, 0xC8 / 255.0);
  cairo_move_to(cr, kTextLeft, line);
  pango_cairo_show_layout(cr, layout);

  pango_layout_set_text(layout, texts.notice.c_str(), -1);
  int noticeWidth = 0;
  int noticeHeight = 0;
  pango_layout_get_pixel_size(layout, &noticeWidth, &noticeHeight);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_move_to(cr, shape.width / 2 - noticeWidth / 2, line);
  pango_cairo_show_layout(cr, layout);

  g_object_unref(layout);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
  XFlush(display);
}

}  // namespace

SplashWindow::SplashWindow(std::string picturePath, Texts texts)
    : picturePath_(std::move(picturePath)), texts_(std::move(texts)) {
  if (::pipe2(wake_, O_CLOEXEC) != 0) {
    wake_[0] = wake_[1] = -1;
    ended_ = true;
    return;
  }
  thread_ = std::thread([this] { Run(); });
}

SplashWindow::~SplashWindow() {
  Close();
  for (int fd : wake_) {
    if (fd >= 0) ::close(fd);
  }
}

bool SplashWindow::AwaitFirstPaint(std::chrono::milliseconds bound) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait_for(lock, bound, [this] { return painted_ || ended_; });
  return painted_ && !ended_;
}

bool SplashWindow::WasPainted() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return painted_;
}

unsigned long SplashWindow::GetWindowId() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return ended_ ? 0 : window_;
}

void SplashWindow::Close() {
  if (!thread_.joinable()) return;
  const char stop = 1;
  while (::write(wake_[1], &stop, 1) < 0 && errno == EINTR) {
  }
  thread_.join();
}

void SplashWindow::Run() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::lock_guard<std::mutex> lock(mutex_);
    ended_ = true;
    changed_.notify_all();
    return;
  }
  const int screen = DefaultScreen(display);
  cairo_surface_t* picture = cairo_image_surface_create_from_png(picturePath_.c_str());
  if (cairo_surface_status(picture) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(picture);
    picture = nullptr;
  }
  const int width = picture != nullptr ? cairo_image_surface_get_width(picture) : kDefaultWidth;
  const int height = picture != nullptr ? cairo_image_surface_get_height(picture) : kDefaultHeight;
  const int x = (DisplayWidth(display, screen) - width) / 2;
  const int y = (DisplayHeight(display, screen) - height) / 2;

  XSetWindowAttributes attributes{};
  attributes.background_pixel = BlackPixel(display, screen);
  attributes.event_mask = ExposureMask | StructureNotifyMask;
  const Window window = XCreateWindow(
      display, RootWindow(display, screen), x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
      0, CopyFromParent, InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &attributes);
  DescribeToWindowManager(display, window, x, y, width, height);
  XMapWindow(display, window);
  XFlush(display);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    window_ = window;
  }

  bool stop = false;
  while (!stop) {
    while (!stop && XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == Expose && event.xexpose.count == 0) {
        PaintSplash(display, window, picture, texts_);
        std::lock_guard<std::mutex> lock(mutex_);
        painted_ = true;
        changed_.notify_all();
      }
    }
    pollfd waits[2] = {{ConnectionNumber(display), POLLIN, 0}, {wake_[0], POLLIN, 0}};
    if (::poll(waits, 2, -1) < 0 && errno != EINTR) break;
    if (waits[1].revents != 0) stop = true;
    // The server went away: nothing more will come.
    if ((waits[0].revents & (POLLHUP | POLLERR)) != 0) stop = true;
  }

  {
    std::lock_guard<std::mutex> lock(mutex_);
    ended_ = true;
    changed_.notify_all();
  }
  XDestroyWindow(display, window);
  XSync(display, False);
  if (picture != nullptr) cairo_surface_destroy(picture);
  XCloseDisplay(display);
}
