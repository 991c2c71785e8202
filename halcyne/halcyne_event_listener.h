#pragma once

// What a document reports about its loads. Register one with
// halcyne::HalcyneBrowser::register_event_listener.
//
// Every call comes on the document's own event thread, one at a time and in
// the order the document produced them; never on the thread that called
// load_uri or stop. A load reports, in this order:
//   on_load_started (address as given)
//   on_response_received   the address answered (file opened, HTTP reply in)
//   on_content_loaded      all bytes are in and decoded
//   on_trees_ready         the trees of every registered target are published
//   on_load_finished
// and exactly one of on_load_finished or on_load_failed (reason), the latter
// possibly after any of the middle three. A newer load_uri or stop ends a
// load in progress with on_load_failed before the next load's
// on_load_started; no event of an older load follows a newer
// on_load_started. on_css_changed comes when a style sheet was rebuilt from
// text. A listener must not wait for the thread that destroys the handle it
// was registered with.

#include "halcyne/halcyne_export.h"
#include "tools/module_string.h"

namespace halcyne {

// The words every on_load_failed reason holds when the page was larger than
// the "Download size limit" setting lets a load read (settings.h), so that
// a listener can tell the user which setting to raise.
constexpr char kLargerThanDownloadSizeLimit[] = "larger than the download size limit";

class HALCYNE_API HalcyneEventListener {
 public:
  virtual void on_load_started(const tools::module_wstring& uri);
  virtual void on_response_received();
  virtual void on_content_loaded();
  virtual void on_trees_ready();
  virtual void on_load_finished();
  virtual void on_load_failed(const tools::module_wstring& reason);
  virtual void on_css_changed();
  virtual ~HalcyneEventListener();
};

}  // namespace halcyne
