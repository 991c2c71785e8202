/*
 * Answers questions about X windows (size, place, title, state, colours, which process owns them)
 * and asks the window manager to close or maximise them. Each public function opens its own
 * connection to the display, reads or sends what it needs and closes it on return, so no X state
 * is carried between calls. Without a display the result is the empty one: false, 0, or an empty
 * list or text. The readers rest on two property helpers, while the requests share one sender that
 * posts a client message to the root window.
 */
#include "tests/support/window_capture.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <initializer_list>
#include <memory>

namespace qv_test {

namespace {

// One connection to $DISPLAY for the length of a call.
struct display_connection {
  display_connection() : display(XOpenDisplay(nullptr)) {}
  ~display_connection() {
    if (display != nullptr) XCloseDisplay(display);
  }
  // Null when the display can't be opened, so a function has to test it before its first Xlib
  // call. The destructor closes it on every early return.
  Display* display;
};

// The values of a property of 32-bit items (returned as longs by Xlib).
std::vector<unsigned long> long_property(Display* display, Window window, const char* name, Atom type) {
  std::vector<unsigned long> values;
  Atom actual_type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // Asks only for an atom that already exists: if no client has ever named the property, no window
  // can carry it, and the lookup leaves no new atom on the server.
  const Atom property = XInternAtom(display, name, True);
  if (property == None) return values;
  if (XGetWindowProperty(display, window, property, 0, 1024, False, type, &actual_type, &format, &count,
                         &after, &data) == Success &&
      data != nullptr) {
    if (format == 32) {
      // Xlib hands format 32 items over as an array of long, 8 bytes each on 64-bit Linux, so
      // reading them as 32-bit integers would split each value in two. A property of another type
      // arrives with a count of 0 and gives an empty list.
      const unsigned long* items = reinterpret_cast<const unsigned long*>(data);
      values.assign(items, items + count);
    }
    XFree(data);
  }
  return values;
}

std::string string_property(Display* display, Window window, const char* name, Atom type) {
  std::string value;
  Atom actual_type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const Atom property = XInternAtom(display, name, True);
  if (property == None) return value;
  // The length is counted in 32-bit units, so 4096 reads at most 16384 bytes; a longer text is cut
  // there.
  if (XGetWindowProperty(display, window, property, 0, 4096, False, type, &actual_type, &format, &count,
                         &after, &data) == Success &&
      data != nullptr) {
    if (format == 8) value.assign(reinterpret_cast<const char*>(data), count);
    XFree(data);
  }
  return value;
}

// Ignores errors of windows that vanish while they are read.
int ignore_errors(Display*, XErrorEvent*) {
  // Xlib ignores this value; what matters is that the handler returns, since the default one
  // prints the error and ends the process. The failed call then reports failure through its own
  // result. The handler is set for the whole process, not for one connection.
  return 0;
}

// Walks down the window tree from the given window. A window with WM_STATE is a client the window
// manager handles, often nested in a frame, so the search can't stop at the root's children. The
// walk ends at such a window whether or not its process matches, so its inner windows are never
// listed.
void collect_clients(Display* display, Window window, int pid, std::vector<unsigned long>& found) {
  const Atom wm_state = XInternAtom(display, "WM_STATE", True);
  if (wm_state != None && !long_property(display, window, "WM_STATE", wm_state).empty()) {
    const auto pids = long_property(display, window, "_NET_WM_PID", XA_CARDINAL);
    if (!pids.empty() && static_cast<int>(pids[0]) == pid) found.push_back(window);
    return;
  }
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) return;
  for (unsigned int i = 0; i < count; ++i) collect_clients(display, children[i], pid, found);
  if (children != nullptr) XFree(children);
}

}  // namespace

double colour_share(unsigned long window, int red, int green, int blue) {
  display_connection connection;
  Display* display = connection.display;
  if (!display) return 0;
  double share = 0;
  XWindowAttributes attributes{};
  // The contents of an unmapped window can't be read, hence the test for viewable. At least 10
  // pixels each way keeps the sample points distinct: a width of 10 gives columns 1 to 9.
  if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable &&
      attributes.width >= 10 && attributes.height >= 10) {
    if (XImage* image =
            XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap)) {
      int hits = 0, total = 0;
      for (int row = 1; row < 10; ++row) {
        for (int column = 1; column < 10; ++column) {
          // Samples a 9 by 9 grid at tenths of the size, leaving out the edges: a width of 200 is
          // read at x = 20, 40 up to 180. With 81 points, 27 hits give a share of 0.33.
          const unsigned long pixel = XGetPixel(image, image->width * column / 10, image->height * row / 10);
          const int r = (pixel >> 16) & 0xff, g = (pixel >> 8) & 0xff, b = pixel & 0xff;
          ++total;
          if (std::abs(r - red) <= 2 && std::abs(g - green) <= 2 && std::abs(b - blue) <= 2) ++hits;
        }
      }
      share = static_cast<double>(hits) / total;
      XDestroyImage(image);
    }
  }
  return share;
}

