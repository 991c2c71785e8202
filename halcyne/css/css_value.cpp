/*
 * Turns the text of a CSS value into a tree of ComponentValue items, reads colours from such
 * items, and writes items and colours back as text. parse_value drives a Reader over CssTokenizer;
 * read_list makes the items and calls itself for functions and blocks, whose contents become
 * children. Blanks and comments are dropped there, so serialize_values puts in its own spacing and
 * gives a normal form rather than the source. parse_color takes one finished item and hands
 * functions to function_color, which passes the wider colour spaces on to parse_space_color.
 * strip_important works on the raw text instead of items.
 */
#include "halcyne/css/css_value.h"
#include "halcyne/css/css_color_spaces.h"
#include "halcyne/css/css_text_units.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace css {
namespace detail {

namespace {

// Bounds the recursion of read_list, and with it the depth of the tree that serialize_value later
// walks. 256 nested brackets are kept; the 257th ends the reading.
constexpr int kMaxValueNesting = 256;

// A one-token lookahead over the text. It holds a reference, and the tokenizer holds pointers into
// the same units, so the string must outlive the Reader and stay unchanged. The constructor
// already reads the first token, so current is valid at once.
struct Reader {
  const std::u16string& text;
  CssTokenizer tokenizer;
  CssToken current;
  explicit Reader(const std::u16string& t) : text(t), tokenizer(t.data(), t.data() + t.size()) { advance(); }
  void advance() { current = tokenizer.next(); }
};

// An open of 0 matches no bracket, which is how the top level says that nothing can close it.
bool closes(CssTokenType type, char16_t open) {
  return (open == u'(' && type == CssTokenType::right_paren) ||
         (open == u'[' && type == CssTokenType::right_bracket) ||
         (open == u'{' && type == CssTokenType::right_brace);
}

// Makes an item from a token that has no contents of its own; read_list deals with opening
// brackets, functions, blanks and comments before it gets here. Numbers keep the written scale, so
// 50% has the value 50, not 0.5.
ComponentValue from_token(const std::u16string& text, const CssToken& t) {
  ComponentValue v;
  switch (t.type) {
    case CssTokenType::ident:
      v.kind = ComponentValue::ident;
      v.text = token_value(text.data(), t);
      break;
    case CssTokenType::hash:
      v.kind = ComponentValue::hash;
      v.text = token_value(text.data(), t);
      v.is_id = (t.flags & token_flag_id) != 0;
      break;
    case CssTokenType::string:
      v.kind = ComponentValue::string;
      v.text = token_value(text.data(), t);
      break;
    case CssTokenType::url:
      v.kind = ComponentValue::url;
      v.text = token_value(text.data(), t);
      break;
    case CssTokenType::number:
      v.kind = ComponentValue::number;
      v.value = token_number(text.data(), t);
      // Goes by the spelling, not the value: 1.0 and 1e3 are not integers although they are whole.
      v.is_integer = (t.flags & token_flag_number) == 0;
      break;
    case CssTokenType::percentage:
      v.kind = ComponentValue::percentage;
      v.value = token_number(text.data(), t);
      break;
    case CssTokenType::dimension:
      v.kind = ComponentValue::dimension;
      v.value = token_number(text.data(), t);
      v.text = token_value(text.data(), t);
      v.is_integer = (t.flags & token_flag_number) == 0;
      break;
    case CssTokenType::delim:
      v.kind = ComponentValue::delim;
      v.text = token_value(text.data(), t);
      break;
    case CssTokenType::comma:
      v.kind = ComponentValue::comma;
      break;
    default:
      // Colons, semicolons, at-keywords, unmatched closing brackets and broken strings or urls
      // land here and keep their source text, so they can be written back unchanged.
      v.kind = ComponentValue::other;
      v.text = text.substr(t.start, t.end - t.start);
      break;
  }
  return v;
}

// Reads items until the end or the closing bracket of open (0: none).
void read_list(Reader& r, ValueList& out, char16_t open, int depth) {
  while (r.current.type != CssTokenType::eof) {
    const CssToken t = r.current;
    // The closing bracket stays the current token; the caller that opened the list steps over it.
    // A bracket of another kind does not end the list: in "(a ] b)" the "]" becomes an item
    // between a and b.
    if (open != 0 && closes(t.type, open)) return;
    if (t.type == CssTokenType::whitespace || t.type == CssTokenType::comment) {
      r.advance();
      continue;
    }
    if (t.type == CssTokenType::function || t.type == CssTokenType::left_paren ||
        t.type == CssTokenType::left_bracket || t.type == CssTokenType::left_brace) {
      ComponentValue v;
      char16_t inner;
      if (t.type == CssTokenType::function) {
        v.kind = ComponentValue::function;
        v.text = token_value(r.text.data(), t);
        inner = u'(';
      } else {
        v.kind = ComponentValue::block;
        inner = t.type == CssTokenType::left_paren     ? u'('
                : t.type == CssTokenType::left_bracket ? u'['
                                                       : u'{';
        v.text = std::u16string(1, inner);
      }
      r.advance();
      // Running the tokenizer to its end makes every outer read_list stop as well. The outer items
      // are still stored with what they have so far, but this bracket and all text after it, also
      // at outer levels, are lost.
      if (depth >= kMaxValueNesting) {
        // Too deep to be a value: the rest is dropped.
        while (r.current.type != CssTokenType::eof) r.advance();
        return;
      }
      read_list(r, v.children, inner, depth + 1);
      // The check fails only at the end of the text, where an open bracket counts as closed:
      // "rgb(1, 2" is read like "rgb(1, 2)" and is written back with the bracket.
      if (closes(r.current.type, inner)) r.advance();
      out.push_back(std::move(v));
      continue;
    }
    out.push_back(from_token(r.text, t));
    r.advance();
  }
}

// A lower-case ASCII name and its colour as 0xRRGGBB, without alpha.
struct NamedColor {
  const char* name;
  std::uint32_t rgb;
};

// The named colours of CSS Color 4, sorted by name.
const NamedColor kNamedColors[] = {
    {"aliceblue", 0xf0f8ff},
    {"antiquewhite", 0xfaebd7},
    {"aqua", 0x00ffff},
    {"aquamarine", 0x7fffd4},
    {"azure", 0xf0ffff},
    {"beige", 0xf5f5dc},
    {"bisque", 0xffe4c4},
    {"black", 0x000000},
    {"blanchedalmond", 0xffebcd},
    {"blue", 0x0000ff},
    {"blueviolet", 0x8a2be2},
    {"brown", 0xa52a2a},
    {"burlywood", 0xdeb887},
    {"cadetblue", 0x5f9ea0},
    {"chartreuse", 0x7fff00},
    {"chocolate", 0xd2691e},
    {"coral", 0xff7f50},
    {"cornflowerblue", 0x6495ed},
    {"cornsilk", 0xfff8dc},
    {"crimson", 0xdc143c},
    {"cyan", 0x00ffff},
    {"darkblue", 0x00008b},
    {"darkcyan", 0x008b8b},
    {"darkgoldenrod", 0xb8860b},
    {"darkgray", 0xa9a9a9},
    {"darkgreen", 0x006400},
    {"darkgrey", 0xa9a9a9},
    {"darkkhaki", 0xbdb76b},
    {"darkmagenta", 0x8b008b},
    {"darkolivegreen", 0x556b2f},
    {"darkorange", 0xff8c00},
    {"darkorchid", 0x9932cc},
    {"darkred", 0x8b0000},
    {"darksalmon", 0xe9967a},
    {"darkseagreen", 0x8fbc8f},
    {"darkslateblue", 0x483d8b},
    {"darkslategray", 0x2f4f4f},
    {"darkslategrey", 0x2f4f4f},
    {"darkturquoise", 0x00ced1},
    {"darkviolet", 0x9400d3},
    {"deeppink", 0xff1493},
    {"deepskyblue", 0x00bfff},
    {"dimgray", 0x696969},
    {"dimgrey", 0x696969},
    {"dodgerblue", 0x1e90ff},
    {"firebrick", 0xb22222},
    {"floralwhite", 0xfffaf0},
    {"forestgreen", 0x228b22},
    {"fuchsia", 0xff00ff},
    {"gainsboro", 0xdcdcdc},
    {"ghostwhite", 0xf8f8ff},
    {"gold", 0xffd700},
    {"goldenrod", 0xdaa520},
    {"gray", 0x808080},
    {"green", 0x008000},
    {"greenyellow", 0xadff2f},
    {"grey", 0x808080},
    {"honeydew", 0xf0fff0},
    {"hotpink", 0xff69b4},
    {"indianred", 0xcd5c5c},
    {"indigo", 0x4b0082},
    {"ivory", 0xfffff0},
    {"khaki", 0xf0e68c},
    {"lavender", 0xe6e6fa},
    {"lavenderblush", 0xfff0f5},
    {"lawngreen", 0x7cfc00},
    {"lemonchiffon", 0xfffacd},
    {"lightblue", 0xadd8e6},
    {"lightcoral", 0xf08080},
    {"lightcyan", 0xe0ffff},
    {"lightgoldenrodyellow", 0xfafad2},
    {"lightgray", 0xd3d3d3},
    {"lightgreen", 0x90ee90},
    {"lightgrey", 0xd3d3d3},
    {"lightpink", 0xffb6c1},
    {"lightsalmon", 0xffa07a},
    {"lightseagreen", 0x20b2aa},
    {"lightskyblue", 0x87cefa},
    {"lightslategray", 0x778899},
    {"lightslategrey", 0x778899},
    {"lightsteelblue", 0xb0c4de},
    {"lightyellow", 0xffffe0},
    {"lime", 0x00ff00},
    {"limegreen", 0x32cd32},
    {"linen", 0xfaf0e6},
    {"magenta", 0xff00ff},
    {"maroon", 0x800000},
    {"mediumaquamarine", 0x66cdaa},
    {"mediumblue", 0x0000cd},
    {"mediumorchid", 0xba55d3},
    {"mediumpurple", 0x9370db},
    {"mediumseagreen", 0x3cb371},
    {"mediumslateblue", 0x7b68ee},
    {"mediumspringgreen", 0x00fa9a},
    {"mediumturquoise", 0x48d1cc},
    {"mediumvioletred", 0xc71585},
    {"midnightblue", 0x191970},
    {"mintcream", 0xf5fffa},
    {"mistyrose", 0xffe4e1},
    {"moccasin", 0xffe4b5},
    {"navajowhite", 0xffdead},
    {"navy", 0x000080},
    {"oldlace", 0xfdf5e6},
    {"olive", 0x808000},
    {"olivedrab", 0x6b8e23},
    {"orange", 0xffa500},
    {"orangered", 0xff4500},
    {"orchid", 0xda70d6},
    {"palegoldenrod", 0xeee8aa},
    {"palegreen", 0x98fb98},
    {"paleturquoise", 0xafeeee},
    {"palevioletred", 0xdb7093},
    {"papayawhip", 0xffefd5},
    {"peachpuff", 0xffdab9},
    {"peru", 0xcd853f},
    {"pink", 0xffc0cb},
    {"plum", 0xdda0dd},
    {"powderblue", 0xb0e0e6},
    {"purple", 0x800080},
    {"rebeccapurple", 0x663399},
    {"red", 0xff0000},
    {"rosybrown", 0xbc8f8f},
    {"royalblue", 0x4169e1},
    {"saddlebrown", 0x8b4513},
    {"salmon", 0xfa8072},
    {"sandybrown", 0xf4a460},
    {"seagreen", 0x2e8b57},
    {"seashell", 0xfff5ee},
    {"sienna", 0xa0522d},
    {"silver", 0xc0c0c0},
    {"skyblue", 0x87ceeb},
    {"slateblue", 0x6a5acd},
    {"slategray", 0x708090},
    {"slategrey", 0x708090},
    {"snow", 0xfffafa},
    {"springgreen", 0x00ff7f},
    {"steelblue", 0x4682b4},
    {"tan", 0xd2b48c},
    {"teal", 0x008080},
    {"thistle", 0xd8bfd8},
    {"tomato", 0xff6347},
    {"turquoise", 0x40e0d0},
    {"violet", 0xee82ee},
    {"wheat", 0xf5deb3},
    {"white", 0xffffff},
    {"whitesmoke", 0xf5f5f5},
    {"yellow", 0xffff00},
    {"yellowgreen", 0x9acd32},
};

// System colours as the engines of this platform show them.
const NamedColor kSystemColors[] = {
    {"activetext", 0xff0000},
    {"buttonborder", 0x000000},
    {"buttonface", 0xc0c0c0},
    {"buttontext", 0x000000},
    {"canvas", 0xffffff},
    {"canvastext", 0x000000},
    {"field", 0xffffff},
    {"fieldtext", 0x000000},
    {"graytext", 0x808080},
    {"highlight", 0xb5d5ff},
    {"highlighttext", 0x000000},
    {"linktext", 0x0000ee},
    {"mark", 0xffff00},
    {"marktext", 0x000000},
    {"visitedtext", 0x551a8b},
    {"windowtext", 0x000000},
    {"window", 0xffffff},
    {"menu", 0xf7f7f7},
    {"menutext", 0x000000},
    {"infobackground", 0xfbfcc5},
    {"infotext", 0x000000},
    {"threeddarkshadow", 0x666666},
    {"threedface", 0xc0c0c0},
    {"threedhighlight", 0xdddddd},
    {"threedlightshadow", 0xc0c0c0},
    {"threedshadow", 0x888888},
    {"scrollbar", 0xffffff},
    {"appworkspace", 0xffffff},
    {"background", 0x6363ce},
    {"activeborder", 0xffffff},
    {"activecaption", 0xcccccc},
    {"captiontext", 0x000000},
    {"inactiveborder", 0xffffff},
    {"inactivecaption", 0xffffff},
    {"inactivecaptiontext", 0x7f7f7f},
    {"buttonhighlight", 0xdddddd},
    {"buttonshadow", 0x888888},
};

// Expects a name already in lower case. The binary search needs kNamedColors to stay in strcmp
// order; an entry put in the wrong place may not be found. rgb is left alone when nothing matches.
bool find_named(const std::u16string& lower, std::uint32_t& rgb) {
  std::string name = narrow_ascii(lower);
  auto it = std::lower_bound(
      std::begin(kNamedColors), std::end(kNamedColors), name,
      [](const NamedColor& c, const std::string& n) { return std::strcmp(c.name, n.c_str()) < 0; });
  if (it != std::end(kNamedColors) && name == it->name) {
    rgb = it->rgb;
    return true;
  }
  // The system colours are not sorted (windowtext stands before window), so they are searched one
  // by one.
  for (const NamedColor& c : kSystemColors)
    if (name == c.name) {
      rgb = c.rgb;
      return true;
    }
  return false;
}

int hex_digit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// Written as !(v > 0) so that NaN gives 0 as well. Halves round up: 127.5 becomes 128.
std::uint8_t clamp_byte(double v) {
  if (!(v > 0)) return 0;
  if (v >= 255) return 255;
  return static_cast<std::uint8_t>(std::lround(v));
}

// The arguments of a colour function: items separated by commas (legacy)
// or blanks with an optional "/" before the alpha.
bool color_arguments(const ValueList& args, std::vector<const ComponentValue*>& out, bool& legacy) {
  // A single comma anywhere at this level makes the whole list legacy, so this has to be known
  // before the items are checked. Commas inside nested functions are in their children and do not
  // count.
  legacy = false;
  for (const ComponentValue& a : args)
    if (a.kind == ComponentValue::comma) legacy = true;
  bool expect_value = true;
  bool slash = false;
  for (const ComponentValue& a : args) {
    if (legacy) {
      if (a.kind == ComponentValue::comma) {
        // Two commas in a row, or one at the start, leave a value missing.
        if (expect_value) return false;
        expect_value = true;
        continue;
      }
      if (!expect_value) return false;
      expect_value = false;
      out.push_back(&a);
    } else {
      if (a.is_delim(u'/')) {
        // One slash at most, and only straight after the third value.
        if (slash || out.size() != 3) return false;
        slash = true;
        continue;
      }
      out.push_back(&a);
    }
  }
  if (legacy && expect_value) return false;
  // Without commas the alpha needs its slash: "1 2 3 0.5" is refused, "1 2 3 / 0.5" is taken. The
  // pointers in out refer to the items of args and are good only as long as that list is.
  if (!legacy && out.size() == 4 && !slash) return false;
  return out.size() == 3 || out.size() == 4;
}

bool alpha_of(const ComponentValue& v, double& alpha) {
  if (v.kind == ComponentValue::number)
    alpha = v.value;
  else if (v.kind == ComponentValue::percentage)
    alpha = v.value / 100;
  else if (v.is_ident(u"none"))
    alpha = 0;
  else
    return false;
  // Out-of-range alpha is clamped, not refused: 150% gives 1 and -0.2 gives 0.
  alpha = std::min(1.0, std::max(0.0, alpha));
  return true;
}

// Gives degrees without bringing them into one turn; hsl_to_rgb does that. 0.5turn gives 180,
// 100grad gives 90. An unknown unit falls through to ok = false.
double hue_of(const ComponentValue& v, bool& ok) {
  ok = true;
  if (v.kind == ComponentValue::number) return v.value;
  if (v.kind == ComponentValue::dimension) {
    std::u16string unit = v.lower();
    if (unit == u"deg") return v.value;
    if (unit == u"rad") return v.value * 180 / M_PI;
    if (unit == u"grad") return v.value * 0.9;
    if (unit == u"turn") return v.value * 360;
  }
  if (v.is_ident(u"none")) return 0;
  ok = false;
  return 0;
}

// Takes the hue in degrees, the rest as fractions, and gives channels from 0 to 1. For h 120, s 1,
// l 0.5, a is 0.5; f(0) has k 4 and gives 0, f(8) has k 0 and gives 1, f(4) has k 8 and gives 0:
// pure green.
void hsl_to_rgb(double h, double s, double l, double rgb[3]) {
  h = std::fmod(h, 360.0);
  // fmod keeps the sign, so -120 stays negative and needs a turn added to become 240.
  if (h < 0) h += 360;
  s = std::min(1.0, std::max(0.0, s));
  l = std::min(1.0, std::max(0.0, l));
  auto f = [&](double n) {
    double k = std::fmod(n + h / 30, 12.0);
    double a = s * std::min(l, 1 - l);
    return l - a * std::max(-1.0, std::min({k - 3, 9 - k, 1.0}));
  };
  rgb[0] = f(0);
  rgb[1] = f(8);
  rgb[2] = f(4);
}

// color(srgb r g b [/ alpha]) with numbers or percentages.
bool function_color(const ComponentValue& v, Rgba& out, const Rgba& current) {
  std::u16string name = v.lower();
  // These have their own argument forms, so they must leave before color_arguments, which insists
  // on three or four values. Only this path uses current.
  if (name == u"color" || name == u"color-mix" || name == u"lab" || name == u"lch" || name == u"oklab" ||
      name == u"oklch")
    return parse_space_color(v, out, current);
  std::vector<const ComponentValue*> args;
  bool legacy = false;
  if (!color_arguments(v.children, args, legacy)) return false;
  double alpha = 1;
  if (args.size() == 4 && !alpha_of(*args[3], alpha)) return false;
  if (name == u"rgb" || name == u"rgba") {
    double c[3];
    // With commas the first channel sets the kind for all three, so "10%, 20, 30" is refused at
    // 20. With blanks, kinds may mix and none counts as 0: "50% 10 none" gives 127.5, 10 and 0,
    // stored as 128, 10 and 0.
    bool percent = args[0]->kind == ComponentValue::percentage;
    for (int i = 0; i < 3; ++i) {
      const ComponentValue& a = *args[i];
      if (a.is_ident(u"none") && !legacy) {
        c[i] = 0;
      } else if (a.kind == ComponentValue::percentage && (percent || !legacy)) {
        c[i] = a.value * 255 / 100;
      } else if (a.kind == ComponentValue::number && (!percent || !legacy)) {
        c[i] = a.value;
      } else {
        return false;
      }
    }
    out = Rgba{clamp_byte(c[0]), clamp_byte(c[1]), clamp_byte(c[2]), clamp_byte(alpha * 255)};
    return true;
  }
  if (name == u"hsl" || name == u"hsla" || name == u"hwb") {
    bool ok = false;
    double h = hue_of(*args[0], ok);
    if (!ok) return false;
    double p[2];
    for (int i = 0; i < 2; ++i) {
      const ComponentValue& a = *args[i + 1];
      // Bare numbers stand for percentages in the blank form only, so "120 100 50" equals "120
      // 100% 50%".
      if (a.kind == ComponentValue::percentage)
        p[i] = a.value / 100;
      else if (!legacy && (a.kind == ComponentValue::number))
        p[i] = a.value / 100;
      else if (!legacy && a.is_ident(u"none"))
        p[i] = 0;
      else
        return false;
    }
    double rgb[3];
    if (name == u"hwb") {
      if (legacy) return false;
      double w = p[0], b = p[1];
      // White and black together fill the colour and leave no room for the hue, so only their
      // ratio counts: 60% and 60% give 0.6 / 1.2 = 0.5, a middle grey. As the sum is at least 1
      // here, the division cannot be by zero.
      if (w + b >= 1) {
        double gray = w / (w + b);
        rgb[0] = rgb[1] = rgb[2] = gray;
      } else {
        hsl_to_rgb(h, 1, 0.5, rgb);
        // Squeezes the pure hue into the room between white and black. Hue 0 with 20% white and
        // 40% black turns 1 into 0.6 and 0 into 0.2, that is 153, 51, 51.
        for (double& x : rgb) x = x * (1 - w - b) + w;
      }
    } else {
      hsl_to_rgb(h, p[0], p[1], rgb);
    }
    out = Rgba{clamp_byte(rgb[0] * 255), clamp_byte(rgb[1] * 255), clamp_byte(rgb[2] * 255),
               clamp_byte(alpha * 255)};
    return true;
  }
  return false;
}

// For 7-bit text only: where char is signed, a higher byte would widen to a unit of 0xFF80 or
// above.
void append_ascii(std::u16string& out, const char* text) {
  for (const char* p = text; *p; ++p) out.push_back(static_cast<char16_t>(*p));
}

void append_int(std::u16string& out, int n) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%d", n);
  append_ascii(out, buffer);
}

}  // namespace

