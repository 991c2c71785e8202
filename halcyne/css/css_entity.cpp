/*
 * Keeps the tree of CSS entities and its text consistent while it is edited. Insertions pass
 * through place and removals through erase; these two set the parent pointer, move or supply the
 * text between entities and report the change, which is then counted on every ancestor. An entity
 * has one parent at a time, so inserting one that is already in a tree first takes it out. Writing
 * goes the other way, from a container down through its children, each preceded by its leading
 * text.
 */
#include "halcyne/css/css_entity.h"

#include <atomic>
#include <iterator>

#include "halcyne/css/css_property.h"
#include "halcyne/css/css_rule.h"
#include "halcyne/css/css_style_sheet.h"
#include "halcyne/css/css_tokenizer.h"

namespace css {

namespace {

// True for empty text as well; erase relies on this to find nothing worth keeping in an empty
// leading text.
bool whitespace_only(const std::u16string& text) {
  for (char16_t c : text)
    if (!is_css_whitespace(c)) return false;
  return true;
}

// Text fit to be copied to a new neighbour: not empty, and without comments, which would otherwise
// be duplicated.
bool usable_leading(const std::u16string& text) {
  return !text.empty() && whitespace_only(text);
}

CssEntityIterator::filter_type mask_filter(std::uint32_t mask) {
  return [mask](const CssEntityPtr& entity) { return type_matches(entity->type(), mask); };
}

// Starts at 1, so a default summary_id, whose entity is 0, names no entity.
std::atomic<std::uint64_t> g_next_serial{1};

// What inserting or erasing a child changes: a declaration only what its
// rule declares, anything else what matches.
CssChange change_of_child(const CssEntity& child) {
  return child.type() == CssEntityType::property ? CssChange::value : CssChange::structure;
}

}  // namespace

// fetch_add returns the number before the increment, so each entity takes a different one even if
// several threads create them.
CssEntity::CssEntity(CssEntityType::E type) : type_(type), serial_(g_next_serial.fetch_add(1)) {}

CssEntity::~CssEntity() = default;

// Raises one of the two counts, on this entity and then on each ancestor. The parent links must
// therefore be in place at the time of the call: an entity edited while detached counts on itself
// alone.
void CssEntity::note_change(CssChange change) {
  for (CssEntity* e = this; e; e = e->parent_) {
    if (change == CssChange::structure)
      ++e->structure_version_;
    else
      ++e->value_version_;
  }
}

// Starts at the parent, so the entity is never its own answer even when the mask selects it.
CssEntity* CssEntity::parent(std::uint32_t type_mask) const {
  for (CssEntity* p = parent_; p; p = p->parent_)
    if (type_matches(p->type(), type_mask)) return p;
  return nullptr;
}

// The casts in this group are unchecked: they hold only as long as each derived class passes its
// own type code to the constructor.
CssRule* CssEntity::as_rule() {
  return type_ == CssEntityType::rule ? static_cast<CssRule*>(this) : nullptr;
}
const CssRule* CssEntity::as_rule() const {
  return type_ == CssEntityType::rule ? static_cast<const CssRule*>(this) : nullptr;
}
CssProperty* CssEntity::as_property() {
  return type_ == CssEntityType::property ? static_cast<CssProperty*>(this) : nullptr;
}
const CssProperty* CssEntity::as_property() const {
  return type_ == CssEntityType::property ? static_cast<const CssProperty*>(this) : nullptr;
}
CssStyleSheet* CssEntity::as_style_sheet() {
  return type_ == CssEntityType::style_sheet ? static_cast<CssStyleSheet*>(this) : nullptr;
}
const CssStyleSheet* CssEntity::as_style_sheet() const {
  return type_ == CssEntityType::style_sheet ? static_cast<const CssStyleSheet*>(this) : nullptr;
}

// Switching a block off leaves the flags of its contents alone, so they regain their own states
// when it is switched on again.
bool CssEntity::is_effective() const {
  for (const CssEntity* e = this; e; e = e->parent_)
    if (!e->enabled_) return false;
  return true;
}

tools::module_wstring CssEntity::content_as_string(bool keep_disabled) const {
  std::u16string out;
  write(out, keep_disabled);
  return tools::module_wstring(out.data(), out.size());
}

namespace detail {

// Children are shared and may outlive the container; without this their parent pointers would
// dangle.
CssEntityContainer::~CssEntityContainer() {
  for (const CssEntityPtr& child : children_) child->parent_ = nullptr;
}

CssEntityIterator CssEntityContainer::get_iterator(std::uint32_t type_mask) {
  return CssEntityIterator(children_.begin(), children_.end(), mask_filter(type_mask));
}

// A linear search; an entity that is not a child here gives an iterator at the end.
CssEntityIterator CssEntityContainer::iterator_at(const CssEntity* child, std::uint32_t type_mask) {
  for (auto it = children_.begin(); it != children_.end(); ++it)
    if (it->get() == child) return CssEntityIterator(it, children_.end(), mask_filter(type_mask));
  return CssEntityIterator(children_.end(), children_.end(), mask_filter(type_mask));
}

// Prefers the entity that will follow, then the one before, then a line break. Inserting before a
// rule that is led by two line breaks gives the new rule two line breaks as well.
std::u16string CssEntityContainer::default_leading(const CssEntityList::iterator& position,
                                                   const CssEntity&) const {
  auto it = position;
  if (it != children_.end() && usable_leading((*it)->leading_text())) return (*it)->leading_text();
  if (it != children_.begin() && usable_leading((*std::prev(it))->leading_text()))
    return (*std::prev(it))->leading_text();
  return u"\n";
}

CssEntityList::iterator CssEntityContainer::place(const CssEntityList::iterator& where,
                                                  const CssEntityPtr& entity, bool fit) {
  // Must run before the insertion, while the position still has the old neighbours on both sides.
  if (fit && entity->leading_.empty()) entity->leading_ = default_leading(where, *entity);
  auto it = children_.insert(where, entity);
  entity->parent_ = owner_;
  // The change is reported on the owner, so the new child's own counts stay as they were.
  owner_->note_change(change_of_child(*entity));
  if (fit) {
    // The follower may have stood first, with nothing before it. It now needs a separator from the
    // new entity: a space after a declaration, a line break after anything else.
    auto next = std::next(it);
    // A leaf that heads its sheet keeps its place at the very start.
    if (next != children_.end() && (*next)->leading_.empty() &&
        (*next)->type() != CssEntityType::leaf_at_rule)
      (*next)->leading_ = entity->type() == CssEntityType::property ? u" " : u"\n";
  }
  return it;
}

CssEntityIterator CssEntityContainer::insert(const CssEntityIterator& position, const CssEntityPtr& entity,
                                             bool fit_format) {
  if (!entity) return get_iterator();
  // An entity can hang in one container only, so inserting one that already has a parent is a
  // move, counted as an edit in both places.
  if (entity->parent_) erase_from_parent(entity.get());
  CssEntityList::iterator where = position.base();
  if (where == CssEntityList::iterator()) {
    // An iterator that stands nowhere: append.
    where = children_.end();
  } else if (position.at_end() ? where != children_.end() : (*where)->parent_ != owner_) {
    // A position in another container (a rule of a nested block, reached by
    // the iterator of its neighbour): the entity goes there, next to it.
    CssEntity* other_owner = position.at_end() ? (*std::prev(where))->parent_ : (*where)->parent_;
    CssEntityContainer* other = other_owner ? other_owner->as_container() : nullptr;
    // The call is passed on once at most: in the other container the position is its own, and the
    // entity no longer has a parent to be taken from.
    if (other && other != this) return other->insert(position, entity, fit_format);
    where = children_.end();
  }
  auto it = place(where, entity, fit_format);
  // The returned iterator shows all children, whatever filter the given position had.
  return CssEntityIterator(it, children_.end(), mask_filter(CssEntityType::all));
}

void CssEntityContainer::push_back(const CssEntityPtr& entity, bool fit_format) {
  if (!entity) return;
  // Pushing a child of this same container moves it to the end. Its leading white space is dropped
  // by the erase, so with fit_format it takes on that of its new neighbour.
  if (entity->parent_) erase_from_parent(entity.get());
  place(children_.end(), entity, fit_format);
}

void CssEntityContainer::push_front(const CssEntityPtr& entity, bool fit_format) {
  if (!entity) return;
  if (entity->parent_) erase_from_parent(entity.get());
  // begin() is read after the erase above, which may have removed the first child.
  place(children_.begin(), entity, fit_format);
}

CssEntityPtr CssEntityContainer::erase(const CssEntity* child) {
  for (auto it = children_.begin(); it != children_.end(); ++it) {
    if (it->get() != child) continue;
    // Keeps the child alive once the list lets go of it, and is what the caller receives.
    CssEntityPtr kept = *it;
    // Comments and unreadable text before the child stay in the text.
    if (!whitespace_only(kept->leading_)) {
      // The text is put in front of what follows, to keep the reading order: a comment before the
      // erased child now precedes the next child, or the trailing text when there is none.
      auto next = std::next(it);
      if (next != children_.end())
        (*next)->leading_ = kept->leading_ + (*next)->leading_;
      else
        trailing_ = kept->leading_ + trailing_;
    }
    // Cleared so that the text just handed on is not written twice if the entity is inserted
    // again.
    kept->leading_.clear();
    children_.erase(it);
    kept->parent_ = nullptr;
    // Reported on the owner, because the child has no parent any more and could not pass the
    // change up.
    owner_->note_change(change_of_child(*kept));
    return kept;
  }
  return nullptr;
}

void CssEntityContainer::write_children(std::u16string& out, bool keep_disabled) const {
  for (auto it = children_.begin(); it != children_.end(); ++it) {
    const CssEntity& child = **it;
    // Switched-off declarations are left out; other entities always stand
    // (their switched-off declarations are left out inside them).
    bool effective = child.is_effective();
    // Skips the leading text too, so white space and comments before an omitted declaration go
    // with it. Every declaration inside a switched-off rule is omitted this way, as is_effective
    // looks at the ancestors.
    if (!keep_disabled && !effective && child.type() == CssEntityType::property) continue;
    out += child.leading_text();
    const CssProperty* property = child.as_property();
    if (property && effective && !property->is_terminated()) {
      // A declaration that another one follows needs its ";".
      bool followed = false;
      // Only declarations that will be written count. If an unterminated declaration is followed
      // by a single switched-off one, followed is false without keep_disabled and true with it.
      for (auto later = std::next(it); later != children_.end() && !followed; ++later)
        followed = (*later)->as_property() && (keep_disabled || (*later)->is_effective());
      property->write_declaration(out, followed);
      continue;
    }
    child.write(out, keep_disabled);
  }
}

}  // namespace detail

CssEntityIterator iterator_of(const CssEntity* entity, std::uint32_t type_mask) {
  if (entity && entity->parent()) {
    detail::CssEntityContainer* container = entity->parent()->as_container();
    if (container) return container->iterator_at(entity, type_mask);
  }
  return CssEntityIterator();
}

// Goes through the container's erase, so comments before the entity are kept and the former owner
// counts the change.
CssEntityPtr erase_from_parent(CssEntity* entity) {
  if (!entity || !entity->parent()) return nullptr;
  detail::CssEntityContainer* container = entity->parent()->as_container();
  return container ? container->erase(entity) : nullptr;
}

// For " a b " the bounds end at 1 and 4, which gives "a b". In text that is all white space they
// meet at the end, and the result is empty.
std::u16string trim_css(const std::u16string& text) {
  std::size_t b = 0, e = text.size();
  while (b < e && is_css_whitespace(text[b])) ++b;
  while (e > b && is_css_whitespace(text[e - 1])) --e;
  return text.substr(b, e - b);
}

}  // namespace css
