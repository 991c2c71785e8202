#pragma once

// The tree that htmlparser::DOMSAXListener builds from the parser's events:
// tags, texts and comments under a tag named "root".
//
//   tools::U16InputStream in(page.data(), page.size());
//   auto root = htmlparser::DOMSAXListener::buildTree(in);
//   auto head = root->getChildTag(u"html")->getChildTag(u"head");   // "dummy" tags when missing
//   for (const auto& node : head->children()) ...
//
// Nodes are shared-owned: a tag owns its children, a child's link to its
// parent is weak. Tearing a tree down never recurses, so a page with a
// million nested tags is freed like a flat one. Lookups never fail: a
// missing child tag is a new empty tag named "dummy". Names are compared
// exactly (no case folding). A tree is used by one thread at a time.

#include <memory>
#include <utility>
#include <vector>

#include "charset/html_sax_parser.h"

namespace htmlparser {

class HTMLNodeTag;

class HTMLNode {
 public:
  enum Type { Text = 0, Tag = 1, Comment = 2 };

  virtual ~HTMLNode();
  virtual int getType() const = 0;
  // The tag holding the node; empty for the root and for a node whose
  // parent is gone.
  std::shared_ptr<HTMLNodeTag> getParent() const { return parent_.lock(); }
  void setParent(const std::shared_ptr<HTMLNodeTag>& parent) { parent_ = parent; }

 private:
  std::weak_ptr<HTMLNodeTag> parent_;
};

class HTMLNodeTag final : public HTMLNode {
 public:
  using Attribute = std::pair<String, String>;
  using Attributes = std::vector<Attribute>;
  using Children = std::vector<std::shared_ptr<HTMLNode>>;

  explicit HTMLNodeTag(String name) : name_(std::move(name)) {}
  // Frees the subtree without recursion (children other holders still
  // reference keep their own subtrees).
  ~HTMLNodeTag() override;

  int getType() const override { return Tag; }
  const String& getName() const { return name_; }
  const Children& children() const { return children_; }
  const Attributes& attributes() const { return attributes_; }

  void appendChild(std::shared_ptr<HTMLNode> child) { children_.push_back(std::move(child)); }
  void appendAttribute(const String& name, const String& value) { attributes_.emplace_back(name, value); }

  // The first child tag named exactly name, or a new empty tag "dummy".
  std::shared_ptr<HTMLNodeTag> getChildTag(const String& name) const;
  // The first attribute named exactly name, or attributes().end().
  Attributes::const_iterator findAttribute(const String& name) const;

 private:
  Children children_;
  String name_;
  Attributes attributes_;
};

class HTMLNodeText final : public HTMLNode {
 public:
  explicit HTMLNodeText(String text) : text_(std::move(text)) {}
  int getType() const override { return Text; }
  const String& getText() const { return text_; }

 private:
  String text_;
};

class HTMLNodeComment final : public HTMLNode {
 public:
  explicit HTMLNodeComment(String text) : text_(std::move(text)) {}
  int getType() const override { return Comment; }
  const String& getText() const { return text_; }

 private:
  String text_;
};

// Builds the tree. An end tag closes every element opened after the one it
// names; an end tag that names no open element closes them all.
class DOMSAXListener final : public ISAXListener {
 public:
  // Parses the stream with a non-strict parser and returns the root.
  static std::shared_ptr<HTMLNodeTag> buildTree(tools::U16InputStream& input);

  void startDocument() override;
  void endDocument() override;
  void startElement(const String& name) override;
  void endElement(const String& name) override;
  void attribute(const String& name, const String& value) override;
  void text(const String& text) override;
  void comment(const String& text) override;

  const std::shared_ptr<HTMLNodeTag>& root() const { return root_; }
  // The tag that receives new children and attributes.
  const std::shared_ptr<HTMLNodeTag>& current() const { return current_; }

 private:
  void closeElements(const String& name);

  std::shared_ptr<HTMLNodeTag> root_;
  std::shared_ptr<HTMLNodeTag> current_;
};

}  // namespace htmlparser
