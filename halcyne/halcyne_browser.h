#pragma once

// A document of the engine: a page loaded from an address and parsed into one
// element tree per condition target.
//
//   halcyne::HalcyneBrowser document;                  // an idle, empty document
//   document.register_event_listener(boost::make_shared<MyListener>());
//   document.load_uri(u"https://example.org/");        // returns at once
//   ... on_load_finished arrives on the document's event thread ...
//   const html::HtmlNode* root = document.get_html_tree(html::UniversalConditionTarget);
//
// Copies of a handle share the document; the document lives as long as any
// handle. A listener belongs to the handle object it was registered with:
// when that object goes (or is assigned another document) the listener is
// released, and no call of it runs any more once the destructor returns.
// Copies made from it share the document but not its listeners.
//
// All operations may be called on any thread. Loading runs on a worker
// thread of its own per load; the listener is called on the document's event
// thread (see halcyne_event_listener.h).

#include <boost/shared_ptr.hpp>
#include <memory>
#include <vector>

#include "halcyne/css/css_manipulator.h"
#include "halcyne/css/css_viewport.h"
#include "halcyne/halcyne_event_listener.h"
#include "halcyne/halcyne_export.h"
#include "halcyne/html/condition_target.h"
#include "halcyne/html/html_node.h"
#include "halcyne/html/meta_tree.h"
#include "tools/module_string.h"

namespace halcyne {

namespace detail {
class DocumentCore;
class DocumentOwner;
}  // namespace detail

class HALCYNE_API HalcyneBrowser {
 public:
  HalcyneBrowser();
  HalcyneBrowser(const HalcyneBrowser& other);
  HalcyneBrowser(HalcyneBrowser&& other) noexcept;
  HalcyneBrowser& operator=(const HalcyneBrowser& other);
  HalcyneBrowser& operator=(HalcyneBrowser&& other) noexcept;
  ~HalcyneBrowser();

  // Adds a listener for this handle object (a null one is ignored).
  void register_event_listener(boost::shared_ptr<HalcyneEventListener> listener);

  // Starts loading uri: "about:blank" (an empty document), a file://,
  // http:// or https:// address, or an absolute path. Anything else fails
  // (started, then failed); nothing is thrown. A load in progress ends first
  // (failed "Superseded by a newer load").
  void load_uri(const tools::module_wstring& uri);

  // Ends the load in progress, which reports failed "Stopped"; nothing when
  // none runs. With wait set, returns only after its worker has ended.
  void stop(bool wait);

  // True once a load was started in the document.
  bool is_valid() const;
  // Progress of the current load, 0 to 100; 100 once it ended.
  int load_progress() const;
  // The address of the last load_uri as given.
  tools::module_wstring uri() const;
  // The charset the current page was decoded with ("UTF-8", ...), empty
  // before its trees are ready.
  tools::module_wstring charset() const;

  // The document node of the page as target sees it, or null: before the
  // trees of a load are ready, after a failed load, and for a target that
  // was not registered when the load built its trees. The tree stays valid
  // while the page is current and for a second after a newer load replaced
  // it: long enough to walk to a node and take its meta_tree. Hold
  // get_meta_tree (or a node's meta_tree) to keep it longer.
  const html::HtmlNode* get_html_tree(const html::ConditionTarget& target) const;
  html::MetaTree get_meta_tree(const html::ConditionTarget& target) const;

  // The document's style sheets (linked, imported and <style> blocks, in
  // document order), its elements' inline styles and the guard held while
  // sheets are rebuilt: those of the last load whose trees were read, or an
  // empty set before. See halcyne/css/document_css.h.
  std::shared_ptr<css::CssManipulator> get_css_manipulator() const;

  // The size, in CSS pixels, that the page's media queries and viewport
  // units are resolved against (css/css_viewport.h): 1280 x 1024 until set.
  // It holds for the page shown and every later load; copies of the handle
  // share it. Style summaries asked for after the call see the new size
  // (the cascade drops what it kept for the old one); summaries made
  // before keep theirs. A size that is not finite, or negative, is
  // ignored. Nothing for a handle without a document.
  void set_viewport(const css::CssViewport& viewport);
  css::CssViewport viewport() const;

  bool operator==(const HalcyneBrowser& other) const { return owner_ == other.owner_; }
  bool operator!=(const HalcyneBrowser& other) const { return owner_ != other.owner_; }

  // Engine use (the CSS model, tests): the document behind the handle.
  const std::shared_ptr<detail::DocumentCore>& core() const;

 private:
  void release_listeners();

  std::shared_ptr<detail::DocumentOwner> owner_;
  std::vector<std::uint64_t> listeners_;
};

}  // namespace halcyne
