/*
 * Names nodes of an element tree by text routes and finds them again. get_text_route() climbs from
 * the node to the root and writes the steps from the top down; get_node_from_path() cuts a route
 * at its slashes and has follow() resolve each step among the current node's children. Writer and
 * reader must agree on the counting: element_index() for elements, index() for other nodes.
 */
#include "halcyne/html/html_utils.h"

#include <vector>

namespace html {
namespace utils {

namespace {

// "/", "@" and "*" have a meaning in routes and must stay out. ":" may pass because follow()
// splits a step at its last colon.
bool safe_name_unit(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' ||
         c == u'_' || c == u'.' || c == u':';
}

bool safe_name(const tools::module_wstring& name) {
  // A nameless element is thus written as "*".
  if (name.empty()) return false;
  for (char16_t c : name)
    if (!safe_name_unit(c)) return false;
  return true;
}

char16_t ascii_lower(char16_t c) {
  return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
}

bool is_space(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

void append_number(tools::module_wstring& out, std::uint32_t n) {
  char16_t digits[12];
  int count = 0;
  // Digits come out lowest first and are then emitted in reverse. Testing at the end of the loop
  // makes 0 give "0"; a 32-bit value needs at most 10 of the 12 places.
  do {
    digits[count++] = static_cast<char16_t>(u'0' + n % 10);
    n /= 10;
  } while (n != 0);
  while (count > 0) out.push_back(digits[--count]);
}

// Reads a decimal number of at most 9 digits; false for anything else.
bool read_number(const char16_t* begin, const char16_t* end, std::uint32_t* value) {
  // Nine digits reach at most 999999999, so the sum cannot overflow and follow() can cast it to
  // int32_t without a change of sign.
  if (begin == end || end - begin > 9) return false;
  std::uint32_t n = 0;
  for (const char16_t* p = begin; p != end; ++p) {
    if (*p < u'0' || *p > u'9') return false;
    n = n * 10 + static_cast<std::uint32_t>(*p - u'0');
  }
  *value = n;
  return true;
}

bool name_matches(const char16_t* begin, const char16_t* end, const tools::module_wstring& name) {
  if (end - begin == 1 && *begin == u'*') return true;
  if (static_cast<std::size_t>(end - begin) != name.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i)
    if (ascii_lower(begin[i]) != ascii_lower(name[i])) return false;
  return true;
}

// The child that one step names, or null. Sets malformed for a step that
// does not have the route's form.
const HtmlNode* follow(const HtmlNode* node, const char16_t* begin, const char16_t* end, bool* malformed) {
  if (begin == end) {
    *malformed = true;
    return nullptr;
  }
  std::uint32_t n = 0;
  if (*begin == u'@') {
    if (!read_number(begin + 1, end, &n)) {
      *malformed = true;
      return nullptr;
    }
    const auto& children = node->children();
    // A position that is out of range or holds an element is well formed but names nothing, so
    // malformed stays unset.
    if (n >= children.size() || children[n]->kind() == node_kind::element) return nullptr;
    return children[n];
  }
  const char16_t* colon = end;
  // Searches from the back, so "svg:a:2" splits into the name "svg:a" and position 2.
  for (const char16_t* p = end; p != begin; --p)
    if (p[-1] == u':') {
      colon = p - 1;
      break;
    }
  // Rejects a step without a colon, with an empty name or without a proper number.
  if (colon == end || colon == begin || !read_number(colon + 1, end, &n)) {
    *malformed = true;
    return nullptr;
  }
  // Element positions rise along the children: skip ahead by position.
  const auto& children = node->children();
  // Element n has n elements before it, so its place among all children is at least n. With text,
  // div, text, p, ul and n = 2 the search starts at the second text and finds ul. Other kinds have
  // position -1 and are passed over.
  for (std::size_t i = n; i < children.size(); ++i) {
    const HtmlNode* child = children[i];
    if (child->element_index() == static_cast<std::int32_t>(n))
      return name_matches(begin, colon, child->name()) ? child : nullptr;
    if (child->element_index() > static_cast<std::int32_t>(n)) break;
  }
  return nullptr;
}

}  // namespace

const HtmlNode* get_first_tag(const HtmlNode* node) {
  if (node == nullptr) return nullptr;
  if (node->kind() == node_kind::element) return node;
  for (const HtmlNode* child : node->children())
    if (const HtmlNode* found = get_first_tag(child)) return found;
  return nullptr;
}

tools::module_wstring get_text_route(const HtmlNode* node, bool nearest_element) {
  tools::module_wstring route;
  if (node == nullptr) return route;
  // Stops at the root even though that is no element, so a node with no element above it gives
  // "/".
  if (nearest_element)
    while (node->parent() != nullptr && node->kind() != node_kind::element) node = node->parent();
  std::vector<const HtmlNode*> chain;
  // The root is left out of the chain; an empty chain means node is the root itself.
  for (const HtmlNode* n = node; n->parent() != nullptr; n = n->parent()) chain.push_back(n);
  if (chain.empty()) {
    route.push_back(u'/');
    return route;
  }
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const HtmlNode* n = *it;
    route.push_back(u'/');
    if (n->kind() == node_kind::element) {
      if (safe_name(n->name()))
        route.append(n->name());
      else
        route.push_back(u'*');
      route.push_back(u':');
      append_number(route, static_cast<std::uint32_t>(n->element_index()));
    } else {
      route.push_back(u'@');
      append_number(route, n->index());
    }
  }
  return route;
}

const HtmlNode* get_node_from_path(const HtmlNode* root, const tools::module_wstring& route, bool nearest) {
  if (root == nullptr) return nullptr;
  const char16_t* begin = route.data();
  const char16_t* end = begin + route.size();
  while (begin != end && is_space(*begin)) ++begin;
  while (end != begin && is_space(end[-1])) --end;
  if (begin == end || *begin != u'/') return nullptr;
  if (end - begin == 1) return root;
  // Check the whole form first, so that nearest never answers for a
  // malformed route.
  const HtmlNode* node = root;
  const HtmlNode* reached = root;
  const char16_t* step = begin + 1;
  bool malformed = false;
  bool lost = false;
  while (true) {
    const char16_t* step_end = step;
    while (step_end != end && *step_end != u'/') ++step_end;
    // After a step that names nothing, follow() still runs on the later steps, from root, just to
    // learn whether they are malformed.
    if (!lost) {
      const HtmlNode* next = follow(node, step, step_end, &malformed);
      if (next == nullptr) {
        lost = true;
      } else {
        node = next;
        reached = next;
      }
    } else {
      // Only the form of the remaining steps matters now.
      HtmlNode const* ignored = follow(root, step, step_end, &malformed);
      (void)ignored;
    }
    // Tested before the end check so that the last step counts too: "/html:0/" ends in an empty
    // step and gives null, even with nearest.
    if (malformed) return nullptr;
    if (step_end == end) break;
    step = step_end + 1;
  }
  if (!lost) return node;
  // If body has no tenth element child, "/html:0/body:1/div:9" gives body with nearest and null
  // without.
  return nearest ? reached : nullptr;
}

}  // namespace utils
}  // namespace html
