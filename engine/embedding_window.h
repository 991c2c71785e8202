#pragma once

// The window between an engine browser, drawn by its plugin host process,
// and the view of the main program that shows it: a GtkSocket into which the
// host plugs its own window (XEMBED).
//
//   auto window = std::make_shared<qvengine::IpEmbeddingWindow>(id, provider);
//   window->create(view_container);          // GTK thread; realised at once
//   send_create_browser(window->socket_id());
//   ...
//   window->park();                          // the browser ends: hidden
//   window.reset();                          // GTK thread: the socket goes
//
// While the host runs, its plug covers the socket and the socket draws
// nothing of its own but white. When the host process has crashed or was
// terminated, its plug is gone; the socket stays (its "plug-removed"
// handler keeps it) and each draw shows, on white, at (20, 20) in the
// desktop's sans font at 12 points:
//   crashed:          "Plugin process has crashed. Please restart the application."
//   hung terminated:  "Plugin process has stopped responding and has been
//                      terminated. Please restart the application."
// The first draw that sees either status chooses the text; it never changes
// afterwards. Each draw also asks for a repaint of the browser (the
// provider's coalesced repaint request), when one is set.
//
// Each size request of the plug (a ConfigureRequest on the socket) is
// answered at once with a synthetic ConfigureNotify of the plug's present
// geometry, whether the socket is shown or not; the socket still sizes the
// plug as before. A plug left unanswered would never paint.
//
// Threads: made anywhere; create, park, draws and destruction run on the
// GTK thread (gtk_thread.h). The process status is read without a lock,
// through the status source, which outlives the window.

#include <memory>

#include <boost/function.hpp>

#include "engine/engine_export.h"
#include "engine/process_status.h"
#include "engine/process_status_source.h"
#include "tools/module_string.h"

struct _GtkWidget;

namespace qvengine {

class QVENGINE_API IpEmbeddingWindow {
 public:
  static const char16_t kCrashedText[];
  static const char16_t kHungTerminatedText[];

  // The window of browser_id, painting the status that status reads (a
  // provider's host process).
  IpEmbeddingWindow(int browser_id, const process_status_source* status);
  // The same with the status read from a function (tests, other owners).
  IpEmbeddingWindow(int browser_id, boost::function<process_status::E()> status);
  IpEmbeddingWindow(const IpEmbeddingWindow&) = delete;
  IpEmbeddingWindow& operator=(const IpEmbeddingWindow&) = delete;
  // Destroys the socket (GTK thread).
  ~IpEmbeddingWindow();

  // Makes the socket inside container (a GtkContainer) and realises it, so
  // that its X11 window id exists. False without a display or container.
  bool create(_GtkWidget* container);

  // Hides the socket (the browser ended); it stays where it is until
  // destroyed. The engine's parking window is a hidden window, so a hidden
  // socket is parked.
  void park();

  // The repaint request each draw makes (browser id); empty: none.
  void set_repaint_request(boost::function<void(int)> request) { repaint_request_ = std::move(request); }

  int browser_id() const { return browser_id_; }
  _GtkWidget* widget() const { return socket_; }
  // The socket's X11 window id; 0 when there is no realised socket.
  unsigned long socket_id() const;
  // Empty until a crash text was chosen.
  const tools::module_wstring& status_text() const { return status_text_; }

  // One draw's choice of the text, without drawing: sets the status text from
  // the status when it is still empty, and returns it.
  const tools::module_wstring& choose_status_text();

 private:
  static int on_draw(_GtkWidget* widget, void* cairo, void* self);
  static int on_plug_removed(_GtkWidget* widget, void* self);
  static void on_destroy(_GtkWidget* widget, void* self);
  void draw(void* cairo);

  int browser_id_;
  boost::function<process_status::E()> status_;
  tools::module_wstring status_text_;
  boost::function<void(int)> repaint_request_;
  _GtkWidget* socket_ = nullptr;
};

// Nothing needs registering for GTK windows; kept for the engine start-up,
// which calls it once. Does nothing.
QVENGINE_API void register_embedding_window_class();

}  // namespace qvengine
