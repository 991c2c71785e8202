#pragma once

// The CSS object model: style sheets, rules, properties and at-rules as a tree
// of entities that keeps every character of the text it was read from.
//
// Type codes. Every entity type has bit 0x40000000; bit 0x20000000 marks a
// block whose children are rules (a style sheet, @media and the other
// grouping rules, @keyframes); the low bits name one kind each:
//   0x40000001 rule: a style rule, a keyframe rule (from, 50%), an at-rule
//              whose block holds declarations (@font-face, @page, ...; its
//              "selector" is the at-rule's prelude), an element's inline style
//   0x60000002 grouping rule: @media, @supports, @layer with a block,
//              @document, @container, @scope, @starting-style
//   0x40000008 any other at-rule, kept word for word and not listed
//   0x40000010 @charset, @import, @namespace, and @layer without a block:
//              leaves (an imported sheet is a sheet of the document's list,
//              never a child of its @import)
//   0x60000020 @keyframes (and its vendor-prefixed forms)
//   0x60000040 style sheet
//   0x40000080 property (a declaration); its parent is its rule
// A type mask selects an entity when every bit of the entity's type is in the
// mask: 0x60000073 selects rules, grouping rules, leaves, @keyframes and
// sheets, but not properties and not unknown at-rules; -1 selects everything.
//
// Ownership: a container owns its children through shared pointers; parent
// pointers are plain. All entities of one document are used on one thread.
//
// Changes: every edit through the model (the setters, a container's inserts
// and erase, a sheet's rebuild) counts on the edited entity and on each of
// its ancestors, so a holder of a sheet or a rule learns whether anything
// inside it changed by comparing two counts: structure_version() counts the
// edits that can change which rules match an element (selectors, rules and
// blocks inserted or erased, sheets rebuilt), value_version() the edits that
// can only change what matched rules declare (declarations, their on/off
// state, a rule's on/off state, the text around entities).

#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "halcyne/css/conditional_iterator.h"
#include "halcyne/css/css_line_info.h"
#include "halcyne/halcyne_export.h"
#include "tools/module_string.h"

namespace css {

struct CssEntityType {
  enum E : std::uint32_t {
    entity_bit = 0x40000000u,
    container_bit = 0x20000000u,
    rule = 0x40000001u,
    grouping_rule = 0x60000002u,
    unknown_at_rule = 0x40000008u,
    leaf_at_rule = 0x40000010u,
    keyframes_rule = 0x60000020u,
    style_sheet = 0x60000040u,
    property = 0x40000080u,
    tree_mask = 0x60000073u,
    all = 0xFFFFFFFFu,
  };
};

// True when the mask selects an entity of the given type.
inline bool type_matches(std::uint32_t type, std::uint32_t mask) {
  return (type & mask) == type;
}

class CssEntity;
class CssRule;
class CssProperty;
class CssStyleSheet;

using CssEntityPtr = std::shared_ptr<CssEntity>;
using CssEntityList = std::list<CssEntityPtr>;
using CssEntityIterator = tools::detail::conditional_iterator<CssEntityList::iterator>;

namespace detail {
class CssEntityContainer;
class CssParser;
}  // namespace detail

// What an edit can change (see "Changes" above).
enum class CssChange { structure, value };

class HALCYNE_API CssEntity : public CssLineInfo, public std::enable_shared_from_this<CssEntity> {
 public:
  CssEntity(const CssEntity&) = delete;
  CssEntity& operator=(const CssEntity&) = delete;
  virtual ~CssEntity();

  CssEntityType::E type() const { return type_; }

  // A number no other entity of the process has or had: identities of
  // entities that the style summary hands out are made from it (an address
  // can come back after an entity is freed, a serial never does).
  std::uint64_t serial() const { return serial_; }

  // Edits inside this entity (itself included) so far; see "Changes" above.
  std::uint32_t structure_version() const { return structure_version_; }
  std::uint32_t value_version() const { return value_version_; }
  // Counts an edit of this entity on it and every ancestor. The model's
  // setters call it; so do owners of what the model does not hold (a
  // sheet's media list).
  void note_change(CssChange change);

  // The entity that holds this one, or null for a sheet of a document.
  CssEntity* parent() const { return parent_; }
  // The nearest ancestor that the type mask selects, or null.
  CssEntity* parent(std::uint32_t type_mask) const;

  CssRule* as_rule();
  const CssRule* as_rule() const;
  CssProperty* as_property();
  const CssProperty* as_property() const;
  CssStyleSheet* as_style_sheet();
  const CssStyleSheet* as_style_sheet() const;
  // The entity's children, when it has any (sheets, blocks, rules).
  virtual detail::CssEntityContainer* as_container() { return nullptr; }
  const detail::CssEntityContainer* as_container() const {
    return const_cast<CssEntity*>(this)->as_container();
  }

