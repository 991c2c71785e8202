#pragma once

// The test engine's window: a plain picture of its page (a white page, a
// grey header, the address and the zoom) drawn inside the host's embedder.
// Only made when the host has a display. GTK thread only.

#include <functional>
#include <string>

#include "plugin_api/plugin_types.h"

struct _GtkWidget;

namespace testengine {

class engine_view {
 public:
  // caption gives the text drawn on the page; called while drawing.
  engine_view(_GtkWidget* embedder, plugin_api::browser_rect rect, std::function<std::string()> caption);
  ~engine_view();
  engine_view(const engine_view&) = delete;
  engine_view& operator=(const engine_view&) = delete;

  void move(plugin_api::browser_rect rect);
  void redraw();
  // The X11 window id of the drawing area, 0 when it is not realised.
  int window_id() const;

  struct parts;

 private:
  parts* parts_;
};

}  // namespace testengine