std::u16string ComponentValue::lower() const {
  return ascii_lower(text);
}

// Only the item's text is folded, so lower_name must be given in lower case or it can never match.
bool ComponentValue::is_ident(const char16_t* lower_name) const {
  return kind == ident && equals_ascii_ci(text, lower_name);
}

bool ComponentValue::is_function(const char16_t* lower_name) const {
  return kind == function && equals_ascii_ci(text, lower_name);
}

// Never fails: whatever is no proper value comes out as items of kind other, and empty or blank
// text gives an empty list. Callers judge the items themselves.
ValueList parse_value(const std::u16string& text) {
  ValueList out;
  Reader r(text);
  while (r.current.type != CssTokenType::eof) {
    read_list(r, out, 0, 0);
    if (r.current.type != CssTokenType::eof) {
      // A stray closing bracket.
      ComponentValue v;
      v.kind = ComponentValue::other;
      v.text = text.substr(r.current.start, r.current.end - r.current.start);
      out.push_back(std::move(v));
      r.advance();
    }
  }
  return out;
}

// Cuts a trailing "!important" off and tells whether there was one; without it value stays as it
// was. For "red !important" the word starts at 5, the "!" is at 4, and erasing from there leaves
// "red ", which is then trimmed to "red".
bool strip_important(std::u16string& value) {
  // From the end: white space and comments, "important", white space and
  // comments, "!".
  std::size_t end = value.size();
  auto skip_back = [&](std::size_t& at) {
    for (;;) {
      while (at > 0 && is_css_whitespace(value[at - 1])) --at;
      if (at >= 2 && value[at - 1] == u'/' && value[at - 2] == u'*') {
        std::size_t open = value.rfind(u"/*", at - 2);
        if (open == std::u16string::npos) return;
        at = open;
        continue;
      }
      return;
    }
  };
  skip_back(end);
  static const char16_t kWord[] = u"important";
  // Nine is the length of "important"; the test also keeps end - 9 from wrapping below zero.
  if (end < 9) return false;
  for (std::size_t i = 0; i < 9; ++i)
    if (lower_unit(value[end - 9 + i]) != kWord[i]) return false;
  std::size_t at = end - 9;
  skip_back(at);
  if (at == 0 || value[at - 1] != u'!') return false;
  value.erase(at - 1);
  while (!value.empty() && is_css_whitespace(value.back())) value.pop_back();
  return true;
}