  // The on/off state the user switches. A switched-off entity, and everything
  // inside it, is left out of the text the engines receive.
  bool is_enabled() const { return enabled_; }
  void set_enabled(bool on) {
    enabled_ = on;
    note_change(CssChange::value);
  }
  // Switched on, and so is every ancestor.
  bool is_effective() const;

  // The entity's text. With keep_disabled true, switched-off declarations stay
  // in the text as comments of the form "/*qv:off name: value; */" (a "*"
  // before "/" or a backslash gets a backslash after it, so that no "*/"
  // stands inside), which the parser and create_and_build read back
  // as switched-off declarations, in order. With false the text is what the
  // engines receive: switched-off declarations are left out. A sheet gives its
  // whole text, a rule its selector and block, an element's inline style its
  // declarations only, a property its declaration. The white space and
  // comments before an entity belong to it but are not part of its own text.
  tools::module_wstring content_as_string(bool keep_disabled) const;

  // The white space, comments and unreadable text that stand before the entity.
  const std::u16string& leading_text() const { return leading_; }
  void set_leading_text(const std::u16string& text) {
    leading_ = text;
    note_change(CssChange::value);
  }

  // Appends the entity's own text (without its leading text).
  virtual void write(std::u16string& out, bool keep_disabled) const = 0;

 protected:
  explicit CssEntity(CssEntityType::E type);

 private:
  friend class detail::CssEntityContainer;
  friend class detail::CssParser;

  CssEntityType::E type_;
  std::uint64_t serial_;
  std::uint32_t structure_version_ = 0;
  std::uint32_t value_version_ = 0;
  CssEntity* parent_ = nullptr;
  bool enabled_ = true;
  std::u16string leading_;
};

namespace detail {

// The ordered children of a sheet, a block or a rule. Positions handed out as
// iterators stay valid while other children are inserted or erased.
class HALCYNE_API CssEntityContainer {
 public:
  CssEntityContainer(const CssEntityContainer&) = delete;
  CssEntityContainer& operator=(const CssEntityContainer&) = delete;
  virtual ~CssEntityContainer();

  // The children the type mask selects, from the first.
  CssEntityIterator get_iterator(std::uint32_t type_mask = CssEntityType::all);
  // Inserts before position (at the end when position is at its end). A
  // position in another container's list inserts there, next to it. With
  // fit_format, an entity without leading text gets the white space of its
  // neighbours, so that the text stays readable. Returns the new position.
  CssEntityIterator insert(const CssEntityIterator& position, const CssEntityPtr& entity, bool fit_format);
  void push_back(const CssEntityPtr& entity, bool fit_format);
  void push_front(const CssEntityPtr& entity, bool fit_format);
  // Takes a child out; returns it (null when it is not a child).
  CssEntityPtr erase(const CssEntity* child);

  const CssEntityList& children() const { return children_; }
  std::size_t size() const { return children_.size(); }
  CssEntity* owner() const { return owner_; }
  // The white space and comments after the last child (before a closing brace).
  const std::u16string& trailing_text() const { return trailing_; }
  void set_trailing_text(const std::u16string& text) {
    trailing_ = text;
    if (owner_) owner_->note_change(CssChange::value);
  }

  CssEntityIterator iterator_at(const CssEntity* child, std::uint32_t type_mask);

 protected:
  explicit CssEntityContainer(CssEntity* owner) : owner_(owner) {}
  // Writes the children in order, each with its leading text.
  void write_children(std::u16string& out, bool keep_disabled) const;
  // The leading text a new child gets when none was given.
  virtual std::u16string default_leading(const CssEntityList::iterator& position,
                                         const CssEntity& child) const;

 private:
  friend class CssParser;
  CssEntityList::iterator place(const CssEntityList::iterator& where, const CssEntityPtr& entity, bool fit);

  CssEntity* owner_;
  CssEntityList children_;
  std::u16string trailing_;
};

}  // namespace detail

// The position of an entity among its parent's children, as an iterator that
// shows the children the type mask selects (-1: all). At its end when the
// entity has no parent.
HALCYNE_API CssEntityIterator iterator_of(const CssEntity* entity, std::uint32_t type_mask);

// Takes the entity out of its parent. Returns the shared pointer that held it
// (null when it had no parent); when nobody keeps it, the entity is gone.
HALCYNE_API CssEntityPtr erase_from_parent(CssEntity* entity);

// Trims CSS white space from both ends.
HALCYNE_API std::u16string trim_css(const std::u16string& text);

}  // namespace css
