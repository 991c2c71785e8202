#pragma once

// Routes: plain texts that name a node of an element tree, shared with the
// page script that runs in every browser engine.
//
//   tools::module_wstring route = html::utils::get_text_route(node, false);
//   // "/html:0/body:1/div:3"
//   const html::HtmlNode* same = html::utils::get_node_from_path(root, route, false);
//
// Format: "/" names the document; every further node adds "/" and a step
// from its parent:
//   element:     <tag>:<n>  n, in decimal, is the element's position among
//                           the parent's element children (from 0, counting
//                           elements only, since engines differ in text and
//                           comment nodes); tag is the tag name, or "*" when
//                           the name has a character other than an ASCII
//                           letter, digit, "-", "_", "." or ":". Readers
//                           compare tag names without regard to ASCII case
//                           and take "*" for any name.
//   other nodes: @<n>       n is the node's position among all the parent's
//                           children in this library's tree.
// A route never begins with "#" and never holds a quote, a backslash, white
// space or a line break. White space around a route is ignored when it is
// read.

#include "halcyne/halcyne_export.h"
#include "halcyne/html/html_node.h"
#include "tools/module_string.h"

namespace html {
namespace utils {

// The first element at or below node in document order, or null.
HALCYNE_API const HtmlNode* get_first_tag(const HtmlNode* node);

// The route of node within its tree; empty for null. With nearest_element
// set, a node that is not an element is named by its nearest element
// ancestor (the document by "/").
HALCYNE_API tools::module_wstring get_text_route(const HtmlNode* node, bool nearest_element);

// The node that route names below root (root normally the document), or
// null when root is null, the route is malformed or names no node. With
// nearest set, a route whose later steps name nothing gives the deepest node
// its earlier steps reached instead (still null for a malformed route).
HALCYNE_API const HtmlNode* get_node_from_path(const HtmlNode* root, const tools::module_wstring& route,
                                               bool nearest);

}  // namespace utils
}  // namespace html
