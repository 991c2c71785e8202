/*
 * Forwards the calls on a document handle to the core that copies of the handle share through one
 * owner. Each handle object keeps the ids of the listeners registered through it and removes just
 * those from the core when it is destroyed or assigned another document. A handle that was moved
 * from has no owner; calls on it do nothing or return a fixed default.
 */
#include "halcyne/halcyne_browser.h"

#include "halcyne/document.h"
#include "tools/utf_conversion.h"

namespace halcyne {

namespace detail {

// Owned by the handles: when the last handle goes, the document shuts down
// even though its threads still hold the core for a moment.
class DocumentOwner {
 public:
  DocumentOwner() : core(DocumentCore::create()) {}
  ~DocumentOwner() { core->shut_down(); }
  std::shared_ptr<DocumentCore> core;
};

}  // namespace detail

HalcyneBrowser::HalcyneBrowser() : owner_(std::make_shared<detail::DocumentOwner>()) {}

HalcyneBrowser::HalcyneBrowser(const HalcyneBrowser& other) : owner_(other.owner_) {}

// The ids mean something only to the core that gave them, so they move together with the owner.
HalcyneBrowser::HalcyneBrowser(HalcyneBrowser&& other) noexcept
    : owner_(std::move(other.owner_)), listeners_(std::move(other.listeners_)) {
  other.listeners_.clear();
}

HalcyneBrowser& HalcyneBrowser::operator=(const HalcyneBrowser& other) {
  // Assigning a handle of the same document changes nothing, so this handle's own listeners stay
  // registered.
  if (this != &other && owner_ != other.owner_) {
    release_listeners();
    owner_ = other.owner_;
  }
  return *this;
}

HalcyneBrowser& HalcyneBrowser::operator=(HalcyneBrowser&& other) noexcept {
  if (this != &other) {
    release_listeners();
    owner_ = std::move(other.owner_);
    listeners_ = std::move(other.listeners_);
    other.listeners_.clear();
  }
  return *this;
}

HalcyneBrowser::~HalcyneBrowser() {
  release_listeners();
}

// Must run before owner_ is replaced, since the ids belong to the old owner's core. It can wait
// for a listener call in progress.
void HalcyneBrowser::release_listeners() {
  if (owner_)
    for (std::uint64_t id : listeners_) owner_->core->remove_listener(id);
  listeners_.clear();
}

void HalcyneBrowser::register_event_listener(boost::shared_ptr<HalcyneEventListener> listener) {
  if (!owner_ || !listener) return;
  std::uint64_t id = owner_->core->add_listener(std::move(listener));
  // Ids are counted from 1; 0 leaves nothing to remove later.
  if (id != 0) listeners_.push_back(id);
}

void HalcyneBrowser::load_uri(const tools::module_wstring& uri) {
  if (owner_) owner_->core->load(uri);
}

void HalcyneBrowser::stop(bool wait) {
  if (owner_) owner_->core->stop(wait);
}

bool HalcyneBrowser::is_valid() const {
  return owner_ && owner_->core->valid();
}

int HalcyneBrowser::load_progress() const {
  // Without a document no load is open, which reads as ended.
  return owner_ ? owner_->core->progress() : 100;
}

tools::module_wstring HalcyneBrowser::uri() const {
  return owner_ ? owner_->core->uri() : tools::module_wstring();
}

tools::module_wstring HalcyneBrowser::charset() const {
  if (!owner_) return tools::module_wstring();
  std::string charset = owner_->core->charset();
  return tools::windows::utf8_to_utf16(charset);
}

void HalcyneBrowser::set_viewport(const css::CssViewport& viewport) {
  if (owner_) owner_->core->set_viewport(viewport);
}

css::CssViewport HalcyneBrowser::viewport() const {
  return owner_ ? owner_->core->viewport() : css::CssViewport();
}

const html::HtmlNode* HalcyneBrowser::get_html_tree(const html::ConditionTarget& target) const {
  return owner_ ? owner_->core->tree(target) : nullptr;
}

html::MetaTree HalcyneBrowser::get_meta_tree(const html::ConditionTarget& target) const {
  return owner_ ? owner_->core->meta_tree(target) : html::MetaTree();
}

const std::shared_ptr<detail::DocumentCore>& HalcyneBrowser::core() const {
  // The function returns a reference, so the null pointer needs storage that outlives the call.
  static const std::shared_ptr<detail::DocumentCore> none;
  return owner_ ? owner_->core : none;
}

}  // namespace halcyne