bool window_size(unsigned long window, int& width, int& height) {
  display_connection connection;
  if (!connection.display) return false;
  XWindowAttributes attributes{};
  const bool ok = XGetWindowAttributes(connection.display, window, &attributes) != 0;
  // Written even when the read failed, so the result has to be checked before the size is used.
  // Without a display both stay untouched.
  width = attributes.width;
  height = attributes.height;
  return ok;
}

bool window_origin(unsigned long window, int& x, int& y) {
  display_connection connection;
  if (!connection.display) return false;
  Window child = 0;
  // Translates the window's own corner (0, 0) to root coordinates. The position in its attributes
  // would be relative to the parent, which may be a window manager's frame.
  return XTranslateCoordinates(connection.display, window, DefaultRootWindow(connection.display), 0, 0, &x,
                               &y, &child) != 0;
}

unsigned long active_window() {
  display_connection connection;
  if (!connection.display) return 0;
  const auto values = long_property(connection.display, DefaultRootWindow(connection.display),
                                    "_NET_ACTIVE_WINDOW", XA_WINDOW);
  return values.empty() ? 0 : values[0];
}

bool is_viewable(unsigned long window) {
  display_connection connection;
  if (!connection.display) return false;
  XSetErrorHandler(ignore_errors);
  XWindowAttributes attributes{};
  // IsViewable also needs every ancestor to be mapped; a mapped window inside an unmapped one
  // gives false.
  return XGetWindowAttributes(connection.display, window, &attributes) != 0 &&
         attributes.map_state == IsViewable;
}

// Lists direct children only, in stacking order from bottom to top, with positions relative to the
// given window. A child that vanishes during the loop is left out.
std::vector<child_window> child_windows(unsigned long window) {
  std::vector<child_window> children;
  display_connection connection;
  if (!connection.display) return children;
  XSetErrorHandler(ignore_errors);
  Window root = 0, parent = 0;
  Window* list = nullptr;
  unsigned int count = 0;
  if (XQueryTree(connection.display, window, &root, &parent, &list, &count) == 0) return children;
  for (unsigned int i = 0; i < count; ++i) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(connection.display, list[i], &attributes) == 0) continue;
    child_window child;
    child.id = list[i];
    child.x = attributes.x;
    child.y = attributes.y;
    child.width = attributes.width;
    child.height = attributes.height;
    child.viewable = attributes.map_state == IsViewable;
    children.push_back(child);
  }
  if (list != nullptr) XFree(list);
  return children;
}

bool is_minimised(unsigned long window) {
  display_connection connection;
  Display* display = connection.display;
  if (!display) return false;
  XSetErrorHandler(ignore_errors);
  const Atom wm_state = XInternAtom(display, "WM_STATE", True);
  // Two signs count, and either is enough: the state in the first item of WM_STATE, or the hidden
  // atom among those in _NET_WM_STATE.
  if (wm_state != None) {
    const auto state = long_property(display, window, "WM_STATE", wm_state);
    if (!state.empty() && state[0] == IconicState) return true;
  }
  const Atom hidden = XInternAtom(display, "_NET_WM_STATE_HIDDEN", True);
  for (unsigned long atom : long_property(display, window, "_NET_WM_STATE", XA_ATOM)) {
    if (hidden != None && atom == hidden) return true;
  }
  return false;
}

std::vector<unsigned long> client_windows_of(int pid) {
  std::vector<unsigned long> found;
  display_connection connection;
  if (!connection.display) return found;
  XSetErrorHandler(ignore_errors);
  collect_clients(connection.display, DefaultRootWindow(connection.display), pid, found);
  return found;
}

