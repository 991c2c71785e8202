/*
 * Builds a node tree from parser events and frees it without deep recursion. The listener appends
 * each new node to current_, steps down on a start tag and climbs the weak parent links on an end
 * tag. startDocument must come first, because the other events dereference the current_ it sets.
 */
#include "charset/html_dom.h"

#include <iterator>

namespace htmlparser {

HTMLNode::~HTMLNode() = default;

HTMLNodeTag::~HTMLNodeTag() {
  // Children held only by this subtree are emptied one level at a time into
  // a work list, so no destructor runs deeper than one tag.
  Children pending;
  pending.swap(children_);
  while (!pending.empty()) {
    std::shared_ptr<HTMLNode> node = std::move(pending.back());
    pending.pop_back();
    // A count of one means that only this loop holds the tag. Its children move to the work list
    // before it dies, so its own destructor finds nothing to do; a tag held elsewhere keeps its
    // children.
    if (node.use_count() == 1 && node->getType() == Tag) {
      Children& grandChildren = static_cast<HTMLNodeTag&>(*node).children_;
      pending.insert(pending.end(), std::make_move_iterator(grandChildren.begin()),
                     std::make_move_iterator(grandChildren.end()));
      grandChildren.clear();
    }
  }
}

std::shared_ptr<HTMLNodeTag> HTMLNodeTag::getChildTag(const String& name) const {
  for (const auto& child : children_) {
    if (child->getType() == Tag) {
      auto tag = std::static_pointer_cast<HTMLNodeTag>(child);
      if (tag->getName() == name) return tag;
    }
  }
  return std::make_shared<HTMLNodeTag>(String(u"dummy"));
}

HTMLNodeTag::Attributes::const_iterator HTMLNodeTag::findAttribute(const String& name) const {
  for (auto it = attributes_.begin(); it != attributes_.end(); ++it)
    if (it->first == name) return it;
  return attributes_.end();
}

std::shared_ptr<HTMLNodeTag> DOMSAXListener::buildTree(tools::U16InputStream& input) {
  DOMSAXListener listener;
  SAXParser parser(false);
  parser.registerSAXListener(&listener);
  parser.setInputStream(&input);
  parser.parse();
  return listener.root_;
}

void DOMSAXListener::startDocument() {
  root_ = std::make_shared<HTMLNodeTag>(String(u"root"));
  current_ = root_;
}

void DOMSAXListener::endDocument() {
  closeElements(String(u"root"));
}

void DOMSAXListener::startElement(const String& name) {
  auto tag = std::make_shared<HTMLNodeTag>(name);
  tag->setParent(current_);
  // The tag must be appended before current_ moves on, since current_ is still its parent here.
  current_->appendChild(tag);
  current_ = std::move(tag);
}

void DOMSAXListener::endElement(const String& name) {
  // An empty name closes the innermost open element.
  closeElements(name.empty() ? current_->getName() : name);
}

void DOMSAXListener::attribute(const String& name, const String& value) {
  current_->appendAttribute(name, value);
}

void DOMSAXListener::text(const String& text) {
  auto node = std::make_shared<HTMLNodeText>(text);
  node->setParent(current_);
  current_->appendChild(std::move(node));
}

void DOMSAXListener::comment(const String& text) {
  auto node = std::make_shared<HTMLNodeComment>(text);
  node->setParent(current_);
  current_->appendChild(std::move(node));
}

// Climbs until a tag matches, then makes its parent current. With root > div > b open, "div"
// closes b and div and leaves root current; an unknown "p" also ends at root. The root has no
// parent, so it is never left.
void DOMSAXListener::closeElements(const String& name) {
  for (;;) {
    std::shared_ptr<HTMLNodeTag> parent = current_->getParent();
    if (current_->getName() == name) {
      if (parent) current_ = std::move(parent);
      return;
    }
    if (!parent) return;
    current_ = std::move(parent);
  }
}

}  // namespace htmlparser
