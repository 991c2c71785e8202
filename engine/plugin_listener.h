#pragma once

// The callback interface through which one engine browser reports to the
// user interface: navigation and load progress, console lines, input inside
// the plugin's window, and the answers to inspection requests.
//
// The main program implements it once per browser view. Calls arrive on
// engine threads (the plugin manager's notification thread, a provider's
// receive thread, a browser content's worker), so an implementation must be
// safe to call from any of them. Text and record arguments are valid only
// during the call; an implementation copies what it keeps.
//
// Key flags of OnKeyEvent, passed through unchanged from the plugin host:
// bit 0 (1) a Control key is down, bit 1 (2) Shift, bit 2 (4) the left Alt
// key, bit 3 (8) Caps Lock on, bit 4 (16) Num Lock on, bits 8-9 1 (256) key
// down or 2 (512) key up, bit 10 (1024) a system key message.
//
// Sources of OnElementSelected: 0 or 1 the inspector's selected node, 2 the
// node under a point asked for, 3 no node (node is null).

#include <cstdint>

#include "engine/engine_export.h"

namespace html {
class HtmlNode;
}

namespace qvengine {

struct box_edges {
  std::int32_t top;
  std::int32_t bottom;
  std::int32_t left;
  std::int32_t right;
};

// The box layout of one element.
struct box_model {
  box_edges margin;
  box_edges border;
  box_edges padding;
  // The outer size minus the border and padding on both sides.
  std::int32_t content_width;
  std::int32_t content_height;
  // The two numbers of the page script's second section, passed through.
  std::int32_t offset_left;
  std::int32_t offset_top;
};

class QVENGINE_API PluginListener {
 public:
  // The engine reported a navigation; sameUrl is true when the browser
  // already showed that address.
  virtual void OnNavigate(const char16_t* url, bool sameUrl) = 0;
  virtual void OnDocumentComplete() = 0;
  // The page-script injection phase of the current load has ended.
  virtual void OnLoadStarted() = 0;
  // button 0 left, 1 right, 2 middle; action 0 down, 1 up.
  virtual void OnMouseButton(int button, int action, int x, int y) = 0;
  virtual void OnBrowserReady() = 0;
  virtual void OnBrowserDestroyed() = 0;
  virtual void OnConsoleMessage(const char16_t* text) = 0;
  virtual void OnElementSelected(const html::HtmlNode* node, int source) = 0;
  virtual void OnPageSize(int width, int height) = 0;
  // layout is valid only during the call.
  virtual void OnLayoutInfo(const box_model* layout) = 0;
  // Negative notches: the wheel turned towards the user.
  virtual void OnMouseWheel(int notches) = 0;
  virtual void OnPan(int x, int y) = 0;
  virtual void OnKeyEvent(std::uint32_t virtualKey, std::uint32_t flags) = 0;
  // The listener has just been detached from its proxy and receives nothing
  // more. Does nothing by default.
  virtual void OnListenerDetach();
  // The browser is ready; handle is its window, null when its creation
  // failed. By default calls OnBrowserReady and ignores the handle.
  virtual void XOnBrowserReady(void* handle);
  virtual ~PluginListener() = 0;
};

}  // namespace qvengine
