#pragma once

// Internal: media query lists (Media Queries Level 4) and @supports
// conditions, evaluated for the style side's environment.
//
//   css::detail::MediaQueryList list = css::detail::MediaQueryList::parse(u"screen and (min-width: 768px)");
//   bool wide = list.matches(u"screen", css::CssViewport{1280, 1024});   // true
//   bool narrow = list.matches(u"screen", css::CssViewport{500, 1024});  // false
//
// The environment: the document's viewport (css_viewport.h) for width,
// height, aspect-ratio, orientation and the viewport units of a query's
// values; the screen of css_text_units.h for device-width, device-height
// and device-aspect-ratio; 96 dpi (one device pixel per CSS pixel), a
// colour screen of 8 bits per component, a fine pointer that can hover,
// light colours, no preference for reduced motion or contrast, scripting
// on. Every medium sees the same environment.
//
// Media types: the query's type must be the chosen medium or "all". The
// types Level 4 deprecates (tty, tv, projection, handheld, braille,
// embossed, aural) match when they are the chosen medium; unknown types and
// unknown features are false, and so is a query that does not parse (as
// "not all"). The medium "all" stands for every medium at once: a query
// matches under "all" only when it matches under each of screen, print,
// projection, handheld, tv, aural, braille, embossed, tty and speech, so
// "all" shows the rules that apply whatever the medium (@media screen does
// not, @media all and (min-width: 1px) does).

#include <memory>
#include <string>
#include <vector>

#include "halcyne/css/css_viewport.h"

namespace css {
namespace detail {

class MediaQueryList {
 public:
  MediaQueryList();
  ~MediaQueryList();
  MediaQueryList(const MediaQueryList&);
  MediaQueryList& operator=(const MediaQueryList&);

  // An empty or blank text is the list that matches every medium.
  static MediaQueryList parse(const std::u16string& text);

  // medium: one of the media names, in any case ("screen", "print", ...,
  // "all"); an unknown name is a medium no type names but "all". viewport:
  // the document's (the default one where nothing sets it).
  bool matches(const std::u16string& medium, const CssViewport& viewport = CssViewport()) const;
  bool matches_everything() const;

 private:
  struct Data;
  std::shared_ptr<const Data> data_;
};

// The media the style side knows, in the order the Style tab lists them.
const std::vector<std::u16string>& known_media();

// An @supports condition (the text after "@supports" up to the block, or the
// argument of an @import's supports()): declarations are tested against the
// property table, selector() against the selector reader; font-tech(),
// font-format() and anything else unknown are false. A text that does not
// parse is false. A bare declaration without parentheses ("display: grid")
// holds only where bare_declaration allows it (an @import's supports()); an
// @supports rule's condition needs the parentheses.
bool supports_condition(const std::u16string& text, bool bare_declaration = false);

}  // namespace detail
}  // namespace css
