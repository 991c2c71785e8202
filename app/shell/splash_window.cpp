/*
 * Shows a start-up picture with two lines of text in its own X window, over its own display
 * connection, and repaints it from its own thread. The constructor creates and maps the window,
 * draws the finished image in memory and only then starts the thread, whose loop copies that image
 * to the window on each exposure. Close wakes the loop through a pipe, joins the thread and then
 * frees the X objects, so the connection is used by one thread at a time. Callers learn the state
 * from painted_ and ended_, which are shared under mutex_ and announced through changed_.
 */
#include "app/shell/splash_window.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace {

// Size of the window when the picture cannot be read; otherwise the picture's own size is used.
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

// Takes at most four names, the size of the local array. Xlib expects format 32 data as an array
// of longs, which is what Atom is, so the array can be passed as it stands.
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
    // Equal minimum and maximum sizes are how a window tells the window manager that it cannot be
    // resized.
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
  // XClassHint has non-const char pointers, so the names live in local arrays instead of literals.
  char name[] = "quenvar";
  char className[] = "Quenvar";
  XClassHint classHint{name, className};
  XSetClassHint(display, window, &classHint);
  XStoreName(display, window, "");

  // Must be a long even though a pid is an int: Xlib reads format 32 items as longs, also where a
  // long has 64 bits.
  const long pid = static_cast<long>(::getpid());
  XChangeProperty(display, window, Intern(display, "_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);
  SetAtoms(display, window, "_NET_WM_WINDOW_TYPE", {"_NET_WM_WINDOW_TYPE_SPLASH"});
  SetAtoms(display, window, "_NET_WM_STATE",
           {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"});
  // The Motif hints' decorations field, set to none.
  const long motif[5] = {2, 0, 0, 0, 0};
  // The type of this property is the same atom as its name, hence the argument given twice.
  const Atom motifAtom = Intern(display, "_MOTIF_WM_HINTS");
  XChangeProperty(display, window, motifAtom, motifAtom, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(motif), 5);
}

// The splash as a person sees it: the picture (black without one) and the
// two texts, drawn into an image of its size.
cairo_surface_t* DrawSplash(cairo_surface_t* picture, int width, int height,
                            const SplashWindow::Texts& texts) {
  // The caller owns the returned surface. RGB24 keeps each pixel in a 32-bit word with the top
  // byte unused, the layout ToServerImage reads.
  cairo_surface_t* drawn = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(drawn);
  if (picture != nullptr) {
    cairo_set_source_surface(cr, picture, 0, 0);
  } else {
    cairo_set_source_rgb(cr, 0, 0, 0);
  }
  cairo_paint(cr);

  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_from_string(kFont);
  pango_layout_set_font_description(layout, font);
  // The layout has taken its own copy of the font description, so this one can go at once.
  pango_font_description_free(font);
  // Top of the text line: 240 in a window 260 high. Both texts share it.
  const double line = height - kTextAboveBottom;

  pango_layout_set_text(layout, texts.version.c_str(), -1);
  cairo_set_source_rgb(cr, 0xC8 / 255.0, 0xC8 / 255.0, 0xC8 / 255.0);
  cairo_move_to(cr, kTextLeft, line);
  pango_cairo_show_layout(cr, layout);

  pango_layout_set_text(layout, texts.notice.c_str(), -1);
  int noticeWidth = 0;
  int noticeHeight = 0;
  // The notice is centred, so its width must be measured before it is placed: 101 pixels wide in a
  // window of 420 gives x = 210 - 50 = 160.
  pango_layout_get_pixel_size(layout, &noticeWidth, &noticeHeight);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_move_to(cr, width / 2 - noticeWidth / 2, line);
  pango_cairo_show_layout(cr, layout);

  g_object_unref(layout);
  cairo_destroy(cr);
  // Finishes any pending drawing, because ToServerImage reads the pixel memory directly.
  cairo_surface_flush(drawn);
  return drawn;
}

// One channel of 8 bits placed in a visual's mask.
unsigned long Channel(unsigned value, unsigned long mask) {
  // Without a set bit the search for the shift below would not end properly.
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1) == 0) ++shift;
  int bits = 0;
  while (((mask >> (shift + bits)) & 1) != 0) ++bits;
  // For the 5-bit mask 0xF800, shift is 11 and bits is 5: 200 >> 3 is 25, and 25 << 11 is 0xC800.
  // A 10-bit channel shifts the value up by 2 instead.
  const unsigned long scaled =
      bits >= 8 ? static_cast<unsigned long>(value) << (bits - 8) : value >> (8 - bits);
  return (scaled << shift) & mask;
}

// The drawn image in the screen's own pixel format; null when the screen's
// visual is not a true-colour one.
XImage* ToServerImage(Display* display, int screen, cairo_surface_t* drawn) {
  Visual* visual = DefaultVisual(display, screen);
  // Only a true-colour visual has fixed masks from which a pixel value can be computed. The caller
  // must cope with null.
  if (visual->c_class != TrueColor) return nullptr;
  const int width = cairo_image_surface_get_width(drawn);
  const int height = cairo_image_surface_get_height(drawn);
  XImage* image =
      XCreateImage(display, visual, static_cast<unsigned>(DefaultDepth(display, screen)), ZPixmap, 0, nullptr,
                   static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
  if (image == nullptr) return nullptr;
  // Allocated after XCreateImage because Xlib works out bytes_per_line when given 0. It has to
  // come from malloc, since XDestroyImage frees the data along with the image.
  image->data = static_cast<char*>(std::malloc(static_cast<std::size_t>(image->bytes_per_line) * height));
  if (image->data == nullptr) {
    XDestroyImage(image);
    return nullptr;
  }
  const unsigned char* rows = cairo_image_surface_get_data(drawn);
  const int stride = cairo_image_surface_get_stride(drawn);
  for (int y = 0; y < height; ++y) {
    // Rows are found by cairo's stride, which may be wider than the pixels. Each pixel is a
    // native-endian word, so the shifts below work on either byte order.
    const auto* row = reinterpret_cast<const std::uint32_t*>(rows + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < width; ++x) {
      const std::uint32_t rgb = row[x];
      // XPutPixel takes care of the image's depth and byte order, so only the channel masks matter
      // here.
      XPutPixel(image, x, y,
                Channel((rgb >> 16) & 0xFF, visual->red_mask) |
                    Channel((rgb >> 8) & 0xFF, visual->green_mask) | Channel(rgb & 0xFF, visual->blue_mask));
    }
  }
  return image;
}

}  // namespace

// Owns the connection and all that was made on it. The connection is closed last because the other
// calls need it, and without a null check, so a Server may exist only once display is open.
struct SplashWindow::Server {
  ~Server() {
    if (image != nullptr) XDestroyImage(image);
    if (gc != nullptr) XFreeGC(display, gc);
    if (window != 0) XDestroyWindow(display, window);
    XCloseDisplay(display);
  }

  Display* display = nullptr;
  Window window = 0;
  GC gc = nullptr;
  XImage* image = nullptr;  // null: the window shows its black background
  int width = 0;
  int height = 0;
};

SplashWindow::SplashWindow(std::string picturePath, Texts texts) {
  Display* display = XOpenDisplay(nullptr);
  // The pipe is tried only if the display opened. If either fails, there is no server and no
  // thread: ended_ makes AwaitFirstPaint return false at once, and the -1 descriptors are skipped
  // by the destructor.
  if (display == nullptr || ::pipe2(wake_, O_CLOEXEC) != 0) {
    if (display != nullptr) XCloseDisplay(display);
    wake_[0] = wake_[1] = -1;
    ended_ = true;
    return;
  }
  server_ = std::make_unique<Server>();
  Server& server = *server_;
  server.display = display;
  const int screen = DefaultScreen(display);
  cairo_surface_t* picture = cairo_image_surface_create_from_png(picturePath.c_str());
  // On failure cairo returns an error surface instead of null, and that too must be destroyed.
  // From here on, null means there is no picture.
  if (cairo_surface_status(picture) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(picture);
    picture = nullptr;
  }
  server.width = picture != nullptr ? cairo_image_surface_get_width(picture) : kDefaultWidth;
  server.height = picture != nullptr ? cairo_image_surface_get_height(picture) : kDefaultHeight;
  // Centred on the default screen: 1920 wide with a 420 window gives x = 750.
  const int x = (DisplayWidth(display, screen) - server.width) / 2;
  const int y = (DisplayHeight(display, screen) - server.height) / 2;
  XSetWindowAttributes attributes{};
  attributes.background_pixel = BlackPixel(display, screen);
  // Exposures are selected at creation, before the window is mapped, so the first one is not
  // missed.
  attributes.event_mask = ExposureMask | StructureNotifyMask;
  server.window =
      XCreateWindow(display, RootWindow(display, screen), x, y, static_cast<unsigned>(server.width),
                    static_cast<unsigned>(server.height), 0, CopyFromParent, InputOutput, CopyFromParent,
                    CWBackPixel | CWEventMask, &attributes);
  server.gc = XCreateGC(display, server.window, 0, nullptr);
  // Has to come before XMapWindow, since the window manager reads these properties when it handles
  // the map request.
  DescribeToWindowManager(display, server.window, x, y, server.width, server.height);
  // The window manager maps the window while the picture and the texts are
  // drawn here; its first paint waits for the thread, which starts with the
  // drawing done.
  XMapWindow(display, server.window);
  // Sends the buffered requests now; otherwise they could sit in Xlib's buffer while the drawing
  // goes on.
  XFlush(display);
  cairo_surface_t* drawn = DrawSplash(picture, server.width, server.height, texts);
  server.image = ToServerImage(display, screen, drawn);
  cairo_surface_destroy(drawn);
  if (picture != nullptr) cairo_surface_destroy(picture);
  window_ = server.window;
  // Started last, with server_ and window_ complete, because Run uses the connection without a
  // lock and this thread must leave it alone until the join.
  thread_ = std::thread([this] { Run(); });
}

// Close comes first: the thread polls wake_[0], so the descriptors may go only after it has been
// joined.
SplashWindow::~SplashWindow() {
  Close();
  for (int fd : wake_) {
    if (fd >= 0) ::close(fd);
  }
}

// False when the time runs out, when the splash never started, and also when it was painted but
// has since been closed. A paint that came before the call is seen at once.
bool SplashWindow::AwaitFirstPaint(std::chrono::milliseconds bound) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait_for(lock, bound, [this] { return painted_ || ended_; });
  return painted_ && !ended_;
}