std::u16string ascii_lower(const std::u16string& text) {
  std::u16string out = text;
  for (char16_t& c : out) c = lower_unit(c);
  return out;
}

bool equals_ascii_ci(const std::u16string& text, const char16_t* lower) {
  std::size_t i = 0;
  for (; lower[i]; ++i)
    if (i >= text.size() || lower_unit(text[i]) != lower[i]) return false;
  // Without this a longer text that merely starts with the name would match.
  return i == text.size();
}

std::u16string ascii(const char* text) {
  std::u16string out;
  append_ascii(out, text);
  return out;
}

// Lossy, one byte for each unit, so a surrogate pair becomes two question marks. That is enough
// for lookups in ASCII tables, where no name contains one.
std::string narrow_ascii(const std::u16string& text) {
  std::string out;
  out.reserve(text.size());
  for (char16_t c : text) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

// Fixed notation with at most six decimals, never an exponent. 1.5 prints as 1.500000 and is cut
// to 1.5; 10 prints as 10.000000 and is cut to 10, as the trimming stops at the point. NaN and
// infinities are written as 0.
std::u16string format_number(double value) {
  if (std::isnan(value) || std::isinf(value)) value = 0;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.6f", value);
  std::string text = buffer;
  std::size_t point = text.find('.');
  if (point != std::string::npos) {
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
  }
  // A tiny negative such as -0.0000001 rounds to -0.000000 and would otherwise show its sign.
  if (text == "-0") text = "0";
  return ascii(text.c_str());
}

// Gives false for whatever is no colour. currentcolor is in neither table, so it fails here too;
// callers test for it with is_current_color.
bool parse_color(const ComponentValue& value, Rgba& out, const Rgba& current) {
  switch (value.kind) {
    case ComponentValue::ident: {
      std::u16string name = value.lower();
      if (name == u"transparent") {
        out = Rgba{0, 0, 0, 0};
        return true;
      }
      std::uint32_t rgb = 0;
      if (!find_named(name, rgb)) return false;
      out = Rgba{static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                 static_cast<std::uint8_t>(rgb), 255};
      return true;
    }
    case ComponentValue::hash: {
      const std::u16string& h = value.text;
      int d[8];
      // Stops at eight digits to stay inside d; longer names match none of the lengths below and
      // are refused. is_id plays no part, so "#000" is as good as "#abc".
      for (std::size_t i = 0; i < h.size() && i < 8; ++i)
        if ((d[i] = hex_digit(h[i])) < 0) return false;
      if (h.size() == 3 || h.size() == 4) {
        // Times 17 doubles the digit: a is 10 and gives 170, which is 0xaa.
        out.r = static_cast<std::uint8_t>(d[0] * 17);
        out.g = static_cast<std::uint8_t>(d[1] * 17);
        out.b = static_cast<std::uint8_t>(d[2] * 17);
        out.a = h.size() == 4 ? static_cast<std::uint8_t>(d[3] * 17) : 255;
        return true;
      }
      if (h.size() == 6 || h.size() == 8) {
        out.r = static_cast<std::uint8_t>(d[0] * 16 + d[1]);
        out.g = static_cast<std::uint8_t>(d[2] * 16 + d[3]);
        out.b = static_cast<std::uint8_t>(d[4] * 16 + d[5]);
        out.a = h.size() == 8 ? static_cast<std::uint8_t>(d[6] * 16 + d[7]) : 255;
        return true;
      }
      return false;
    }
    case ComponentValue::function:
      return function_color(value, out, current);
    default:
      return false;
  }
}

bool is_current_color(const ComponentValue& value) {
  return value.is_ident(u"currentcolor");
}

std::u16string serialize_color(const Rgba& c) {
  std::u16string out;
  if (c.keeps_space()) return serialize_space_color(c);
  append_ascii(out, c.a == 255 ? "rgb(" : "rgba(");
  append_int(out, c.r);
  append_ascii(out, ", ");
  append_int(out, c.g);
  append_ascii(out, ", ");
  append_int(out, c.b);
  if (c.a != 255) {
    append_ascii(out, ", ");
    if (c.a == 0) {
      out.push_back(u'0');
    } else {
      // Two decimals when they give the same byte back, else three.
      double alpha = c.a / 255.0;
      // Alpha 128 is 0.50196, shown as 0.5, because 0.5 * 255 rounds back to 128. Alpha 127 would
      // also shorten to 0.5 but come back as 128, so it is shown as 0.498. Three decimals are fine
      // enough to tell all 256 bytes apart.
      double two = std::round(alpha * 100) / 100;
      double shown = clamp_byte(two * 255) == c.a ? two : std::round(alpha * 1000) / 1000;
      out += format_number(shown);
    }
  }
  out.push_back(u')');
  return out;
}

std::u16string quote_string(const std::u16string& text) {
  std::u16string out = u"\"";
  for (char16_t c : text) {
    if (c == u'"' || c == u'\\') {
      out.push_back(u'\\');
      out.push_back(c);
    } else if (c == 0) {
      out.push_back(0xFFFD);
    } else if (c < 0x20 || c == 0x7F) {
      char buffer[8];
      // The blank ends the escape. Without it a following hex digit would be read as part of the
      // number, as when a line feed stands before the letter b.
      std::snprintf(buffer, sizeof buffer, "\\%x ", static_cast<unsigned>(c));
      append_ascii(out, buffer);
    } else {
      out.push_back(c);
    }
  }
  out.push_back(u'"');
  return out;
}

// Writes from the decoded fields, so spelling is evened out: 1.50px becomes 1.5px, and a url gets
// quotes even if the source had none.
std::u16string serialize_value(const ComponentValue& v) {
  switch (v.kind) {
    case ComponentValue::ident:
      return v.text;
    case ComponentValue::function: {
      std::u16string out = v.text;
      out.push_back(u'(');
      out += serialize_values(v.children);
      out.push_back(u')');
      return out;
    }
    case ComponentValue::hash:
      return u"#" + v.text;
    case ComponentValue::string:
      return quote_string(v.text);
    case ComponentValue::url:
      return u"url(" + quote_string(v.text) + u")";
    case ComponentValue::number:
      return format_number(v.value);
    case ComponentValue::percentage:
      return format_number(v.value) + u"%";
    case ComponentValue::dimension:
      return format_number(v.value) + v.text;
    case ComponentValue::delim:
      return v.text;
    case ComponentValue::comma:
      return u",";
    case ComponentValue::block: {
      std::u16string out = v.text;
      out += serialize_values(v.children);
      // A block stores just its opening bracket as text, so the closing one is worked out from it.
      out.push_back(v.text == u"(" ? u')' : v.text == u"[" ? u']' : u'}');
      return out;
    }
    case ComponentValue::other:
      return v.text;
  }
  return std::u16string();
}

// Puts one blank between items and none before a comma, so "a/b,c" becomes "a / b, c".
std::u16string serialize_values(const ValueList& values) {
  std::u16string out;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (values[i].kind == ComponentValue::comma) {
      out += u", ";
      continue;
    }
    // After a comma the blank is already there, so a second one must not be added.
    if (!out.empty() && out.back() != u' ') out.push_back(u' ');
    out += serialize_value(values[i]);
  }
  return out;
}

}  // namespace detail
}  // namespace css
