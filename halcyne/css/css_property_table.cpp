/*
 * Holds the known CSS properties as static rows and turns them, on first use, into one lookup
 * table. A longhand row gives a property's grammar, initial value, inheritance and display data; a
 * shorthand row gives a grammar and the longhands it sets. The first lookup builds the table in a
 * fixed order: longhands, then shorthands, whose longhand names become indices, then aliases,
 * which point at existing entries. Afterwards the table stays constant, and the lookup functions
 * hand out references and pointers into it. A misspelt longhand or alias target throws during the
 * build.
 */
#include "halcyne/css/css_property_table.h"

#include <algorithm>
#include <map>

namespace css {
namespace detail {

namespace {

using C = Claim;

// Group titles of the Computed tab.
const char16_t kAnimation[] = u"Animation";
// Only longhand rows carry a group. A shorthand row has no such field, so the PropertyInfo made
// from it keeps its default group. The rows share these constants, so a title is reworded in one
// place.
const char16_t kBackground[] = u"Background";
// Also takes the corner radii, the border-image parts and box-shadow, while border-collapse and
// border-spacing are filed under Table.
const char16_t kBorder[] = u"Border";
// Margins, paddings, sizes, container settings and overflow. The offsets top, right, bottom and
// left are under Layout, and so are the inset longhands.
const char16_t kBox[] = u"Box";
const char16_t kColumns[] = u"Columns";
const char16_t kContent[] = u"Generated content";
const char16_t kEffects[] = u"Effects";
// Includes the alignment properties and both gaps, which CSS grids use as well. column-gap is
// therefore found here and not under Columns.
const char16_t kFlexbox[] = u"Flexbox and alignment";
// line-height is filed here, next to font-size, because the font shorthand sets both.
const char16_t kFont[] = u"Font";
const char16_t kGrid[] = u"Grid";
const char16_t kLayout[] = u"Layout";
const char16_t kList[] = u"List";
const char16_t kOutline[] = u"Outline";
const char16_t kTable[] = u"Table";
// color is filed here although it also feeds borders and outlines through their currentcolor
// initial value.
const char16_t kText[] = u"Text";
const char16_t kTransform[] = u"Transform";
const char16_t kTransition[] = u"Transition";
const char16_t kInterface[] = u"User interface";

// One longhand as plain literals; table() reads the rows into PropertyInfo objects and compiles
// the grammars. The rows fill the fields by position, so the order here has to match every row:
// two neighbouring texts swapped, such as initial and grammar, would still compile.
struct LonghandRow {
  // Has to be lower case. find_property folds the name it is given before the lookup, so a row
  // with a capital letter would not be found through it.
  const char16_t* name;
  // The CSS inheritance flag. Without a declaration, a property with true takes its parent's
  // computed value, and one with false takes its initial value. color is true, so a paragraph in a
  // red div is red; border-top-width is false, so the paragraph starts again from medium.
  bool inherited;
  // The value that applies when nothing is declared or inherited, as CSS text. It can depend on
  // another property: border-top-color starts as currentcolor and so follows color.
  const char16_t* initial;
  // The accepted values in CSS value definition syntax: | picks one, || takes one or more in any
  // order, && takes all in any order, # makes a comma-separated list, {1,2} gives a count and
  // [0,∞] a range. So border-top-left-radius takes 4px or 4px 10%, but neither -4px nor three
  // values. A quoted property name, as in <'width'>, stands for that property's own grammar.
  // Keywords are in lower case even where CSS spells them with capitals, as with optimizespeed,
  // and new rows should keep to that.
  const char16_t* grammar;
  // Flow-relative rows carry the same group as their physical counterparts: margin-block-start is
  // filed with margin-top, inset-block-start with top.
  const char16_t* group;
  // none stands on width, height, grid-template-columns, grid-template-rows, transform-origin and
  // perspective-origin, whose resolved values in CSS can depend on the laid-out box.
  // absolute_lengths stands on margins, paddings, offsets, gaps, the min and max sizes,
  // flex-basis, text-indent and transform. The remaining rows have always.
  Claim claim;
  // Null becomes an empty list in words(). The list may be shorter than what the grammar takes:
  // float accepts inline-start too, but its steps are none, left and right.
  const char16_t* steps;  // keywords for value stepping, blank-separated
};

// One shorthand. It has no inherited, initial, group or claim field, because table() fills those
// for longhands only; whoever needs them for a shorthand has to go through its longhands. The
// fields are filled by position here too.
struct ShorthandRow {
  const char16_t* name;
  // The part after @ is an addition to the CSS notation: it labels the matched piece with the
  // longhand it is meant for. In animation, <time [0,∞]@animation-duration> and
  // <time@animation-delay> tell the two times apart, and only the delay may be negative. border
  // labels its pieces width, style and color instead, because each of them goes to four longhands
  // at once.
  const char16_t* grammar;
  // How a value is shared out. box goes with one to four values for four sides, pair with one or
  // two values for two longhands, any_order with grammars whose parts each refer to one longhand,
  // layered with the comma-separated lists of transition and animation, and custom with shorthands
  // that have rules of their own. By the CSS rules, margin: 1px 2px gives top and bottom 1px,
  // right and left 2px, and gap: 4px gives both gaps 4px.
  Expansion expansion;
  // The order matters where values are dealt out by position: margin has to list top, right,
  // bottom, left, and gap has to list row before column. The list names what the shorthand sets,
  // which can be more than its grammar mentions: border also lists the border-image longhands and
  // font lists font-kerning, since CSS resets these along with the rest. Null is left to all,
  // whose list table() gathers itself.
  const char16_t* longhands;  // blank-separated
  // Independent of the steps of the longhands: text-decoration has steps of its own, none
  // underline overline line-through, while text-decoration-line has no list.
  const char16_t* steps;
};

// Shared by the border style longhands and by border-style, border-block-style and
// border-inline-style, so that they offer the same keywords in the same order. words() cuts the
// text at its blanks into ten keywords, from none to outset.
const char16_t kBorderStyleSteps[] = u"none hidden dotted dashed solid double groove ridge inset outset";
// The grammars of overflow-x, overflow-y and overflow also accept clip and overlay. Those two are
// left out here, so they are valid when written but are not among the step keywords.
const char16_t kOverflowSteps[] = u"visible hidden scroll auto";
// For width, height, min-width and min-height, and for flex-basis through <'width'>. The range
// [0,∞] turns away a negative size such as -5px. The sign ∞ is a single char16_t, U+221E, so the
// compiler has to read this source as UTF-8; under another code page the literal would hold other
// characters and the range text would be a different one.
const char16_t kSize[] =
    u"auto | <length-percentage [0,∞]> | min-content | max-content | fit-content | "
    u"fit-content( <length-percentage [0,∞]> ) | stretch | -webkit-fill-available | -webkit-min-content | "
    u"-webkit-max-content | -webkit-fit-content | intrinsic | min-intrinsic";
// The same list as kSize except for its first keyword: a maximum has none where a size has auto.
// The two texts are separate, so a sizing keyword meant for both has to be added twice.
const char16_t kMaxSize[] =
    u"none | <length-percentage [0,∞]> | min-content | max-content | fit-content | "
    u"fit-content( <length-percentage [0,∞]> ) | stretch | -webkit-fill-available | -webkit-min-content | "
    u"-webkit-max-content | -webkit-fit-content | intrinsic | min-intrinsic";
// The horizontal half of a background position, with one entry per layer, separated by commas.
// left alone fits the second alternative, while right 10px, an offset measured from the right
// edge, fits only the last one. top and bottom are not accepted here; in background-position: left
// top, the word top belongs to kPositionY.
const char16_t kPositionX[] =
    u"[ center | left | right | <length-percentage> | [ left | right ] <length-percentage> ]#";
// The vertical half, built like kPositionX. By the CSS rules, background-position: 0 0, right 5px
// bottom 10px splits into the lists 0, right 5px for x and 0, bottom 10px for y, so both halves
// keep one entry per layer.
const char16_t kPositionY[] =
    u"[ center | top | bottom | <length-percentage> | [ top | bottom ] <length-percentage> ]#";
// Single keywords stand beside two-word forms, and the latter are spelled out in one order: block
// flex is accepted, flex block is not. The compiler joins the literal's pieces with nothing
// between them, so each piece has to bring its own blanks and bars. The piece that holds only a
// bar keeps block grid and inline grid apart; without it the two would run together into one
// alternative of four words.
const char16_t kDisplay[] =
    u"none | inline | block | list-item | inline-block | table | inline-table | table-row-group | "
    u"table-header-group | table-footer-group | table-row | table-column-group | table-column | table-cell | "
    u"table-caption | flex | inline-flex | grid | inline-grid | flow-root | contents | ruby | ruby-text | "
    u"-webkit-box | -webkit-inline-box | -webkit-flex | -webkit-inline-flex | inline list-item | "
    u"block flow | inline flow | block flow-root | inline flow-root | block flex | inline flex | block grid "
    u"| "
    u"inline grid | block table | inline table";
// auto is accepted here but not in kAlignItems, because in CSS it means taking over the parent's
// align-items. An overflow word goes before a position only, so safe center fits and safe stretch
// does not.
const char16_t kAlignSelf[] =
    u"auto | normal | stretch | <baseline-position> | <overflow-position>? <self-position> | anchor-center";
// place-items reaches this list through <'align-items'>, so a change here also changes what the
// shorthand accepts.
const char16_t kAlignItems[] =
    u"normal | stretch | <baseline-position> | <overflow-position>? <self-position>";
// stretch is not listed by itself because CSS counts it, with space-between, space-around and
// space-evenly, among the words of <content-distribution>.
const char16_t kAlignContent[] =
    u"normal | <baseline-position> | <content-distribution> | <overflow-position>? <content-position>";
// Accepts left and right but, unlike kAlignContent, no baseline. This matters for place-content:
// CSS uses a single value for both longhands, but baseline cannot be copied here, and
// justify-content becomes start instead. That is a rule of its own, so place-content is custom,
// whereas place-items and place-self are pair, as both of their longhands accept baseline.
const char16_t kJustifyContent[] =
    u"normal | <content-distribution> | <overflow-position>? [ <content-position> | left | right ]";
// legacy is an alternative by itself and also one joined with a side. There && leaves the order
// open, so legacy center and center legacy both fit.
const char16_t kJustifyItems[] =
    u"normal | stretch | <baseline-position> | <overflow-position>? [ <self-position> | left | right ] | "
    u"legacy | legacy && [ left | right | center ]";
// kAlignSelf with left and right added to the positions. Two pieces of the literal meet inside the
// bracketed group, so dropping or moving the middle one would leave the bracket open.
const char16_t kJustifySelf[] =
    u"auto | normal | stretch | <baseline-position> | <overflow-position>? [ <self-position> | left | right "
    u"] | "
    u"anchor-center";
// For row-gap and column-gap, and through their names for the gap shorthand. Zero is accepted, a
// negative gap is not.
const char16_t kGap[] = u"normal | <length-percentage [0,∞]>";
// After subgrid, <any>* takes whatever follows, so line names there pass without a check of their
// form. Without subgrid, a list of tracks has to fit <track-list>.
const char16_t kTrackList[] = u"none | <track-list> | subgrid <any>* | masonry";
// For break-before and break-after; break-inside has a shorter list in its own row. The aliases
// page-break-before and page-break-after lead to the same two entries, so their older values,
// always among them, have to stay in this list.
const char16_t kBreak[] =
    u"auto | avoid | always | all | avoid-page | page | left | right | recto | verso | avoid-column | column "
    u"| "
    u"avoid-region | region";

// clang-format off
const LonghandRow kLonghands[] = {
    // Background
    {u"background-attachment", false, u"scroll", u"<attachment>#", kBackground, C::always, u"scroll fixed local"},
    {u"background-clip", false, u"border-box", u"[ <visual-box> | border-area ]#", kBackground, C::always, nullptr},
    {u"background-color", false, u"transparent", u"<color>", kBackground, C::always, nullptr},
    {u"background-image", false, u"none", u"<bg-image>#", kBackground, C::always, nullptr},
    {u"background-origin", false, u"padding-box", u"<box>#", kBackground, C::always, nullptr},
    {u"background-position-x", false, u"0%", kPositionX, kBackground, C::always, nullptr},
    {u"background-position-y", false, u"0%", kPositionY, kBackground, C::always, nullptr},
    {u"background-repeat", false, u"repeat", u"<repeat-style>#", kBackground, C::always, u"repeat repeat-x repeat-y no-repeat"},
    {u"background-size", false, u"auto", u"<bg-size>#", kBackground, C::always, nullptr},
    {u"background-blend-mode", false, u"normal", u"[ normal | multiply | screen | overlay | darken | lighten | color-dodge | color-burn | hard-light | soft-light | difference | exclusion | hue | saturation | color | luminosity ]#", kBackground, C::always, nullptr},
    // Border
    {u"border-top-color", false, u"currentcolor", u"<color>", kBorder, C::always, nullptr},
    {u"border-right-color", false, u"currentcolor", u"<color>", kBorder, C::always, nullptr},
    {u"border-bottom-color", false, u"currentcolor", u"<color>", kBorder, C::always, nullptr},
    {u"border-left-color", false, u"currentcolor", u"<color>", kBorder, C::always, nullptr},
    {u"border-top-style", false, u"none", u"<line-style>", kBorder, C::always, kBorderStyleSteps},
    {u"border-right-style", false, u"none", u"<line-style>", kBorder, C::always, kBorderStyleSteps},
    {u"border-bottom-style", false, u"none", u"<line-style>", kBorder, C::always, kBorderStyleSteps},
    {u"border-left-style", false, u"none", u"<line-style>", kBorder, C::always, kBorderStyleSteps},
    {u"border-top-width", false, u"medium", u"<line-width>", kBorder, C::always, nullptr},
    {u"border-right-width", false, u"medium", u"<line-width>", kBorder, C::always, nullptr},
    {u"border-bottom-width", false, u"medium", u"<line-width>", kBorder, C::always, nullptr},
    {u"border-left-width", false, u"medium", u"<line-width>", kBorder, C::always, nullptr},
    {u"border-top-left-radius", false, u"0", u"<length-percentage [0,∞]>{1,2}", kBorder, C::always, nullptr},
    {u"border-top-right-radius", false, u"0", u"<length-percentage [0,∞]>{1,2}", kBorder, C::always, nullptr},
    {u"border-bottom-right-radius", false, u"0", u"<length-percentage [0,∞]>{1,2}", kBorder, C::always, nullptr},
    {u"border-bottom-left-radius", false, u"0", u"<length-percentage [0,∞]>{1,2}", kBorder, C::always, nullptr},
    {u"border-image-source", false, u"none", u"none | <image>", kBorder, C::always, nullptr},
    {u"border-image-slice", false, u"100%", u"[ <number [0,∞]> | <percentage [0,∞]> ]{1,4} && fill?", kBorder, C::always, nullptr},
    {u"border-image-width", false, u"1", u"[ <length-percentage [0,∞]> | <number [0,∞]> | auto ]{1,4}", kBorder, C::always, nullptr},
    {u"border-image-outset", false, u"0", u"[ <number [0,∞]> | <length [0,∞]> ]{1,4}", kBorder, C::always, nullptr},
    {u"border-image-repeat", false, u"stretch", u"[ stretch | repeat | round | space ]{1,2}", kBorder, C::always, nullptr},
    {u"box-shadow", false, u"none", u"none | <shadow>#", kBorder, C::always, nullptr},
    // Box
    {u"margin-top", false, u"0", u"<length-percentage> | auto", kBox, C::absolute_lengths, nullptr},
    {u"margin-right", false, u"0", u"<length-percentage> | auto", kBox, C::absolute_lengths, nullptr},
    {u"margin-bottom", false, u"0", u"<length-percentage> | auto", kBox, C::absolute_lengths, nullptr},
    {u"margin-left", false, u"0", u"<length-percentage> | auto", kBox, C::absolute_lengths, nullptr},
    {u"padding-top", false, u"0", u"<length-percentage [0,∞]>", kBox, C::absolute_lengths, nullptr},
    {u"padding-right", false, u"0", u"<length-percentage [0,∞]>", kBox, C::absolute_lengths, nullptr},
    {u"padding-bottom", false, u"0", u"<length-percentage [0,∞]>", kBox, C::absolute_lengths, nullptr},
    {u"padding-left", false, u"0", u"<length-percentage [0,∞]>", kBox, C::absolute_lengths, nullptr},
    {u"width", false, u"auto", kSize, kBox, C::none, nullptr},
    {u"height", false, u"auto", kSize, kBox, C::none, nullptr},
    {u"min-width", false, u"auto", kSize, kBox, C::absolute_lengths, nullptr},
    {u"min-height", false, u"auto", kSize, kBox, C::absolute_lengths, nullptr},
    {u"max-width", false, u"none", kMaxSize, kBox, C::absolute_lengths, nullptr},
    {u"max-height", false, u"none", kMaxSize, kBox, C::absolute_lengths, nullptr},
    {u"box-sizing", false, u"content-box", u"content-box | border-box", kBox, C::always, u"content-box border-box"},
    {u"container-type", false, u"normal", u"normal | size | inline-size", kBox, C::always, u"normal size inline-size"},
    {u"container-name", false, u"none", u"none | <custom-ident>+", kBox, C::always, nullptr},
    {u"overflow-x", false, u"visible", u"visible | hidden | clip | scroll | auto | overlay", kBox, C::always, kOverflowSteps},
    {u"overflow-y", false, u"visible", u"visible | hidden | clip | scroll | auto | overlay", kBox, C::always, kOverflowSteps},
    // Layout
    {u"display", false, u"inline", kDisplay, kLayout, C::always, u"none inline block inline-block flex inline-flex grid inline-grid table table-row table-cell list-item"},
    {u"position", false, u"static", u"static | relative | absolute | fixed | sticky | -webkit-sticky", kLayout, C::always, u"static relative absolute fixed sticky"},
    {u"top", false, u"auto", u"<length-percentage> | auto", kLayout, C::absolute_lengths, nullptr},
    {u"right", false, u"auto", u"<length-percentage> | auto", kLayout, C::absolute_lengths, nullptr},
    {u"bottom", false, u"auto", u"<length-percentage> | auto", kLayout, C::absolute_lengths, nullptr},
    {u"left", false, u"auto", u"<length-percentage> | auto", kLayout, C::absolute_lengths, nullptr},
    {u"float", false, u"none", u"none | left | right | inline-start | inline-end", kLayout, C::always, u"none left right"},
    {u"clear", false, u"none", u"none | left | right | both | inline-start | inline-end", kLayout, C::always, u"none left right both"},
    {u"z-index", false, u"auto", u"auto | <integer>", kLayout, C::always, nullptr},
    {u"visibility", true, u"visible", u"visible | hidden | collapse", kLayout, C::always, u"visible hidden collapse"},
    {u"clip", false, u"auto", u"auto | <clip-shape>", kLayout, C::always, nullptr},
    {u"vertical-align", false, u"baseline", u"baseline | sub | super | text-top | text-bottom | middle | top | bottom | -webkit-baseline-middle | <length-percentage>", kLayout, C::always, u"baseline sub super top text-top middle bottom text-bottom"},
    {u"direction", true, u"ltr", u"ltr | rtl", kLayout, C::always, nullptr},
    {u"unicode-bidi", false, u"normal", u"normal | embed | isolate | bidi-override | isolate-override | plaintext", kLayout, C::always, nullptr},
    {u"writing-mode", true, u"horizontal-tb", u"horizontal-tb | vertical-rl | vertical-lr | sideways-rl | sideways-lr | lr | lr-tb | rl | rl-tb | tb | tb-rl", kLayout, C::always, nullptr},
    {u"break-before", false, u"auto", kBreak, kLayout, C::always, nullptr},
    {u"break-after", false, u"auto", kBreak, kLayout, C::always, nullptr},
    {u"break-inside", false, u"auto", u"auto | avoid | avoid-page | avoid-column | avoid-region", kLayout, C::always, nullptr},
    {u"orphans", true, u"auto", u"auto | <integer>", kLayout, C::always, nullptr},
    {u"widows", true, u"auto", u"auto | <integer>", kLayout, C::always, nullptr},
    {u"object-fit", false, u"fill", u"fill | contain | cover | none | scale-down", kLayout, C::always, nullptr},
    {u"object-position", false, u"50% 50%", u"<position>", kLayout, C::always, nullptr},
    // Flexible boxes and alignment
    {u"flex-direction", false, u"row", u"row | row-reverse | column | column-reverse", kFlexbox, C::always, u"row row-reverse column column-reverse"},
    {u"flex-wrap", false, u"nowrap", u"nowrap | wrap | wrap-reverse", kFlexbox, C::always, u"nowrap wrap wrap-reverse"},
    {u"flex-grow", false, u"0", u"<number [0,∞]>", kFlexbox, C::always, nullptr},
    {u"flex-shrink", false, u"1", u"<number [0,∞]>", kFlexbox, C::always, nullptr},
    {u"flex-basis", false, u"auto", u"content | <'width'>", kFlexbox, C::absolute_lengths, nullptr},
    {u"order", false, u"0", u"<integer>", kFlexbox, C::always, nullptr},
    {u"justify-content", false, u"normal", kJustifyContent, kFlexbox, C::always, u"flex-start flex-end center space-between space-around space-evenly"},
    {u"align-items", false, u"normal", kAlignItems, kFlexbox, C::always, u"stretch flex-start flex-end center baseline"},
    {u"align-self", false, u"auto", kAlignSelf, kFlexbox, C::always, nullptr},
    {u"align-content", false, u"normal", kAlignContent, kFlexbox, C::always, nullptr},
    {u"justify-items", false, u"normal", kJustifyItems, kFlexbox, C::always, nullptr},
    {u"justify-self", false, u"auto", kJustifySelf, kFlexbox, C::always, nullptr},
    {u"row-gap", false, u"normal", kGap, kFlexbox, C::absolute_lengths, nullptr},
    {u"column-gap", false, u"normal", kGap, kFlexbox, C::absolute_lengths, nullptr},
    // Grid
    {u"grid-template-columns", false, u"none", kTrackList, kGrid, C::none, nullptr},
    {u"grid-template-rows", false, u"none", kTrackList, kGrid, C::none, nullptr},
    {u"grid-template-areas", false, u"none", u"none | <string>+", kGrid, C::always, nullptr},
    {u"grid-auto-columns", false, u"auto", u"<track-size>+", kGrid, C::always, nullptr},
    {u"grid-auto-rows", false, u"auto", u"<track-size>+", kGrid, C::always, nullptr},
    {u"grid-auto-flow", false, u"row", u"[ row | column ] || dense", kGrid, C::always, nullptr},
    {u"grid-row-start", false, u"auto", u"<grid-line>", kGrid, C::always, nullptr},
    {u"grid-row-end", false, u"auto", u"<grid-line>", kGrid, C::always, nullptr},
    {u"grid-column-start", false, u"auto", u"<grid-line>", kGrid, C::always, nullptr},
    {u"grid-column-end", false, u"auto", u"<grid-line>", kGrid, C::always, nullptr},
    // Font
    {u"font-family", true, u"-webkit-standard", u"<family-list>", kFont, C::always, nullptr},
    {u"font-size", true, u"medium", u"<font-size-value>", kFont, C::always, nullptr},
    {u"font-style", true, u"normal", u"<font-style-value>", kFont, C::always, u"normal italic oblique"},
    {u"font-weight", true, u"normal", u"<font-weight-value>", kFont, C::always, u"normal bold bolder lighter"},
    {u"font-stretch", true, u"normal", u"<font-stretch-css3> | <percentage [0,∞]>", kFont, C::always, nullptr},
    {u"font-variant-caps", true, u"normal", u"normal | small-caps | all-small-caps | petite-caps | all-petite-caps | unicase | titling-caps", kFont, C::always, nullptr},
    {u"font-variant-ligatures", true, u"normal", u"normal | none | [ [ common-ligatures | no-common-ligatures ] || [ discretionary-ligatures | no-discretionary-ligatures ] || [ historical-ligatures | no-historical-ligatures ] || [ contextual | no-contextual ] ]", kFont, C::always, nullptr},
    {u"font-variant-numeric", true, u"normal", u"normal | [ [ lining-nums | oldstyle-nums ] || [ proportional-nums | tabular-nums ] || [ diagonal-fractions | stacked-fractions ] || ordinal || slashed-zero ]", kFont, C::always, nullptr},
    {u"font-variant-east-asian", true, u"normal", u"normal | [ [ jis78 | jis83 | jis90 | jis04 | simplified | traditional ] || [ full-width | proportional-width ] || ruby ]", kFont, C::always, nullptr},
    {u"font-variant-position", true, u"normal", u"normal | sub | super", kFont, C::always, nullptr},
    {u"font-variant-alternates", true, u"normal", u"normal | historical-forms", kFont, C::always, nullptr},
    {u"font-feature-settings", true, u"normal", u"normal | [ <string> [ <integer> | on | off ]? ]#", kFont, C::always, nullptr},
    {u"font-variation-settings", true, u"normal", u"normal | [ <string> <number> ]#", kFont, C::always, nullptr},
    {u"font-kerning", true, u"auto", u"auto | normal | none", kFont, C::always, nullptr},
    {u"font-size-adjust", true, u"none", u"none | <number [0,∞]> | from-font", kFont, C::always, nullptr},
    {u"line-height", true, u"normal", u"normal | <number [0,∞]> | <length-percentage [0,∞]>", kFont, C::always, nullptr},
    // Text
    {u"color", true, u"canvastext", u"<color>", kText, C::always, nullptr},
    {u"text-align", true, u"start", u"start | end | left | right | center | justify | match-parent | -webkit-left | -webkit-right | -webkit-center | -webkit-match-parent | -webkit-auto | -internal-center", kText, C::always, u"left right center justify"},
    {u"text-align-last", true, u"auto", u"auto | start | end | left | right | center | justify | match-parent", kText, C::always, nullptr},
    {u"text-indent", true, u"0", u"<length-percentage> && hanging? && each-line?", kText, C::absolute_lengths, nullptr},
    {u"text-transform", true, u"none", u"none | [ capitalize | uppercase | lowercase ] || full-width || full-size-kana", kText, C::always, u"none capitalize uppercase lowercase"},
    {u"white-space", true, u"normal", u"normal | pre | nowrap | pre-wrap | pre-line | break-spaces", kText, C::always, u"normal nowrap pre pre-wrap pre-line"},
    {u"word-spacing", true, u"normal", u"normal | <length-percentage>", kText, C::always, nullptr},
    {u"letter-spacing", true, u"normal", u"normal | <length-percentage>", kText, C::always, nullptr},
    {u"word-break", true, u"normal", u"normal | break-all | keep-all | break-word | auto-phrase", kText, C::always, nullptr},
    {u"overflow-wrap", true, u"normal", u"normal | break-word | anywhere", kText, C::always, nullptr},
    {u"line-break", true, u"auto", u"auto | loose | normal | strict | anywhere | after-white-space", kText, C::always, nullptr},
    {u"hyphens", true, u"manual", u"none | manual | auto", kText, C::always, nullptr},
    {u"tab-size", true, u"8", u"<number [0,∞]> | <length [0,∞]>", kText, C::always, nullptr},
    {u"text-overflow", false, u"clip", u"clip | ellipsis", kText, C::always, nullptr},
    {u"text-shadow", true, u"none", u"none | <text-shadow-item>#", kText, C::always, nullptr},
    {u"text-decoration-line", false, u"none", u"none | [ underline || overline || line-through || blink ]", kText, C::always, nullptr},
    {u"text-decoration-style", false, u"solid", u"solid | double | dotted | dashed | wavy", kText, C::always, nullptr},
    {u"text-decoration-color", false, u"currentcolor", u"<color>", kText, C::always, nullptr},
    {u"text-decoration-thickness", false, u"auto", u"auto | from-font | <length-percentage>", kText, C::always, nullptr},
    {u"text-underline-position", true, u"auto", u"auto | from-font | [ under || [ left | right ] ]", kText, C::always, nullptr},
    {u"text-underline-offset", true, u"auto", u"auto | <length-percentage>", kText, C::always, nullptr},
    {u"text-emphasis-style", true, u"none", u"none | [ [ filled | open ] || [ dot | circle | double-circle | triangle | sesame ] ] | <string>", kText, C::always, nullptr},
    {u"text-emphasis-color", true, u"currentcolor", u"<color>", kText, C::always, nullptr},
    {u"text-emphasis-position", true, u"over", u"[ over | under ] && [ right | left ]?", kText, C::always, nullptr},
    {u"text-orientation", true, u"mixed", u"mixed | upright | sideways | sideways-right", kText, C::always, nullptr},
    {u"text-rendering", true, u"auto", u"auto | optimizespeed | optimizelegibility | geometricprecision", kText, C::always, nullptr},
    // List
    {u"list-style-type", true, u"disc", u"<custom-ident> | <string> | none", kList, C::always, u"none disc circle square decimal lower-alpha upper-alpha lower-roman upper-roman"},
    {u"list-style-position", true, u"outside", u"inside | outside", kList, C::always, nullptr},
    {u"list-style-image", true, u"none", u"none | <image>", kList, C::always, nullptr},
    // Table
    {u"table-layout", false, u"auto", u"auto | fixed", kTable, C::always, u"auto fixed"},
    {u"border-collapse", true, u"separate", u"separate | collapse", kTable, C::always, u"separate collapse"},
    {u"border-spacing", true, u"0", u"<length [0,∞]>{1,2}", kTable, C::always, nullptr},
    {u"caption-side", true, u"top", u"top | bottom", kTable, C::always, nullptr},
    {u"empty-cells", true, u"show", u"show | hide", kTable, C::always, nullptr},
    // Generated content
    {u"content", false, u"normal", u"normal | none | <content-list> [ / [ <string> | <counter-function> | attr( <any>+ ) ]+ ]?", kContent, C::always, nullptr},
    {u"quotes", true, u"auto", u"auto | none | <quote-pairs>", kContent, C::always, nullptr},
    {u"counter-reset", false, u"none", u"<counter-list>", kContent, C::always, nullptr},
    {u"counter-increment", false, u"none", u"<counter-list>", kContent, C::always, nullptr},
    {u"counter-set", false, u"none", u"<counter-list>", kContent, C::always, nullptr},
    // Outline
    {u"outline-color", false, u"currentcolor", u"<color>", kOutline, C::always, nullptr},
    {u"outline-style", false, u"none", u"<outline-line-style>", kOutline, C::always, kBorderStyleSteps},
    {u"outline-width", false, u"medium", u"<line-width>", kOutline, C::always, nullptr},
    {u"outline-offset", false, u"0", u"<length>", kOutline, C::always, nullptr},
    // User interface
    {u"cursor", true, u"auto", u"[ <cursor-image> , ]* <cursor-keyword>", kInterface, C::always, u"auto default pointer text move wait help crosshair not-allowed"},
    {u"resize", false, u"none", u"none | both | horizontal | vertical | block | inline", kInterface, C::always, nullptr},
    {u"caret-color", true, u"auto", u"auto | <color>", kInterface, C::always, nullptr},
    {u"pointer-events", true, u"auto", u"auto | none | visiblepainted | visiblefill | visiblestroke | visible | painted | fill | stroke | all | bounding-box", kInterface, C::always, nullptr},
    {u"accent-color", true, u"auto", u"auto | <color>", kInterface, C::always, nullptr},
    {u"will-change", false, u"auto", u"auto | [ scroll-position | contents | <custom-ident> ]#", kInterface, C::always, nullptr},
    // Columns
    {u"column-count", false, u"auto", u"auto | <integer>", kColumns, C::always, nullptr},
    {u"column-width", false, u"auto", u"auto | <length [0,∞]>", kColumns, C::always, nullptr},
    {u"column-rule-color", false, u"currentcolor", u"<color>", kColumns, C::always, nullptr},
    {u"column-rule-style", false, u"none", u"<line-style>", kColumns, C::always, nullptr},
    {u"column-rule-width", false, u"medium", u"<line-width>", kColumns, C::always, nullptr},
    {u"column-span", false, u"none", u"none | all", kColumns, C::always, nullptr},
    {u"column-fill", false, u"balance", u"auto | balance | balance-all", kColumns, C::always, nullptr},
    // Transform
    {u"transform", false, u"none", u"none | <transform-function>+", kTransform, C::absolute_lengths, nullptr},
    {u"transform-origin", false, u"50% 50% 0", u"[ left | center | right | top | bottom | <length-percentage> ] | [ [ left | center | right | <length-percentage> ] [ top | center | bottom | <length-percentage> ] <length>? ] | [ [ center | left | right ] && [ center | top | bottom ] ] <length>?", kTransform, C::none, nullptr},
    {u"transform-style", false, u"flat", u"flat | preserve-3d", kTransform, C::always, nullptr},
    {u"transform-box", false, u"view-box", u"content-box | border-box | fill-box | stroke-box | view-box", kTransform, C::always, nullptr},
    {u"perspective", false, u"none", u"none | <length [0,∞]>", kTransform, C::always, nullptr},
    {u"perspective-origin", false, u"50% 50%", u"<position>", kTransform, C::none, nullptr},
    {u"backface-visibility", false, u"visible", u"visible | hidden", kTransform, C::always, nullptr},
    {u"translate", false, u"none", u"none | <length-percentage> [ <length-percentage> <length>? ]?", kTransform, C::always, nullptr},
    {u"rotate", false, u"none", u"none | <angle> | [ x | y | z | <number>{3} ] && <angle>", kTransform, C::always, nullptr},
    {u"scale", false, u"none", u"none | [ <number> | <percentage> ]{1,3}", kTransform, C::always, nullptr},
    // Transition
    {u"transition-property", false, u"all", u"<single-transition-property>#", kTransition, C::always, nullptr},
    {u"transition-duration", false, u"0s", u"<time [0,∞]>#", kTransition, C::always, nullptr},
    {u"transition-timing-function", false, u"ease", u"<easing-function>#", kTransition, C::always, nullptr},
    {u"transition-delay", false, u"0s", u"<time>#", kTransition, C::always, nullptr},
    {u"transition-behavior", false, u"normal", u"[ normal | allow-discrete ]#", kTransition, C::always, nullptr},
    // Animation
    {u"animation-name", false, u"none", u"<keyframes-name>#", kAnimation, C::always, nullptr},
    {u"animation-duration", false, u"0s", u"[ auto | <time [0,∞]> ]#", kAnimation, C::always, nullptr},
    {u"animation-timing-function", false, u"ease", u"<easing-function>#", kAnimation, C::always, nullptr},
    {u"animation-delay", false, u"0s", u"<time>#", kAnimation, C::always, nullptr},
    {u"animation-iteration-count", false, u"1", u"<single-animation-iteration-count>#", kAnimation, C::always, nullptr},
    {u"animation-direction", false, u"normal", u"<single-animation-direction>#", kAnimation, C::always, nullptr},
    {u"animation-fill-mode", false, u"none", u"<single-animation-fill-mode>#", kAnimation, C::always, nullptr},
    {u"animation-play-state", false, u"running", u"<single-animation-play-state>#", kAnimation, C::always, nullptr},
    // Effects
    {u"opacity", false, u"1", u"<number> | <percentage>", kEffects, C::always, nullptr},
    {u"filter", false, u"none", u"none | <filter-function>+", kEffects, C::always, nullptr},
    {u"mix-blend-mode", false, u"normal", u"normal | multiply | screen | overlay | darken | lighten | color-dodge | color-burn | hard-light | soft-light | difference | exclusion | hue | saturation | color | luminosity | plus-darker | plus-lighter", kEffects, C::always, nullptr},
    {u"isolation", false, u"auto", u"auto | isolate", kEffects, C::always, nullptr},
    {u"image-rendering", true, u"auto", u"auto | smooth | high-quality | pixelated | crisp-edges | optimizespeed | optimizequality | -webkit-optimize-contrast", kEffects, C::always, nullptr},
    // Flow-relative sides: each stands for a physical side by the element's
    // writing mode and direction (css_logical_properties.h).
    {u"margin-block-start", false, u"0", u"<length-percentage> | auto", kBox, C::absolute_lengths, nullptr},
    {u"margin-block-end", false, u"0", u"<length-percentage> | auto", kBox, C::absolute_lengths, nullptr},
    {u"margin-inline-start", false, u"0", u"<length-percentage> | auto", kBox, C::absolute_lengths, nullptr},
    {u"margin-inline-end", false, u"0", u"<length-percentage> | auto", kBox, C::absolute_lengths, nullptr},
    {u"padding-block-start", false, u"0", u"<length-percentage [0,∞]>", kBox, C::absolute_lengths, nullptr},
    {u"padding-block-end", false, u"0", u"<length-percentage [0,∞]>", kBox, C::absolute_lengths, nullptr},
    {u"padding-inline-start", false, u"0", u"<length-percentage [0,∞]>", kBox, C::absolute_lengths, nullptr},
    {u"padding-inline-end", false, u"0", u"<length-percentage [0,∞]>", kBox, C::absolute_lengths, nullptr},
    {u"inset-block-start", false, u"auto", u"<length-percentage> | auto", kLayout, C::absolute_lengths, nullptr},
    {u"inset-block-end", false, u"auto", u"<length-percentage> | auto", kLayout, C::absolute_lengths, nullptr},
    {u"inset-inline-start", false, u"auto", u"<length-percentage> | auto", kLayout, C::absolute_lengths, nullptr},
    {u"inset-inline-end", false, u"auto", u"<length-percentage> | auto", kLayout, C::absolute_lengths, nullptr},
    {u"border-block-start-color", false, u"currentcolor", u"<color>", kBorder, C::always, nullptr},
    {u"border-block-start-style", false, u"none", u"<line-style>", kBorder, C::always, kBorderStyleSteps},
    {u"border-block-start-width", false, u"medium", u"<line-width>", kBorder, C::always, nullptr},
    {u"border-block-end-color", false, u"currentcolor", u"<color>", kBorder, C::always, nullptr},
    {u"border-block-end-style", false, u"none", u"<line-style>", kBorder, C::always, kBorderStyleSteps},
    {u"border-block-end-width", false, u"medium", u"<line-width>", kBorder, C::always, nullptr},
    {u"border-inline-start-color", false, u"currentcolor", u"<color>", kBorder, C::always, nullptr},
    {u"border-inline-start-style", false, u"none", u"<line-style>", kBorder, C::always, kBorderStyleSteps},
    {u"border-inline-start-width", false, u"medium", u"<line-width>", kBorder, C::always, nullptr},
    {u"border-inline-end-color", false, u"currentcolor", u"<color>", kBorder, C::always, nullptr},
    {u"border-inline-end-style", false, u"none", u"<line-style>", kBorder, C::always, kBorderStyleSteps},
    {u"border-inline-end-width", false, u"medium", u"<line-width>", kBorder, C::always, nullptr},
};

// Names in a longhands list have to be rows of kLonghands. list-style and animation put the part
// that takes free words last, in line with the CSS rule that a word fitting another part belongs
// to that part: in animation: 2s infinite pulse, infinite is the iteration count and pulse the
// name. background has two box parts: CSS gives a single box to both origin and clip, and of two
// boxes the first to origin. grid-area lists both starts before both ends, the order in which CSS
// reads its four lines.
const ShorthandRow kShorthands[] = {
    {u"background", u"[ <bg-image@background-image> || <bg-position@background-position> [ / <bg-size@background-size> ]? || <repeat-style@background-repeat> || <attachment@background-attachment> || <visual-box@background-origin> || <visual-box@background-clip> || <color@background-color> ]#", Expansion::custom,
     u"background-image background-position-x background-position-y background-size background-repeat background-attachment background-origin background-clip background-color", nullptr},
    {u"background-position", u"<bg-position>#", Expansion::custom, u"background-position-x background-position-y", nullptr},
    {u"border", u"<line-width@width> || <line-style@style> || <color@color>", Expansion::custom,
     u"border-top-width border-right-width border-bottom-width border-left-width border-top-style border-right-style border-bottom-style border-left-style border-top-color border-right-color border-bottom-color border-left-color border-image-source border-image-slice border-image-width border-image-outset border-image-repeat", nullptr},
    {u"container", u"<'container-name'> [ / <'container-type'> ]?", Expansion::any_order, u"container-name container-type", nullptr},
    {u"border-top", u"<'border-top-width'> || <'border-top-style'> || <'border-top-color'>", Expansion::any_order, u"border-top-width border-top-style border-top-color", nullptr},
    {u"border-right", u"<'border-right-width'> || <'border-right-style'> || <'border-right-color'>", Expansion::any_order, u"border-right-width border-right-style border-right-color", nullptr},
    {u"border-bottom", u"<'border-bottom-width'> || <'border-bottom-style'> || <'border-bottom-color'>", Expansion::any_order, u"border-bottom-width border-bottom-style border-bottom-color", nullptr},
    {u"border-left", u"<'border-left-width'> || <'border-left-style'> || <'border-left-color'>", Expansion::any_order, u"border-left-width border-left-style border-left-color", nullptr},
    {u"border-color", u"<color>{1,4}", Expansion::box, u"border-top-color border-right-color border-bottom-color border-left-color", nullptr},
    {u"border-style", u"<line-style>{1,4}", Expansion::box, u"border-top-style border-right-style border-bottom-style border-left-style", kBorderStyleSteps},
    {u"border-width", u"<line-width>{1,4}", Expansion::box, u"border-top-width border-right-width border-bottom-width border-left-width", nullptr},
    {u"border-radius", u"<length-percentage [0,∞]>{1,4} [ / <length-percentage [0,∞]>{1,4} ]?", Expansion::custom, u"border-top-left-radius border-top-right-radius border-bottom-right-radius border-bottom-left-radius", nullptr},
    {u"border-image", u"<'border-image-source'> || <'border-image-slice'> [ / <'border-image-width'> | / <'border-image-width'>? / <'border-image-outset'> ]? || <'border-image-repeat'>", Expansion::any_order, u"border-image-source border-image-slice border-image-width border-image-outset border-image-repeat", nullptr},
    {u"margin", u"[ <length-percentage> | auto ]{1,4}", Expansion::box, u"margin-top margin-right margin-bottom margin-left", nullptr},
    {u"padding", u"<length-percentage [0,∞]>{1,4}", Expansion::box, u"padding-top padding-right padding-bottom padding-left", nullptr},
    {u"inset", u"[ <length-percentage> | auto ]{1,4}", Expansion::box, u"top right bottom left", nullptr},
    {u"overflow", u"[ visible | hidden | clip | scroll | auto | overlay ]{1,2}", Expansion::pair, u"overflow-x overflow-y", kOverflowSteps},
    {u"flex", u"none | [ <number [0,∞]@flex-grow> <number [0,∞]@flex-shrink>? || <'flex-basis'> ]", Expansion::custom, u"flex-grow flex-shrink flex-basis", nullptr},
    {u"flex-flow", u"<'flex-direction'> || <'flex-wrap'>", Expansion::any_order, u"flex-direction flex-wrap", nullptr},
    {u"gap", u"<'row-gap'> <'column-gap'>?", Expansion::pair, u"row-gap column-gap", nullptr},
    {u"place-content", u"<'align-content'> <'justify-content'>?", Expansion::custom, u"align-content justify-content", nullptr},
    {u"place-items", u"<'align-items'> <'justify-items'>?", Expansion::pair, u"align-items justify-items", nullptr},
    {u"place-self", u"<'align-self'> <'justify-self'>?", Expansion::pair, u"align-self justify-self", nullptr},
    {u"grid-row", u"<grid-line> [ / <grid-line> ]?", Expansion::custom, u"grid-row-start grid-row-end", nullptr},
    {u"grid-column", u"<grid-line> [ / <grid-line> ]?", Expansion::custom, u"grid-column-start grid-column-end", nullptr},
    {u"grid-area", u"<grid-line> [ / <grid-line> ]{0,3}", Expansion::custom, u"grid-row-start grid-column-start grid-row-end grid-column-end", nullptr},
    {u"grid-template", u"none | <any>+", Expansion::custom, u"grid-template-rows grid-template-columns grid-template-areas", nullptr},
    {u"grid", u"none | <any>+", Expansion::custom, u"grid-template-rows grid-template-columns grid-template-areas grid-auto-rows grid-auto-columns grid-auto-flow", nullptr},
    {u"font", u"[ [ <font-style-value@font-style> || <font-variant-css2@font-variant-caps> || <font-weight-value@font-weight> || <font-stretch-css3@font-stretch> ]? <font-size-value@font-size> [ / <line-height-value@line-height> ]? <family-list@font-family> ] | caption | icon | menu | message-box | small-caption | status-bar | -webkit-small-control | -webkit-control", Expansion::custom,
     u"font-style font-variant-caps font-variant-ligatures font-variant-numeric font-variant-east-asian font-variant-position font-variant-alternates font-weight font-stretch font-size line-height font-family font-feature-settings font-variation-settings font-kerning font-size-adjust", nullptr},
    {u"font-variant", u"normal | none | [ <'font-variant-ligatures'> || <'font-variant-caps'> || <'font-variant-numeric'> || <'font-variant-east-asian'> || <'font-variant-position'> || <'font-variant-alternates'> ]", Expansion::custom,
     u"font-variant-caps font-variant-ligatures font-variant-numeric font-variant-east-asian font-variant-position font-variant-alternates", nullptr},
    {u"text-decoration", u"<'text-decoration-line'> || <'text-decoration-style'> || <'text-decoration-color'> || <'text-decoration-thickness'>", Expansion::any_order,
     u"text-decoration-line text-decoration-style text-decoration-color text-decoration-thickness", u"none underline overline line-through"},
    {u"text-emphasis", u"<'text-emphasis-style'> || <'text-emphasis-color'>", Expansion::any_order, u"text-emphasis-style text-emphasis-color", nullptr},
    {u"list-style", u"<'list-style-position'> || <'list-style-image'> || <'list-style-type'>", Expansion::custom, u"list-style-position list-style-image list-style-type", nullptr},
    {u"outline", u"<'outline-color'> || <'outline-style'> || <'outline-width'>", Expansion::any_order, u"outline-color outline-style outline-width", nullptr},
    {u"columns", u"<'column-width'> || <'column-count'>", Expansion::any_order, u"column-width column-count", nullptr},
    {u"column-rule", u"<'column-rule-width'> || <'column-rule-style'> || <'column-rule-color'>", Expansion::any_order, u"column-rule-width column-rule-style column-rule-color", nullptr},
    {u"transition", u"[ <single-transition-property@transition-property> || <time [0,∞]@transition-duration> || <easing-function@transition-timing-function> || <time@transition-delay> || <transition-behavior-value@transition-behavior> ]#", Expansion::layered,
     u"transition-property transition-duration transition-timing-function transition-delay transition-behavior", nullptr},
    // Every longhand but direction and unicode-bidi (filled in below); its only values are
    // the wide keywords.
    {u"all", u"-internal-wide-keywords-only", Expansion::custom, nullptr, nullptr},
    {u"animation", u"[ <time [0,∞]@animation-duration> || <easing-function@animation-timing-function> || <time@animation-delay> || <single-animation-iteration-count@animation-iteration-count> || <single-animation-direction@animation-direction> || <single-animation-fill-mode@animation-fill-mode> || <single-animation-play-state@animation-play-state> || <keyframes-name@animation-name> ]#", Expansion::layered,
     u"animation-name animation-duration animation-timing-function animation-delay animation-iteration-count animation-direction animation-fill-mode animation-play-state", nullptr},
    {u"margin-block", u"<'margin-block-start'> <'margin-block-end'>?", Expansion::pair, u"margin-block-start margin-block-end", nullptr},
    {u"margin-inline", u"<'margin-inline-start'> <'margin-inline-end'>?", Expansion::pair, u"margin-inline-start margin-inline-end", nullptr},
    {u"padding-block", u"<'padding-block-start'> <'padding-block-end'>?", Expansion::pair, u"padding-block-start padding-block-end", nullptr},
    {u"padding-inline", u"<'padding-inline-start'> <'padding-inline-end'>?", Expansion::pair, u"padding-inline-start padding-inline-end", nullptr},
    {u"inset-block", u"<'inset-block-start'> <'inset-block-end'>?", Expansion::pair, u"inset-block-start inset-block-end", nullptr},
    {u"inset-inline", u"<'inset-inline-start'> <'inset-inline-end'>?", Expansion::pair, u"inset-inline-start inset-inline-end", nullptr},
    {u"border-block-width", u"<'border-block-start-width'> <'border-block-end-width'>?", Expansion::pair, u"border-block-start-width border-block-end-width", nullptr},
    {u"border-block-style", u"<'border-block-start-style'> <'border-block-end-style'>?", Expansion::pair, u"border-block-start-style border-block-end-style", kBorderStyleSteps},
    {u"border-block-color", u"<'border-block-start-color'> <'border-block-end-color'>?", Expansion::pair, u"border-block-start-color border-block-end-color", nullptr},
    {u"border-block-start", u"<'border-block-start-width'> || <'border-block-start-style'> || <'border-block-start-color'>", Expansion::any_order, u"border-block-start-width border-block-start-style border-block-start-color", nullptr},
    {u"border-block-end", u"<'border-block-end-width'> || <'border-block-end-style'> || <'border-block-end-color'>", Expansion::any_order, u"border-block-end-width border-block-end-style border-block-end-color", nullptr},
    {u"border-block", u"<line-width@width> || <line-style@style> || <color@color>", Expansion::custom, u"border-block-start-width border-block-end-width border-block-start-style border-block-end-style border-block-start-color border-block-end-color", nullptr},
    {u"border-inline-width", u"<'border-inline-start-width'> <'border-inline-end-width'>?", Expansion::pair, u"border-inline-start-width border-inline-end-width", nullptr},
    {u"border-inline-style", u"<'border-inline-start-style'> <'border-inline-end-style'>?", Expansion::pair, u"border-inline-start-style border-inline-end-style", kBorderStyleSteps},
    {u"border-inline-color", u"<'border-inline-start-color'> <'border-inline-end-color'>?", Expansion::pair, u"border-inline-start-color border-inline-end-color", nullptr},
    {u"border-inline-start", u"<'border-inline-start-width'> || <'border-inline-start-style'> || <'border-inline-start-color'>", Expansion::any_order, u"border-inline-start-width border-inline-start-style border-inline-start-color", nullptr},
    {u"border-inline-end", u"<'border-inline-end-width'> || <'border-inline-end-style'> || <'border-inline-end-color'>", Expansion::any_order, u"border-inline-end-width border-inline-end-style border-inline-end-color", nullptr},
    {u"border-inline", u"<line-width@width> || <line-style@style> || <color@color>", Expansion::custom, u"border-inline-start-width border-inline-end-width border-inline-start-style border-inline-end-style border-inline-start-color border-inline-end-color", nullptr},
};
// clang-format on

struct AliasRow {
  // Lower case, like the row names. It gets no PropertyInfo of its own, only a second key in
  // by_name.
  const char16_t* alias;
  // Has to name a longhand or shorthand row. table() resolves it with at(), which throws for a
  // name not registered yet.
  const char16_t* target;
};

// A value written under an alias is checked by the target's grammar, so a pair belongs here only
// when both names take the same values with the same meaning. Looking up word-wrap returns the
// entry named overflow-wrap; a caller that wants to show the name as it was written has to keep
// its own copy.
const AliasRow kAliases[] = {
    {u"word-wrap", u"overflow-wrap"},        {u"grid-gap", u"gap"},
    {u"grid-row-gap", u"row-gap"},           {u"grid-column-gap", u"column-gap"},
    {u"page-break-before", u"break-before"}, {u"page-break-after", u"break-after"},
    {u"page-break-inside", u"break-inside"}, {u"font-width", u"font-stretch"},
};

// Collects characters into current and stores it at each blank, so the text auto fixed gives the
// two words auto and fixed, in that order. Only the plain blank separates: a tab or a line break
// in a row's text would become part of a word.
std::vector<std::u16string> words(const char16_t* text) {
  std::vector<std::u16string> out;
  // Rows without steps pass null, and so does all for its longhands. Reading on would dereference
  // the null pointer.
  if (!text) return out;
  std::u16string current;
  // Has no end condition, because the closing zero must still pass through the body: it ends the
  // last word just as a blank does. The break below leaves the loop after that.
  for (const char16_t* p = text;; ++p) {
    if (*p == u' ' || *p == 0) {
      // Two blanks in a row, or one at either end, find current empty. Without this test they
      // would add an empty word, and an empty longhand name would make the lookup in table()
      // throw.
      if (!current.empty()) out.push_back(current);
      current.clear();
      if (*p == 0) break;
    } else {
      current.push_back(*p);
    }
  }
  return out;
}

// The finished lookup data. Everything refers to a property by its position in properties, so the
// entries must not be reordered or removed once the other two members are filled.
struct Table {
  // Longhands in row order, then shorthands in row order. An entry's index field equals its
  // position here.
  std::vector<PropertyInfo> properties;
  // Holds property names and aliases, so two keys can share one index. To visit each property
  // once, walk properties and not this map.
  std::map<std::u16string, int> by_name;
  // Positions in properties, ordered by property name; shorthands and aliases do not appear.
  std::vector<int> sorted_longhands;
};

// Builds the table on the first call and returns the same object from then on. The language runs
// the initializer of a local static once, even when several threads arrive together. If it throws,
// the static stays unbuilt and the next call tries again. Grammar::compile runs inside that
// initializer, so it must not call table() or the lookup functions below: entering the initializer
// again from within is undefined behaviour. A reference such as <'width'> therefore cannot be
// looked up here while the grammars are being compiled.
const Table& table() {
  static const Table t = [] {
    // Hides the outer static, which is not initialized yet. Inside the lambda, t is the table
    // being filled.
    Table t;
    // One entry for each row and none for aliases, so the push_back calls below fit into this
    // allocation and do not move the entries.
    t.properties.reserve(std::size(kLonghands) + std::size(kShorthands));
    // Has to run before the shorthand loop, which finds longhands by name in by_name and, for all,
    // collects them from properties.
    for (const LonghandRow& row : kLonghands) {
      PropertyInfo info;
      // Taken before the push_back, so it equals the position the entry is about to get:
      // background-attachment receives 0, background-clip 1, background-color 2. by_name and the
      // longhand lists rely on that equality.
      info.index = static_cast<int>(t.properties.size());
      info.name = row.name;
      info.inherited = row.inherited;
      info.initial = row.initial;
      info.group = row.group;
      info.claim = row.claim;
      info.grammar = Grammar::compile(row.grammar);
      info.step_keywords = words(row.steps);
      // Has to come before the push_back, since info.name has an unspecified value once info is
      // moved from. A name listed in two rows would leave two entries, with this key pointing at
      // the later one.
      t.by_name[info.name] = info.index;
      t.properties.push_back(std::move(info));
    }
    // Positions continue after the last longhand. initial, inherited, group and claim are not set
    // here and keep their defaults.
    for (const ShorthandRow& row : kShorthands) {
      PropertyInfo info;
      info.index = static_cast<int>(t.properties.size());
      info.name = row.name;
      info.expansion = row.expansion;
      info.grammar = Grammar::compile(row.grammar);
      info.step_keywords = words(row.steps);
      // Turns names into positions and keeps their order. background-position lists
      // background-position-x and background-position-y, which are rows 5 and 6 of kLonghands
      // counted from 0, so its list becomes 5, 6. at() throws std::out_of_range for an unknown
      // name, so a misspelling shows up at the first lookup and not as a longhand that silently
      // goes unset.
      for (const std::u16string& longhand : words(row.longhands))
        info.longhands.push_back(t.by_name.at(longhand));
      // The row for all has no list, so it is gathered here. Its own entry is not in properties
      // yet and earlier shorthands are passed over, which leaves the longhands in row order,
      // flow-relative ones included. CSS keeps direction and unicode-bidi out of all. A row added
      // to kLonghands joins this list without further work.
      if (info.name == u"all")
        for (const PropertyInfo& longhand : t.properties)
          if (!longhand.is_shorthand() && longhand.name != u"direction" && longhand.name != u"unicode-bidi")
            info.longhands.push_back(longhand.index);
      // As with the longhands, the name is registered while info still holds it.
      t.by_name[info.name] = info.index;
      t.properties.push_back(std::move(info));
    }
    // Comes after both loops because a target may be a shorthand: grid-gap points at gap. The
    // alias receives the target's position, so both names lead to the same entry.
    for (const AliasRow& row : kAliases) t.by_name[row.alias] = t.by_name.at(row.target);
    // Walks properties and not by_name; otherwise a longhand with an alias, such as overflow-wrap,
    // would be listed twice.
    for (const PropertyInfo& info : t.properties)
      if (!info.is_shorthand()) t.sorted_longhands.push_back(info.index);
    // Sorts positions and leaves properties as it is, because moving the entries would break the
    // positions stored in by_name and in the longhand lists. Names compare by UTF-16 code unit. As
    // they are lower-case ASCII, this is alphabetical order with the hyphen before the letters,
    // running from accent-color to z-index.
    std::sort(t.sorted_longhands.begin(), t.sorted_longhands.end(),
              [&](int a, int b) { return t.properties[a].name < t.properties[b].name; });
    return t;
  }();
  return t;
}

}  // namespace

// A position from PropertyInfo::index, from a longhands list or from longhands_by_name() can be
// used directly as a subscript here. Aliases have no entry of their own.
const std::vector<PropertyInfo>& property_table() {
  return table().properties;
}

// Gives positions, not entries: each one has to be looked up in property_table() to reach the name
// or the initial value.
const std::vector<int>& longhands_by_name() {
  return table().sorted_longhands;
}

// Accepts any ASCII case and follows aliases: Word-Wrap is folded to word-wrap, found with the
// position of overflow-wrap, and that entry is returned. Null means that the table does not know
// the name, as with a custom property such as --x or a vendor name without a row, so callers have
// to test for it. The entry belongs to the static table, which does not change after it is built,
// so the pointer can be kept but must not be deleted.
const PropertyInfo* find_property(const std::u16string& name) {
  const Table& t = table();
  auto it = t.by_name.find(ascii_lower(name));
  return it == t.by_name.end() ? nullptr : &t.properties[it->second];
}

// Looks the name up exactly as given, without the folding that find_property does: Width gives
// null here, width gives its grammar. Callers have to pass lower case, which the quoted names
// inside the grammars already are. Aliases work, so font-width gives the grammar of font-stretch.
const Grammar* property_grammar(const std::u16string& name) {
  const Table& t = table();
  auto it = t.by_name.find(name);
  // The grammar stays owned by its table entry; the caller only borrows the pointer.
  return it == t.by_name.end() ? nullptr : t.properties[it->second].grammar.get();
}

}  // namespace detail
}  // namespace css