std::vector<unsigned long> popup_windows_of(int pid) {
  std::vector<unsigned long> found;
  display_connection connection;
  Display* display = connection.display;
  if (!display) return found;
  XSetErrorHandler(ignore_errors);
  Window root = 0, parent = 0;
  Window* list = nullptr;
  unsigned int count = 0;
  // The root's direct children are enough here, because a window manager doesn't put
  // override-redirect windows into frames.
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &list, &count) == 0) return found;
  const Atom cardinal = XA_CARDINAL;
  for (unsigned int i = 0; i < count; ++i) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, list[i], &attributes) == 0) continue;
    // Of the windows kept here, those wholly left of or above the screen are dropped next: x =
    // -200 with width 100 ends at -100 and goes, x = -50 ends at 50 and stays.
    if (!attributes.override_redirect || attributes.map_state != IsViewable) continue;
    // The toolkit keeps windows of its own mapped off the screen.
    if (attributes.x + attributes.width <= 0 || attributes.y + attributes.height <= 0) continue;
    const auto owner = long_property(display, list[i], "_NET_WM_PID", cardinal);
    if (!owner.empty() && static_cast<int>(owner[0]) == pid) found.push_back(list[i]);
  }
  if (list != nullptr) XFree(list);
  return found;
}

std::string window_title(unsigned long window) {
  display_connection connection;
  Display* display = connection.display;
  if (!display) return std::string();
  XSetErrorHandler(ignore_errors);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", True);
  std::string title = utf8 == None ? std::string() : string_property(display, window, "_NET_WM_NAME", utf8);
  // Falls back to the older property when the UTF-8 title is missing or empty. Only type STRING is
  // accepted, and its bytes are returned without conversion.
  if (title.empty()) title = string_property(display, window, "WM_NAME", XA_STRING);
  return title;
}

}  // namespace qv_test

namespace qv_test {

namespace {

// Sends the window manager a request about a window, as a pager does for a
// user: a client message to the root window with up to four values.
bool send_window_manager_request(unsigned long window, const char* type, std::initializer_list<long> values) {
  display_connection connection;
  Display* display = connection.display;
  if (!display) return false;
  XSetErrorHandler(ignore_errors);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, type, False);
  event.xclient.format = 32;
  int at = 0;
  for (long value : values) event.xclient.data.l[at++] = value;
  // These two masks on the root window address the message to the window manager, which selects
  // for them there. Values not given stay 0, as the event starts zeroed.
  const Status sent = XSendEvent(display, DefaultRootWindow(display), False,
                                 SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XSync(display, False);
  // True means the message was sent, not that the window manager acted on it; a caller has to
  // watch for the effect.
  return sent != 0;
}

}  // namespace

bool request_close(unsigned long window) {
  // The time, and the source: a pager, as a user's own request.
  return send_window_manager_request(window, "_NET_CLOSE_WINDOW", {CurrentTime, 2});
}

namespace {

// Adds (1) or removes (0) both maximised states; the source: a pager, as a
// user's own request.
bool request_maximised_state(unsigned long window, long action) {
  display_connection probe;
  if (!probe.display) return false;
  // Atoms belong to the server, not to a connection, so these stay valid in the message the sender
  // posts over its own connection.
  const long vertical = static_cast<long>(XInternAtom(probe.display, "_NET_WM_STATE_MAXIMIZED_VERT", False));
  const long horizontal =
      static_cast<long>(XInternAtom(probe.display, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
  return send_window_manager_request(window, "_NET_WM_STATE", {action, vertical, horizontal, 2});
}

}  // namespace

bool request_maximise(unsigned long window) {
  return request_maximised_state(window, 1);
}

bool request_unmaximise(unsigned long window) {
  return request_maximised_state(window, 0);
}

// Finds out by trying to grab the pointer itself. A fresh connection is a separate client, so a
// grab held by this same process over another connection counts too.
bool pointer_grabbed_elsewhere() {
  display_connection connection;
  if (connection.display == nullptr) return false;
  const int status = XGrabPointer(connection.display, DefaultRootWindow(connection.display), False,
                                  ButtonPressMask | ButtonReleaseMask, GrabModeAsync, GrabModeAsync, None,
                                  None, CurrentTime);
  // A successful grab means that nobody else held the pointer; it's released at once so that
  // clicks reach other windows again.
  if (status == GrabSuccess) XUngrabPointer(connection.display, CurrentTime);
  XSync(connection.display, False);
  return status == AlreadyGrabbed || status == GrabFrozen;
}

}  // namespace qv_test
