/*
 * Turns presentational HTML attributes such as bgcolor, align, width and cellpadding into CSS
 * declarations. attribute_declarations finds the element's Tag from its packed name and lets a
 * Builder append property and value pairs to the caller's list; where a property is added twice,
 * the order of the calls decides which stands last. The parse_legacy functions at the end read
 * colours, lengths and font sizes leniently. They return nothing for text they cannot use, and the
 * Builder then adds no declaration for it.
 */
#include "halcyne/css/css_attribute_styles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "halcyne/css/css_text_units.h"

namespace css {
namespace detail {

namespace {

// The white space of HTML, which unlike that of the C locale has no vertical tab.
bool html_space(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r';
}

bool is_digit(char16_t c) {
  return c >= u'0' && c <= u'9';
}

bool is_hex(char16_t c) {
  return is_digit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Expects a unit that is_hex accepts; the last return takes the unit to be A to F without a test.
int hex_value(char16_t c) {
  if (is_digit(c)) return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return c - u'A' + 10;
}

// HTML's rules for parsing integers: white space, a sign, digits; the rest
// is ignored.
std::optional<long> parse_integer(const std::u16string& text) {
  std::size_t i = 0;
  while (i < text.size() && html_space(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
    negative = text[i] == u'-';
    ++i;
  }
  // At least one digit must follow the sign: "12px" gives 12, while "px" and "-" give no value.
  if (i == text.size() || !is_digit(text[i])) return std::nullopt;
  long value = 0;
  for (; i < text.size() && is_digit(text[i]); ++i) value = std::min(value * 10 + (text[i] - u'0'), 1L << 40);
  return negative ? -value : value;
}

// A negative number counts as unreadable, so the fallback a caller passes to value_or covers "-5"
// as well as "abc".
std::optional<long> parse_non_negative(const std::u16string& text) {
  std::optional<long> value = parse_integer(text);
  if (!value || *value < 0) return std::nullopt;
  return value;
}

std::u16string px(long value) {
  return format_number(static_cast<double>(value)) + u"px";
}

std::u16string lower(const tools::module_wstring& text) {
  return ascii_lower(to_u16(text));
}

// Collects the declarations of one element. It keeps the element's pointer and a reference to the
// output list, so both must outlive it; attribute_declarations makes one per call on the stack.
class Builder {
 public:
  Builder(const html::HtmlNode* e, std::vector<AttributeDeclaration>& out) : e_(e), out_(out) {}

  const tools::module_wstring* get(const char16_t* name) const { return e_->attribute(name); }

  // An empty value is how the parsers report unusable text, so dropping it here lets callers pass
  // their results on unchecked.
  void add(const char16_t* property, std::u16string value) {
    if (!value.empty()) out_.push_back(AttributeDeclaration{property, std::move(value)});
  }

  void color(const char16_t* attribute, const char16_t* property) {
    const tools::module_wstring* value = get(attribute);
    if (!value) return;
    // Text that parse_legacy_color refuses, such as "transparent", adds no declaration.
    if (std::optional<Rgba> c = parse_legacy_color(to_u16(*value))) add(property, serialize_color(*c));
  }

  void dimension(const char16_t* attribute, const char16_t* property, bool zero_allowed = true) {
    if (const tools::module_wstring* value = get(attribute))
      add(property, parse_legacy_dimension(to_u16(*value), true, zero_allowed));
  }

  void background() {
    const tools::module_wstring* value = get(u"background");
    if (!value) return;
    std::u16string url = to_u16(*value);
    std::size_t b = 0, e = url.size();
    while (b < e && html_space(url[b])) ++b;
    while (e > b && html_space(url[e - 1])) --e;
    // The address is quoted, so blanks or parentheses inside it cannot end the url() early. An
    // attribute of white space alone adds nothing.
    if (b < e) add(u"background-image", u"url(" + quote_string(url.substr(b, e - b)) + u")");
  }

  // hspace and vspace: margins on both sides.
  void spaces() {
    if (const tools::module_wstring* value = get(u"hspace")) {
      std::u16string d = parse_legacy_dimension(to_u16(*value));
      add(u"margin-left", d);
      add(u"margin-right", d);
    }
    if (const tools::module_wstring* value = get(u"vspace")) {
      std::u16string d = parse_legacy_dimension(to_u16(*value));
      add(u"margin-top", d);
      add(u"margin-bottom", d);
    }
  }

  // align of images, plugins and frames: a float, a vertical alignment.
  void replaced_align() {
    const tools::module_wstring* value = get(u"align");
    if (!value) return;
    // "middle" and "absmiddle" differ on purpose of the mapping below: the first becomes
    // -webkit-baseline-middle, the second middle. "left" gives both float left and vertical-align
    // top, and an unknown word gives neither property.
    const std::u16string a = lower(*value);
    const char16_t* float_value = nullptr;
    const char16_t* vertical = nullptr;
    if (a == u"absmiddle" || a == u"abscenter" || a == u"center")
      vertical = u"middle";
    else if (a == u"absbottom")
      vertical = u"bottom";
    else if (a == u"left" || a == u"right") {
      float_value = a == u"left" ? u"left" : u"right";
      vertical = u"top";
    } else if (a == u"top")
      vertical = u"top";
    else if (a == u"middle")
      vertical = u"-webkit-baseline-middle";
    else if (a == u"bottom")
      vertical = u"baseline";
    else if (a == u"texttop")
      vertical = u"text-top";
    if (float_value) add(u"float", float_value);
    if (vertical) add(u"vertical-align", vertical);
  }

  // border of images and objects: a solid border that wide.
  void replaced_border() {
    const tools::module_wstring* value = get(u"border");
    if (!value) return;
    // An unreadable or negative width becomes 0 here, whereas table() falls back to 1. The style
    // is added in either case.
    add(u"border-width", px(parse_non_negative(to_u16(*value)).value_or(0)));
    add(u"border-style", u"solid");
  }

  // align of blocks and table parts: "center" centres the block's children
  // too (-webkit-center), "left" and "right" likewise.
  void block_align() {
    const tools::module_wstring* value = get(u"align");
    if (!value) return;
    // The comparison uses the lowered text, but a word outside the list is passed on as written,
    // so "justify" reaches text-align. "absmiddle" becomes center for table parts only.
    const std::u16string a = lower(*value);
    if (a == u"center" || a == u"middle")
      add(u"text-align", u"-webkit-center");
    else if (a == u"left")
      add(u"text-align", u"-webkit-left");
    else if (a == u"right")
      add(u"text-align", u"-webkit-right");
    else if (a == u"absmiddle" && table_part_)
      add(u"text-align", u"center");
    else
      add(u"text-align", to_u16(*value));
  }

  void table_part() {
    // Must be set before block_align runs below, which reads it to decide how to treat
    // "absmiddle".
    table_part_ = true;
    color(u"bgcolor", u"background-color");
    background();
    if (const tools::module_wstring* value = get(u"valign")) {
      const std::u16string a = lower(*value);
      if (a == u"top" || a == u"middle" || a == u"bottom" || a == u"baseline")
        add(u"vertical-align", a);
      else
        add(u"vertical-align", to_u16(*value));
    }
    block_align();
  }

  void list_type(bool ordered_kinds, bool unordered_kinds) {
    const tools::module_wstring* value = get(u"type");
    if (!value) return;
    const std::u16string t = to_u16(*value);
    // Compared with case, since "a" and "A" name different numberings.
    if (ordered_kinds) {
      if (t == u"1") return add(u"list-style-type", u"decimal");
      if (t == u"a") return add(u"list-style-type", u"lower-alpha");
      if (t == u"A") return add(u"list-style-type", u"upper-alpha");
      if (t == u"i") return add(u"list-style-type", u"lower-roman");
      if (t == u"I") return add(u"list-style-type", u"upper-roman");
    }
    if (unordered_kinds) {
      // The bullet names ignore case, and words other than these four add nothing. An li allows
      // both groups, so its type may be a numbering or a bullet.
      const std::u16string l = ascii_lower(t);
      if (l == u"disc" || l == u"circle" || l == u"square" || l == u"none") add(u"list-style-type", l);
    }
  }

  // A table's own attributes; its cells' part comes from cell_style().
  void table() {
    dimension(u"width", u"width");
    dimension(u"height", u"height");
    const tools::module_wstring* border = get(u"border");
    long border_width = 0;
    if (border) {
      // A border attribute that is empty or unreadable counts as 1, "0" stays 0, and a missing
      // attribute leaves 0 without adding a width.
      border_width = parse_non_negative(to_u16(*border)).value_or(1);
      if (border->empty()) border_width = 1;
      add(u"border-width", px(border_width));
    }
    color(u"bordercolor", u"border-color");
    const tools::module_wstring* rules_value = get(u"rules");
    const std::u16string rules = rules_value ? lower(*rules_value) : u"";
    // "none" counts as well: the attribute merely has to hold one of the five known words for the
    // borders to collapse below.
    const bool has_rules =
        rules == u"none" || rules == u"groups" || rules == u"rows" || rules == u"cols" || rules == u"all";
    // frame: which sides have a thin solid border, the others hidden.
    const tools::module_wstring* frame_value = get(u"frame");
    const std::u16string frame = frame_value ? lower(*frame_value) : u"";
    struct Frame {
      const char16_t* name;
      bool top, right, bottom, left;
    };
    static const Frame kFrames[] = {
        {u"void", false, false, false, false}, {u"above", true, false, false, false},
        {u"below", false, false, true, false}, {u"hsides", true, false, true, false},
        {u"lhs", false, false, false, true},   {u"rhs", false, true, false, false},
        {u"vsides", false, true, false, true}, {u"box", true, true, true, true},
        {u"border", true, true, true, true},
    };
    const Frame* framed = nullptr;
    for (const Frame& f : kFrames)
      if (frame == f.name) framed = &f;
    // A known frame word takes precedence over the outset style a border gives, and that in turn
    // over the hidden style rules gives.
    if (framed) {
      // Of border and frame, the later attribute gives the width.
      std::size_t border_at = 0, frame_at = 0;
      // Positions are stored from 1, so 0 means the attribute is absent. With border="5" before
      // frame="box", frame_at is 2 and border_at 1, and 1px is added after the 5px from above; in
      // the other order the 5px stays the last width.
      for (std::size_t i = 0; i < e_->attributes().size(); ++i) {
        if (e_->attributes()[i].name == u"border") border_at = i + 1;
        if (e_->attributes()[i].name == u"frame") frame_at = i + 1;
      }
      if (frame_at > border_at) add(u"border-width", u"1px");
      add(u"border-top-style", framed->top ? u"solid" : u"hidden");
      add(u"border-right-style", framed->right ? u"solid" : u"hidden");
      add(u"border-bottom-style", framed->bottom ? u"solid" : u"hidden");
      add(u"border-left-style", framed->left ? u"solid" : u"hidden");
    } else if (border_width) {
      add(u"border-style", u"outset");
    } else if (has_rules) {
      add(u"border-style", u"hidden");
    }
    // Rules between cells collapse the cells' borders.
    if (has_rules) add(u"border-collapse", u"collapse");
    if (const tools::module_wstring* spacing = get(u"cellspacing"))
      add(u"border-spacing", parse_legacy_dimension(to_u16(*spacing), false));
    color(u"bgcolor", u"background-color");
    background();
    if (const tools::module_wstring* value = get(u"align")) {
      // On a table, align moves the table itself, by a float or by automatic side margins, and
      // leaves the text alignment alone.
      const std::u16string a = lower(*value);
      if (a == u"left" || a == u"right") {
        add(u"float", a);
      } else if (a == u"center") {
        add(u"margin-left", u"auto");
        add(u"margin-right", u"auto");
      }
    }
  }

  // What a table gives its cells: borders by its border and rules,
  // paddings by its cellpadding.
  void cell_style(const html::HtmlNode* table) {
    // Reads from the table passed in, not from the Builder's own element, which is the cell.
    auto at = [table](const char16_t* name) { return table->attribute(name); };
    // True for an empty, unreadable or non-zero border attribute of the table; false for "0" or
    // when it is missing.
    bool border = false;
    if (const tools::module_wstring* value = at(u"border"))
      border = value->empty() || parse_non_negative(to_u16(*value)).value_or(1) != 0;
    std::u16string rules = at(u"rules") ? lower(*at(u"rules")) : u"";
    const char16_t* style = nullptr;
    bool horizontal = true, vertical = true;  // which sides: top and bottom, left and right
    // These words decide the sides by themselves, whatever border says. "cols" leaves out top and
    // bottom, "rows" leaves out left and right, and "all" keeps the four sides.
    if (rules == u"all" || rules == u"cols" || rules == u"rows") {
      style = u"solid";
      horizontal = rules != u"cols";
      vertical = rules != u"rows";
    } else if (rules != u"none" && rules != u"groups" && border) {
      // Reached when the table has a border and rules is missing or unknown; "none" and "groups"
      // leave the cells without borders.
      style = u"inset";
    }
    static const char16_t* const kSides[4][3] = {
        {u"border-top-width", u"border-top-style", u"border-top-color"},
        {u"border-right-width", u"border-right-style", u"border-right-color"},
        {u"border-bottom-width", u"border-bottom-style", u"border-bottom-color"},
        {u"border-left-width", u"border-left-style", u"border-left-color"}};
    if (style)
      for (int side = 0; side < 4; ++side) {
        // Even indexes are top and bottom, odd ones right and left, following the order of kSides.
        if (side % 2 == 0 ? !horizontal : !vertical) continue;
        add(kSides[side][0], u"1px");
        add(kSides[side][1], style);
        add(kSides[side][2], u"inherit");
      }
    // A negative padding is raised to 0, and unreadable text adds no declaration.
    if (const tools::module_wstring* padding = at(u"cellpadding"))
      if (std::optional<long> n = parse_integer(to_u16(*padding))) add(u"padding", px(std::max(0L, *n)));
  }

  void hr() {
    if (const tools::module_wstring* value = get(u"align")) {
      // The side named gets a margin of 0 and the other is automatic, which pushes the line to
      // that side. "center", or any other word, makes both automatic and so centres it.
      const std::u16string a = lower(*value);
      add(u"margin-left", a == u"left" ? u"0px" : u"auto");
      add(u"margin-right", a == u"right" ? u"0px" : u"auto");
    }
    if (const tools::module_wstring* value = get(u"width")) {
      // Only the leading integer is tested, so "0" and "0%" both become 1px, which keeps the line
      // visible; other widths take the normal path.
      std::optional<long> n = parse_integer(to_u16(*value));
      if (n && *n == 0)
        add(u"width", u"1px");
      else
        dimension(u"width", u"width");
    }
    const tools::module_wstring* color_value = get(u"color");
    // A color attribute wins over noshade. The solid style is added even when the colour itself
    // cannot be read.
    if (color_value) {
      add(u"border-style", u"solid");
      color(u"color", u"border-color");
      color(u"color", u"background-color");
    } else if (get(u"noshade")) {
      add(u"border-style", u"solid");
      add(u"border-color", u"currentcolor");
      add(u"background-color", u"currentcolor");
    }
    if (const tools::module_wstring* value = get(u"size")) {
      // Size 10 gives a height of 8px. A size of 1 or less, or one that cannot be read, sets no
      // height and removes the bottom border instead.
      long size = parse_integer(to_u16(*value)).value_or(0);
      if (size <= 1)
        add(u"border-bottom-width", u"0px");
      else
        add(u"height", px(size - 2));
    }
  }

  void font() {
    color(u"color", u"color");
    if (const tools::module_wstring* value = get(u"size")) {
      static const char16_t* const kSizes[] = {u"x-small", u"small",    u"medium",   u"large",
                                               u"x-large", u"xx-large", u"xxx-large"};
      // parse_legacy_font_size returns 1 to 7, which keeps the index within the seven names;
      // size="3" picks medium.
      if (std::optional<int> size = parse_legacy_font_size(to_u16(*value)))
        add(u"font-size", kSizes[*size - 1]);
    }
    if (const tools::module_wstring* value = get(u"face")) add(u"font-family", to_u16(*value));
  }

 private:
  const html::HtmlNode* e_;
  // Belongs to the caller; declarations are appended after whatever it already holds.
  std::vector<AttributeDeclaration>& out_;
  bool table_part_ = false;
};

// The elements that have attribute styles.
enum class Tag {
  none,
  body,
  font,
  table,
  caption,
  section,  // thead, tbody, tfoot, tr
  cell,     // td, th
  column,   // col, colgroup
  image,    // img, object, embed, applet
  iframe,
  video,
  hr,
  ul,
  ol,
  li,
  block,    // div, p
  heading,  // h1 to h6
  br,
};

// A name of up to eight ASCII letters and digits packed into one number, to
// tell the element's kind with integer compares.
constexpr std::uint64_t pack(const char* name) {
  std::uint64_t out = 0;
  // Each character shifts the earlier ones up by one byte: "hr" becomes 0x6872. Eight characters
  // fill the 64 bits exactly.
  for (int i = 0; name[i]; ++i) out = out << 8 | static_cast<unsigned char>(name[i]);
  return out;
}

struct TagName {
  std::uint64_t packed;
  Tag tag;
};

// Packed at compile time and searched in order. "colgroup" is the longest name here with its eight
// letters; a longer one would fit neither pack nor the size limit in tag_of.
constexpr TagName kTags[] = {
    {pack("div"), Tag::block},     {pack("p"), Tag::block},         {pack("li"), Tag::li},
    {pack("td"), Tag::cell},       {pack("th"), Tag::cell},         {pack("tr"), Tag::section},
    {pack("img"), Tag::image},     {pack("ul"), Tag::ul},           {pack("ol"), Tag::ol},
    {pack("table"), Tag::table},   {pack("tbody"), Tag::section},   {pack("thead"), Tag::section},
    {pack("tfoot"), Tag::section}, {pack("font"), Tag::font},       {pack("body"), Tag::body},
    {pack("hr"), Tag::hr},         {pack("br"), Tag::br},           {pack("h1"), Tag::heading},
    {pack("h2"), Tag::heading},    {pack("h3"), Tag::heading},      {pack("h4"), Tag::heading},
    {pack("h5"), Tag::heading},    {pack("h6"), Tag::heading},      {pack("caption"), Tag::caption},
    {pack("col"), Tag::column},    {pack("colgroup"), Tag::column}, {pack("object"), Tag::image},
    {pack("embed"), Tag::image},   {pack("applet"), Tag::image},    {pack("iframe"), Tag::iframe},
    {pack("video"), Tag::video},
};

Tag tag_of(const html::HtmlNode* e) {
  // Elements of other namespaces are refused even if they share a name, so an SVG font element
  // gets no HTML font styles.
  if (!is_element(e) || e->element_namespace() != html::element_namespace::html) return Tag::none;
  const tools::module_wstring& name = e->name();
  // Without the size limit the first letters would be shifted out, and a nine-letter name ending
  // in "colgroup" would be taken for colgroup.
  if (name.empty() || name.size() > 8) return Tag::none;
  std::uint64_t packed = 0;
  for (char16_t c : name) {
    // A unit above one byte would spill into the bits of its neighbour and could imitate another
    // name.
    if (c > 0x7F) return Tag::none;
    packed = packed << 8 | c;
  }
  for (const TagName& t : kTags)
    if (t.packed == packed) return t.tag;
  return Tag::none;
}

const html::HtmlNode* table_of(const html::HtmlNode* cell) {
  // Stops at the nearest HTML table, so a cell in a nested table takes the attributes of the inner
  // one. Gives null when the climb leaves the elements without meeting a table.
  for (const html::HtmlNode* p = cell->parent(); is_element(p); p = p->parent())
    if (p->element_namespace() == html::element_namespace::html && p->name() == u"table") return p;
  return nullptr;
}

}  // namespace

// A cheap test by element kind and presence of attributes. True does not promise a declaration: a
// div that has only a class passes here, yet attribute_declarations adds nothing for it.
bool may_have_attribute_style(const html::HtmlNode* e) {
  const Tag tag = tag_of(e);
  // A cell takes its table's attributes.
  return tag == Tag::cell || (tag != Tag::none && !e->attributes().empty());
}

// Appends to out without clearing it and returns whether anything was added, found by comparing
// the size before and after.
bool attribute_declarations(const html::HtmlNode* e, std::vector<AttributeDeclaration>& out) {
  const Tag tag = tag_of(e);
  if (tag == Tag::none || (tag != Tag::cell && e->attributes().empty())) return false;
  const std::size_t before = out.size();
  Builder b(e, out);
  switch (tag) {
    case Tag::none:
      break;
    case Tag::body:
      b.color(u"bgcolor", u"background-color");
      b.color(u"text", u"color");
      b.background();
      // Both names set the same two margins. When both are present leftmargin is added second, so
      // its declarations stand after those of marginwidth.
      for (const char16_t* horizontal : {u"marginwidth", u"leftmargin"})
        if (b.get(horizontal)) {
          b.dimension(horizontal, u"margin-left");
          b.dimension(horizontal, u"margin-right");
        }
      for (const char16_t* vertical : {u"marginheight", u"topmargin"})
        if (b.get(vertical)) {
          b.dimension(vertical, u"margin-top");
          b.dimension(vertical, u"margin-bottom");
        }
      break;
    case Tag::font:
      b.font();
      break;
    case Tag::table:
      b.table();
      break;
    case Tag::caption:
      if (const tools::module_wstring* value = b.get(u"align")) {
        // Only top and bottom have a counterpart in caption-side; other words are left out.
        const std::u16string a = lower(*value);
        if (a == u"top" || a == u"bottom") b.add(u"caption-side", a);
      }
      break;
    case Tag::section:
      b.table_part();
      b.dimension(u"height", u"height");
      break;
    case Tag::cell:
      // The table's share comes first, so declarations from the cell's own attributes stand after
      // it.
      if (const html::HtmlNode* table = table_of(e)) b.cell_style(table);
      // A cell without attributes still got the table's share above, which is why the early return
      // at the top lets cells through.
      if (e->attributes().empty()) break;
      b.table_part();
      if (b.get(u"nowrap")) b.add(u"white-space", u"nowrap");
      // A zero width or height on a cell is ignored, unlike on a column, a row or the table
      // itself.
      b.dimension(u"width", u"width", false);
      b.dimension(u"height", u"height", false);
      break;
    case Tag::column:
      b.table_part();
      b.dimension(u"width", u"width");
      break;
    case Tag::image:
    case Tag::iframe:
      b.dimension(u"width", u"width");
      b.dimension(u"height", u"height");
      // Frames share the size handling with images but take neither the hspace and vspace margins
      // nor a border from here.
      if (tag == Tag::iframe) {
        b.replaced_align();
        break;
      }
      b.spaces();
      b.replaced_align();
      // embed and applet share the image kind, yet their border attribute is not turned into a
      // style.
      if (e->name() == u"img" || e->name() == u"object") b.replaced_border();
      break;
    case Tag::video:
      b.dimension(u"width", u"width");
      b.dimension(u"height", u"height");
      break;
    case Tag::hr:
      b.hr();
      break;
    case Tag::ul:
      b.list_type(false, true);
      break;
    case Tag::ol:
      b.list_type(true, false);
      break;
    case Tag::li:
      b.list_type(true, true);
      break;
    case Tag::block:
      b.block_align();
      break;
    case Tag::heading:
      // The word is passed on as written, without the -webkit- forms that block_align uses for div
      // and p.
      if (const tools::module_wstring* value = b.get(u"align")) b.add(u"text-align", to_u16(*value));
      break;
    case Tag::br:
      if (const tools::module_wstring* value = b.get(u"clear")) {
        const std::u16string a = lower(*value);
        // The attribute's "all" is called both in CSS; other words are passed on as written.
        b.add(u"clear", a == u"all" ? u"both" : to_u16(*value));
      }
      break;
  }
  return out.size() != before;
}

std::optional<Rgba> parse_legacy_color(const std::u16string& value) {
  // An empty attribute gives no colour, in contrast to one of white space alone below.
  if (value.empty()) return std::nullopt;
  std::size_t b = 0, e = value.size();
  while (b < e && html_space(value[b])) ++b;
  while (e > b && html_space(value[e - 1])) --e;
  std::u16string input = value.substr(b, e - b);
  Rgba out;
  if (input.empty()) return out;  // only white space: black
  const std::u16string lowered = ascii_lower(input);
  if (lowered == u"transparent") return std::nullopt;
  // Text of letters only may be a colour name, so the CSS parser is tried first. If it does not
  // give an opaque colour, the word goes on to the hexadecimal reading.
  bool word = true;
  for (char16_t c : lowered) word = word && c >= u'a' && c <= u'z';
  if (word) {
    ValueList items = parse_value(lowered);
    if (items.size() == 1 && items[0].kind == ComponentValue::ident && parse_color(items[0], out) &&
        out.a == 255)
      return out;
    // A refused parse may have written to out, so it goes back to its default before the digits
    // are read.
    out = Rgba();
  }
  // Each digit is doubled by the factor 17: "#abc" gives 170, 187, 204. Without the "#" the same
  // letters take the path below and give 10, 11, 12.
  if (input.size() == 4 && input[0] == u'#' && is_hex(input[1]) && is_hex(input[2]) && is_hex(input[3])) {
    out.r = static_cast<std::uint8_t>(hex_value(input[1]) * 17);
    out.g = static_cast<std::uint8_t>(hex_value(input[2]) * 17);
    out.b = static_cast<std::uint8_t>(hex_value(input[3]) * 17);
    return out;
  }
  // Any other text is read as hexadecimal digits.
  std::u16string digits;
  for (std::size_t i = 0; i < input.size() && digits.size() < 128; ++i) {
    char16_t c = input[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < input.size() && input[i + 1] >= 0xDC00 &&
        input[i + 1] <= 0xDFFF) {
      digits += u"00";  // a character beyond the basic plane
      ++i;
      continue;
    }
    digits += c;
  }
  // A pair that meets 127 units adds two zeros and makes 129, so the limit is applied once more.
  if (digits.size() > 128) digits.resize(128);
  if (!digits.empty() && digits[0] == u'#') digits.erase(0, 1);
  // Units that are not hexadecimal count as 0. "chucknorris" becomes c00c0000000, is padded to
  // twelve digits and splits into c00c, 0000 and 0000, giving 192, 0, 0.
  for (char16_t& c : digits)
    if (!is_hex(c)) c = u'0';
  while (digits.empty() || digits.size() % 3 != 0) digits += u'0';
  // The padding has made the count a multiple of 3 and at least 3, so no part is empty; "#" alone
  // becomes 000.
  std::size_t length = digits.size() / 3;
  std::u16string parts[3] = {digits.substr(0, length), digits.substr(length, length),
                             digits.substr(2 * length, length)};
  // Of long parts the last eight digits count.
  if (length > 8) {
    for (std::u16string& p : parts) p = p.substr(length - 8);
    length = 8;
  }
  // Zeros are dropped only while the three parts all begin with one, which keeps their scale
  // equal. 000123, 000456 and 000789 shrink to 123, 456 and 789, then are cut to 12, 45 and 78,
  // giving 18, 69, 120.
  while (length > 2 && parts[0][0] == u'0' && parts[1][0] == u'0' && parts[2][0] == u'0') {
    for (std::u16string& p : parts) p.erase(0, 1);
    --length;
  }
  if (length > 2)
    for (std::u16string& p : parts) p.resize(2);
  std::uint8_t* channels[3] = {&out.r, &out.g, &out.b};
  for (int i = 0; i < 3; ++i) {
    // The parts have at most two digits by now, so the value stays within 255.
    int v = 0;
    for (char16_t c : parts[i]) v = v * 16 + hex_value(c);
    *channels[i] = static_cast<std::uint8_t>(v);
  }
  return out;
}

// Gives a CSS length or percentage, or an empty text when there is none. "12.5" becomes 12.5px and
// "50%" stays a percentage, while "-5" and ".5" fail because a digit must come first.
std::u16string parse_legacy_dimension(const std::u16string& value, bool percent_allowed, bool zero_allowed) {
  std::size_t i = 0;
  while (i < value.size() && html_space(value[i])) ++i;
  if (i == value.size() || !is_digit(value[i])) return u"";
  double number = 0;
  for (; i < value.size() && is_digit(value[i]); ++i) number = number * 10 + (value[i] - u'0');
  if (i < value.size() && value[i] == u'.') {
    ++i;
    double scale = 0.1;
    for (; i < value.size() && is_digit(value[i]); ++i, scale /= 10) number += (value[i] - u'0') * scale;
  }
  // A very long run of digits can push the double to infinity, which has no CSS text.
  if (!std::isfinite(number)) return u"";
  // Just a percent sign right after the number matters. Other trailing text is ignored, so "10em"
  // is read as 10px.
  const bool percent = i < value.size() && value[i] == u'%';
  if (percent && !percent_allowed) return u"";
  if (number == 0 && !zero_allowed) return u"";
  return format_number(number) + (percent ? u"%" : u"px");
}

// A signed size is relative to 3, the medium size: "+2" gives 5 and "-1" gives 2. The result is
// held to 1 to 7, so "9" gives 7 and "-9" gives 1.
std::optional<int> parse_legacy_font_size(const std::u16string& value) {
  std::size_t i = 0;
  while (i < value.size() && html_space(value[i])) ++i;
  int mode = 0;  // 1 plus, -1 minus
  if (i < value.size() && (value[i] == u'+' || value[i] == u'-')) {
    mode = value[i] == u'+' ? 1 : -1;
    ++i;
  }
  if (i == value.size() || !is_digit(value[i])) return std::nullopt;
  long number = 0;
  // The cap keeps a long run of digits from overflowing; 1000 is far enough beyond 7 that the
  // final clamp gives the same result.
  for (; i < value.size() && is_digit(value[i]); ++i)
    number = std::min(number * 10 + (value[i] - u'0'), 1000L);
  if (mode == 1) number = 3 + number;
  if (mode == -1) number = 3 - number;
  return static_cast<int>(std::max(1L, std::min(7L, number)));
}

}  // namespace detail
}  // namespace css
