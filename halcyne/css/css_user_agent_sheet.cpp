/*
 * Keeps the default styles of HTML elements as two style sheet texts and turns each into a shared
 * CssStyleSheet the first time it is asked for. One accessor serves the base sheet, the other the
 * additions for quirks mode; neither calls the other, so whoever applies them has to put them in
 * order. Each text goes to CssStyleSheet::create with an about: address of its own, and the result
 * stays in a function-local static, so later calls return the same object. No rule is built in
 * code: changing a default means editing the text.
 */
#include "halcyne/css/css_user_agent_sheet.h"

namespace css {
namespace detail {

namespace {

// A raw literal, because selectors such as [contenteditable=""] hold quotes. Only the closing
// sequence with the css delimiter ends it, so notes inside must be CSS comments. Where specificity
// is equal the later rule wins, so moving a rule can change the result. List markers go by depth:
// a ul outside any list matches one type selector and shows a disc, inside one list it matches two
// and shows a circle, inside two lists it matches three and shows a square. The last part of those
// nested selectors leaves out ol, so a nested ol stays decimal.
const char16_t kSheet[] =
    uR"css(
html, address, blockquote, body, center, dialog, div, figure, figcaption, footer, form, header, hr,
legend, listing, main, p, plaintext, pre, search, xmp, article, aside, h1, h2, h3, h4, h5, h6, hgroup,
nav, section, dir, dd, dl, dt, menu, ol, ul, details, summary, fieldset, frameset, frame,
address, nav, layer, multicol { display: block }
[hidden]:not([hidden=until-found i]), area, base, basefont, datalist, head, link, meta, noembed,
noframes, param, rp, script, style, template, title, noscript { display: none }
embed[hidden] { display: inline; height: 0; width: 0 }
input[type=hidden i] { display: none !important }
body { margin: 8px }
blockquote, figure, listing, p, plaintext, pre, xmp { margin-block: 1em }
blockquote, figure { margin-inline: 40px }
address { font-style: italic }
listing, plaintext, pre, xmp { font-family: monospace; white-space: pre }
dialog:not([open]) { display: none }
dialog { position: absolute; left: 0; right: 0; width: fit-content; height: fit-content; margin: auto;
  border: solid; padding: 1em; background-color: white; color: black }
slot { display: contents }
pre[wrap] { white-space: pre-wrap }
h1 { margin-block: 0.67em; font-size: 2em }
h2 { margin-block: 0.83em; font-size: 1.5em }
h3 { margin-block: 1em; font-size: 1.17em }
h4 { margin-block: 1.33em; font-size: 1em }
h5 { margin-block: 1.67em; font-size: 0.83em }
h6 { margin-block: 2.33em; font-size: 0.67em }
h1, h2, h3, h4, h5, h6 { font-weight: bold }
dir, dd, dl, dt, menu, ol, ul { display: block }
li { display: list-item; text-align: match-parent }
dir, dl, menu, ol, ul { margin-block: 1em }
:is(dir, dl, menu, ol, ul) :is(dir, dl, menu, ol, ul) { margin-block: 0 }
dd { margin-inline-start: 40px }
dir, menu, ol, ul { padding-inline-start: 40px }
ol { list-style-type: decimal }
dir, menu, ul { list-style-type: disc }
:is(dir, menu, ol, ul) :is(dir, menu, ul) { list-style-type: circle }
:is(dir, menu, ol, ul) :is(dir, menu, ol, ul) :is(dir, menu, ul) { list-style-type: square }
table { display: table; box-sizing: border-box; border-spacing: 2px; border-collapse: separate;
  text-indent: initial }
caption { display: table-caption; text-align: -webkit-center }
colgroup { display: table-column-group }
col { display: table-column }
thead { display: table-header-group; vertical-align: middle; border-color: inherit }
tbody { display: table-row-group; vertical-align: middle; border-color: inherit }
tfoot { display: table-footer-group; vertical-align: middle; border-color: inherit }
tr { display: table-row; vertical-align: inherit; border-color: inherit }
td, th { display: table-cell; vertical-align: inherit; padding: 1px }
th { font-weight: bold; text-align: -internal-center }
table > tr { vertical-align: middle }
ruby { display: ruby }
rt { display: ruby-text }
cite, dfn, em, i, var { font-style: italic }
b, strong { font-weight: bolder }
code, kbd, samp, tt { font-family: monospace }
big { font-size: larger }
small { font-size: smaller }
sub { vertical-align: sub; font-size: smaller }
sup { vertical-align: super; font-size: smaller }
u, ins { text-decoration: underline }
s, strike, del { text-decoration: line-through }
abbr[title], acronym[title] { text-decoration: dotted underline }
mark { background-color: yellow; color: black }
center { text-align: -webkit-center }
nobr { white-space: nowrap }
a:any-link { color: #0000ee; text-decoration: underline }
hr { color: gray; border-style: inset; border-width: 1px; margin: 0.5em auto; overflow: hidden;
  unicode-bidi: isolate }
fieldset { margin-inline: 2px; border: groove 2px threedface; padding: 0.35em 0.75em 0.625em;
  min-width: min-content }
legend { padding-inline: 2px }
iframe { border: 2px inset }
video { object-fit: contain }
input, textarea, select, button, meter, progress { display: inline-block }
input, textarea, select, button { margin: 0; font: 13px Sans; color: black; letter-spacing: normal;
  word-spacing: normal; line-height: normal; text-transform: none; text-indent: 0; text-shadow: none;
  text-align: start }
input { padding: 1px; border: 2px inset rgb(128, 128, 128); background-color: white; cursor: auto }
textarea { padding: 2px; border: 1px solid; background-color: white; white-space: pre-wrap;
  overflow-wrap: break-word; resize: both; overflow: auto }
select { border: 1px solid; box-sizing: border-box; background-color: white }
/* A drop-down list is drawn by the engine's theme, which keeps its line
   height and draws no author shadow. */
select:not([multiple]):not([size]) { align-items: center; white-space: pre; cursor: default;
  line-height: normal !important; box-shadow: none !important }
option { white-space: nowrap }
input:disabled, textarea:disabled { color: color(srgb 0.34 0.34 0.34) }
input:is([type=button i], [type=submit i], [type=reset i]):disabled, button:disabled, select:disabled,
option:disabled, optgroup:disabled { color: rgba(0, 0, 0, 0.4) }
input[type=color i], input[type=search i] { box-sizing: border-box }
input:is([type=date i], [type=time i], [type=month i], [type=week i], [type=datetime-local i]) {
  display: inline-flex; align-items: center; overflow: hidden }
[contenteditable=""], [contenteditable=true i], [contenteditable=plaintext-only i] {
  overflow-wrap: break-word; line-break: after-white-space }
svg, symbol, image, marker, pattern, foreignObject { overflow: hidden }
foreignObject { display: block }
label { cursor: default }
button, input[type=button i], input[type=submit i], input[type=reset i] {
  padding: 2px 6px 3px; border: 2px outset rgb(192, 192, 192); background-color: rgb(192, 192, 192);
  color: rgba(0, 0, 0, 0.8); box-sizing: border-box; text-align: center; cursor: default }
input[type=hidden i], input[type=image i], input[type=file i] { padding: initial; background-color: initial;
  border: initial }
input[type=file i] { align-items: baseline; color: inherit; text-align: start !important }
input[type=range i] { padding: initial; border: initial; margin: 2px; color: #909090 }
input[type=button i], input[type=submit i], input[type=reset i] { white-space: pre }
input[type=checkbox i], input[type=radio i] { margin: 3px 2px; box-sizing: border-box; background-color: initial }
optgroup { font-weight: bolder }
option { font-weight: normal }
bdi, output { unicode-bidi: isolate }
bdo { unicode-bidi: bidi-override }
[dir] { unicode-bidi: isolate }
bdo[dir] { unicode-bidi: isolate-override }
[dir=rtl i] { direction: rtl }
[dir=ltr i] { direction: ltr }
q:before { content: open-quote }
q:after { content: close-quote }
marquee { display: inline-block; overflow: hidden }
meter { box-sizing: border-box; height: 1em; width: 5em; vertical-align: -0.2em }
progress { box-sizing: border-box; height: 1em; width: 10em; vertical-align: -0.2em }
summary { display: block }
details > summary:first-of-type { display: list-item; list-style: inside disclosure-closed }
)css";

// The table rule works by declaring values at all: a declared value stops inheritance, so a table
// inside center starts again at text-align: start instead of taking the centring over. The
// :not([type=image i]) condition keeps image inputs out, and its attribute weight also puts the
// rule above a plain input rule. An image aligned left gets its gap on the right, the side where
// the text runs past it, and the other way round. The i flag lets align=LEFT match too.
const char16_t kQuirksSheet[] =
    uR"css(
table { font-size: medium; font-weight: normal; font-style: normal; font-variant: normal;
  line-height: normal; white-space: normal; text-align: start }
form { margin-bottom: 1em }
input:not([type=image i]), textarea { box-sizing: border-box }
img[align=left i] { margin-right: 3px }
img[align=right i] { margin-left: 3px }
)css";

}  // namespace

// Built apart from the base sheet, so a process that never asks for quirks styles never parses
// this text. The reference is to the static pointer itself; a caller that wants to hold the sheet
// can copy the shared_ptr.
const std::shared_ptr<const CssStyleSheet>& quirks_user_agent_sheet() {
  // The language runs this initializer once, even when several threads make the first call
  // together; the others wait until it is done. If it threw, the static would stay unset and the
  // next call would try again.
  static const std::shared_ptr<const CssStyleSheet> sheet = CssStyleSheet::create(
      CssStyleSheetAddress(u"about:user-agent-quirks"), tools::module_wstring(kQuirksSheet));
  return sheet;
}

// Returns the same sheet object on every call, so callers may compare or share it by pointer. The
// pointee is const because all users in the process see one copy.
const std::shared_ptr<const CssStyleSheet>& user_agent_sheet() {
  // The address differs from the one of the quirks sheet, which keeps the two apart wherever a
  // sheet is told by its address.
  static const std::shared_ptr<const CssStyleSheet> sheet =
      CssStyleSheet::create(CssStyleSheetAddress(u"about:user-agent"), tools::module_wstring(kSheet));
  return sheet;
}

}  // namespace detail
}  // namespace css