// Stays true after Close, unlike the answer of AwaitFirstPaint.
bool SplashWindow::WasPainted() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return painted_;
}

unsigned long SplashWindow::GetWindowId() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return ended_ ? 0 : window_;
}

// Can be called again: after the first time the thread is no longer joinable and server_ is
// already null. The destructor relies on this.
void SplashWindow::Close() {
  if (thread_.joinable()) {
    const char stop = 1;
    // Retried when a signal interrupts it, because without this byte the join below could wait
    // without end.
    while (::write(wake_[1], &stop, 1) < 0 && errno == EINTR) {
    }
    thread_.join();
  }
  // The window and the connection go on this thread, the thread's work done.
  server_.reset();
  // Locked only after the join: Run takes mutex_ when it paints, so holding it while waiting for
  // the thread could deadlock.
  std::lock_guard<std::mutex> lock(mutex_);
  ended_ = true;
  changed_.notify_all();
}

void SplashWindow::Run() {
  Server& server = *server_;
  Display* display = server.display;
  for (;;) {
    // Emptied before each poll, because events Xlib has already read into its own queue no longer
    // show on the socket and poll would sleep over them.
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      // count tells how many exposures of the same batch are still to come. For counts 2, 1, 0
      // only the last paints, and it copies the whole image.
      if (event.type != Expose || event.xexpose.count != 0) continue;
      if (server.image != nullptr) {
        XPutImage(display, server.window, server.gc, server.image, 0, 0, 0, 0,
                  static_cast<unsigned>(server.width), static_cast<unsigned>(server.height));
      }
      // Sent before painted_ is set, so a waiter is not told of a paint still in the buffer.
      // Without an image, the black background counts as painted.
      XFlush(display);
      std::lock_guard<std::mutex> lock(mutex_);
      painted_ = true;
      changed_.notify_all();
    }
    pollfd waits[2] = {{ConnectionNumber(display), POLLIN, 0}, {wake_[0], POLLIN, 0}};
    // waits is rebuilt each round with revents at 0, so after an interrupted poll the tests below
    // fail and the loop goes round again.
    if (::poll(waits, 2, -1) < 0 && errno != EINTR) return;
    // The byte is left unread: anything on the pipe means stop, and the pipe is not used again.
    if (waits[1].revents != 0) return;
    // The server went away: nothing more will come.
    if ((waits[0].revents & (POLLHUP | POLLERR)) != 0) return;
  }
}
