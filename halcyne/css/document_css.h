#pragma once

// The style sheets of loaded documents. Every load of a document reads the
// page's linked sheets (with their imports) and <style> blocks on the load's
// worker, after the trees are published and before the load finishes; the
// document's handle hands them out through get_css_manipulator.
//
// What is read: in document order over the universal target's tree, every
// <link> whose rel has the word "stylesheet" and whose href is not empty
// (against the first <base href>, else the page's address), and every
// <style> element. Their media attributes go with the sheets. A link whose
// rel also has "alternate", and a sheet titled otherwise than the first
// titled one (the preferred set), is read and listed but takes no part in
// the cascade, as in browsers. Only the universal tree is read: a sheet that
// the page links only inside a conditional comment which that tree hides
// (<!--[if IE]><link ...><![endif]-->) is not read at all, while one inside
// a block that tree shows applies to the elements of every target's tree. Sheets come through the document's
// resource loader, so a page from the network gets no file:// sheet (such a sheet is listed as unreadable).
// Sheet bytes are decoded by their byte-order mark, the server's charset, their own @charset, else the page's
// charset.
//
// Lines: a <style> block's rules carry the page line of their text; an
// element's style attribute carries the line of the element's start tag.

#include <memory>
#include <string>

#include "halcyne/css/css_document_styles.h"

namespace halcyne {
namespace detail {
class DocumentCore;
}

namespace css_side {

// Makes every later load read the page's style sheets (idempotent; the engine
// start calls it).
HALCYNE_API void install();

// The CSS side of a document: its last completed read, or an empty one
// (no sheets) before the first.
HALCYNE_API std::shared_ptr<css::CssManipulator> styles_of(
    const std::shared_ptr<detail::DocumentCore>& document);

// Zero-based line of a byte offset in a text (line breaks: LF, CR LF, CR).
HALCYNE_API int line_at(const std::string& text, std::int64_t offset);

}  // namespace css_side
}  // namespace halcyne
