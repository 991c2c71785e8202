#include "halcyne/css/css_entity.h"

#include <iterator>

#include "halcyne/css/css_property.h"
#include "halcyne/css/css_rule.h"
#include "halcyne/css/css_style_sheet.h"
#include "halcyne/css/css_tokenizer.h"

namespace css {

namespace {

bool whitespace_only(const std::u16string& text) {
  for (char16_t c : text)
    if (!is_css_whitespace(c)) return false;
  return true;
}

bool usable_leading(const std::u16string& text) {
  return !text.empty() && whitespace_only(text);
}

CssEntityIterator::filter_type mask_filter(std::uint32_t mask) {
  return [mask](const CssEntityPtr& entity) { return type_matches(entity->type(), mask); };
}

}  // namespace

CssEntity::~CssEntity() = default;

CssEntity* CssEntity::parent(std::uint32_t type_mask) const {
  for (CssEntity* p = m_parent; p; p = p->m_parent)
    if (type_matches(p->type(), type_mask)) return p;
  return nullptr;
}

CssRule* CssEntity::as_rule() {
  return m_type == CssEntityType::rule ? static_cast<CssRule*>(this) : nullptr;
}
const CssRule* CssEntity::as_rule() const {
  return m_type == CssEntityType::rule ? static_cast<const CssRule*>(this) : nullptr;
}
CssProperty* CssEntity::as_property() {
  return m_type == CssEntityType::property ? static_cast<CssProperty*>(this) : nullptr;
}
const CssProperty* CssEntity::as_property() const {
  return m_type == CssEntityType::property ? static_cast<const CssProperty*>(this) : nullptr;
}
CssStyleSheet* CssEntity::as_style_sheet() {
  return m_type == CssEntityType::style_sheet ? static_cast<CssStyleSheet*>(this) : nullptr;
}
const CssStyleSheet* CssEntity::as_style_sheet() const {
  return m_type == CssEntityType::style_sheet ? static_cast<const CssStyleSheet*>(this) : nullptr;
}

bool CssEntity::is_effective() const {
  for (const CssEntity* e = this; e; e = e->m_parent)
    if (!e->m_enabled) return false;
  return true;
}

tools::module_wstring CssEntity::content_as_string(bool keep_disabled) const {
  std::u16string out;
  write(out, keep_disabled);
  return tools::module_wstring(out.data(), out.size());
}

namespace detail {

CssEntityContainer::~CssEntityContainer() {
  for (const CssEntityPtr& child : m_children) child->m_parent = nullptr;
}

CssEntityIterator CssEntityContainer::get_iterator(std::uint32_t type_mask) {
  return CssEntityIterator(m_children.begin(), m_children.end(), mask_filter(type_mask));
}

CssEntityIterator CssEntityContainer::iterator_at(const CssEntity* child, std::uint32_t type_mask) {
  for (auto it = m_children.begin(); it != m_children.end(); ++it)
    if (it->get() == child) return CssEntityIterator(it, m_children.end(), mask_filter(type_mask));
  return CssEntityIterator(m_children.end(), m_children.end(), mask_filter(type_mask));
}

std::u16string CssEntityContainer::default_leading(const CssEntityList::iterator& position,
                                                   const CssEntity&) const {
  auto it = position;
  if (it != m_children.end() && usable_leading((*it)->leading_text())) return (*it)->leading_text();
  if (it != m_children.begin() && usable_leading((*std::prev(it))->leading_text()))
    return (*std::prev(it))->leading_text();
  return u"\n";
}

CssEntityList::iterator CssEntityContainer::place(const CssEntityList::iterator& where,
                                                  const CssEntityPtr& entity, bool fit) {
  if (fit && entity->m_leading.empty()) entity->m_leading = default_leading(where, *entity);
  auto it = m_children.insert(where, entity);
  entity->m_parent = m_owner;
  if (fit) {
    auto next = std::next(it);
    // A leaf that heads its sheet keeps its place at the very start.
    if (next != m_children.end() && (*next)->m_leading.empty() &&
        (*next)->type() != CssEntityType::leaf_at_rule)
      (*next)->m_leading = entity->type() == CssEntityType::property ? u" " : u"\n";
  }
  return it;
}

CssEntityIterator CssEntityContainer::insert(const CssEntityIterator& position, const CssEntityPtr& entity,
                                             bool fit_format) {
  if (!entity) return get_iterator();
  if (entity->m_parent) erase_from_parent(entity.get());
  CssEntityList::iterator where = position.base();
  if (where == CssEntityList::iterator()) {
    // An iterator that stands nowhere: append.
    where = m_children.end();
  } else if (position.at_end() ? where != m_children.end() : (*where)->m_parent != m_owner) {
    // A position in another container (a rule of a nested block, reached by
    // the iterator of its neighbour): the entity goes there, next to it.
    CssEntity* other_owner = position.at_end() ? (*std::prev(where))->m_parent : (*where)->m_parent;
    CssEntityContainer* other = other_owner ? other_owner->as_container() : nullptr;
    if (other && other != this) return other->insert(position, entity, fit_format);
    where = m_children.end();
  }
  auto it = place(where, entity, fit_format);
  return CssEntityIterator(it, m_children.end(), mask_filter(CssEntityType::all));
}

void CssEntityContainer::push_back(const CssEntityPtr& entity, bool fit_format) {
  if (!entity) return;
  if (entity->m_parent) erase_from_parent(entity.get());
  place(m_children.end(), entity, fit_format);
}

void CssEntityContainer::push_front(const CssEntityPtr& entity, bool fit_format) {
  if (!entity) return;
  if (entity->m_parent) erase_from_parent(entity.get());
  place(m_children.begin(), entity, fit_format);
}

CssEntityPtr CssEntityContainer::erase(const CssEntity* child) {
  for (auto it = m_children.begin(); it != m_children.end(); ++it) {
    if (it->get() != child) continue;
    CssEntityPtr kept = *it;
    // Comments and unreadable text before the child stay in the text.
    if (!whitespace_only(kept->m_leading)) {
      auto next = std::next(it);
      if (next != m_children.end())
        (*next)->m_leading = kept->m_leading + (*next)->m_leading;
      else
        m_trailing = kept->m_leading + m_trailing;
    }
    kept->m_leading.clear();
    m_children.erase(it);
    kept->m_parent = nullptr;
    return kept;
  }
  return nullptr;
}

void CssEntityContainer::write_children(std::u16string& out, bool keep_disabled) const {
  for (auto it = m_children.begin(); it != m_children.end(); ++it) {
    const CssEntity& child = **it;
    // Switched-off declarations are left out; other entities always stand
    // (their switched-off declarations are left out inside them).
    bool effective = child.is_effective();
    if (!keep_disabled && !effective && child.type() == CssEntityType::property) continue;
    out += child.leading_text();
    const CssProperty* property = child.as_property();
    if (property && effective && !property->is_terminated()) {
      // A declaration that another one follows needs its ";".
      bool followed = false;
      for (auto later = std::next(it); later != m_children.end() && !followed; ++later)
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

CssEntityPtr erase_from_parent(CssEntity* entity) {
  if (!entity || !entity->parent()) return nullptr;
  detail::CssEntityContainer* container = entity->parent()->as_container();
  return container ? container->erase(entity) : nullptr;
}

std::u16string trim_css(const std::u16string& text) {
  std::size_t b = 0, e = text.size();
  while (b < e && is_css_whitespace(text[b])) ++b;
  while (e > b && is_css_whitespace(text[e - 1])) --e;
  return text.substr(b, e - b);
}

}  // namespace css
