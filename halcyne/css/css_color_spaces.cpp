/*
 * Reads CSS colour functions that carry their own space, lab(), lch(), oklab(), oklch(), color()
 * and color-mix(), and writes such colours back as text. parse_space_color picks a reader by
 * function name; the reader fills a local Rgba with float components and a mask of the channels
 * given as none, derives sRGB bytes with fill_bytes, and copies it to the caller's colour at the
 * end, so a failed parse leaves that colour as it was. Conversions between spaces meet at XYZ with
 * the D65 white, through to_xyz and then from_xyz, and color-mix() uses the same pair to bring
 * both colours into the mixing space.
 */
#include "halcyne/css/css_color_spaces.h"

#include <array>
#include <cmath>
#include <vector>

namespace css {
namespace detail {

namespace {

using ColorTriple = std::array<double, 3>;
using ColorMatrix = std::array<ColorTriple, 3>;

constexpr double kPi = 3.14159265358979323846;

// Row by column product: m[i] is a row and v a column vector. To chain two matrices, the one
// applied first must be the inner call.
ColorTriple multiply_color(const ColorMatrix& m, const ColorTriple& v) {
  ColorTriple out{};
  for (int i = 0; i < 3; ++i) out[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
  return out;
}

// The D65 white's linear sRGB to XYZ and back.
const ColorMatrix kLinearSrgbToXyz = {{{0.41239079926595934, 0.357584339383878, 0.1804807884018343},
                                       {0.21263900587151027, 0.715168678767756, 0.07219231536073371},
                                       {0.01933081871559182, 0.11919477979462598, 0.9505321522496607}}};
// Inverse of the matrix above. A change to one needs the matching change to the other, or colours
// drift on each round trip through XYZ.
const ColorMatrix kXyzToLinearSrgb = {{{3.2409699419045226, -1.537383177570094, -0.4986107602930034},
                                       {-0.9692436362808796, 1.8759675015077202, 0.04155505740717559},
                                       {0.05563007969699366, -0.20397695888897652, 1.0569715142428786}}};
// Display P3 shares sRGB's white and transfer curve, so to_linear and from_linear serve both and
// just the matrices differ.
const ColorMatrix kLinearP3ToXyz = {{{0.4865709486482162, 0.26566769316909306, 0.1982172852343625},
                                     {0.2289745640697488, 0.6917385218365064, 0.079286914093745},
                                     {0.0, 0.04511338185890264, 1.043944368900976}}};
const ColorMatrix kXyzToLinearP3 = {{{2.493496911941425, -0.9313836179191239, -0.40271078445071684},
                                     {-0.8294889695615747, 1.7626640603183463, 0.023624685841943577},
                                     {0.03584583024378447, -0.07617238926804182, 0.9568845240076872}}};
// Bradford adaptation between the D65 and D50 whites.
const ColorMatrix kD65ToD50 = {{{1.0479297925449969, 0.022946870601609652, -0.05019226628920524},
                                {0.02962780877005599, 0.9904344267538799, -0.017073799063418826},
                                {-0.009243040646204504, 0.015055191490298152, 0.7518742814281371}}};
const ColorMatrix kD50ToD65 = {{{0.955473421488075, -0.02309845494876471, 0.06325924320057072},
                                {-0.0283697093338637, 1.0099953980813041, 0.021041441191917323},
                                {0.012314014864481998, -0.020507649298898964, 1.330365926242124}}};
// Oklab from XYZ (D65) through the cone responses, and back.
const ColorMatrix kXyzToLms = {{{0.819022437996703, 0.3619062600528904, -0.1288737815209879},
                                {0.0329836539323885, 0.9292868615863434, 0.0361446663506424},
                                {0.0481771893596242, 0.2642395317527308, 0.6335478284694309}}};
const ColorMatrix kLmsToXyz = {{{1.2268798758459243, -0.5578149944602171, 0.2813910456659647},
                                {-0.0405757452148008, 1.112286803280317, -0.0717110580655164},
                                {-0.0763729366746601, -0.4214933324022432, 1.5869240198367816}}};
// Applies to the cube roots of the cone responses, not to the responses themselves: from_xyz takes
// the roots between the two matrices, and to_xyz cubes on the way back.
const ColorMatrix kLmsToOklab = {{{0.210454268309314, 0.7936177747023054, -0.0040720430116193},
                                  {1.9779985324311684, -2.4285922420485799, 0.450593709617411},
                                  {0.0259040424655478, 0.7827717124575296, -0.8086757549230774}}};
const ColorMatrix kOklabToLms = {{{1.0, 0.3963377773761749, 0.2158037573099136},
                                  {1.0, -0.1055613458156586, -0.0638541728258133},
                                  {1.0, -0.0894841775298119, -1.2914855480194092}}};
// The white's chromaticity x = 0.3457, y = 0.3585 scaled to Y = 1: X is x / y and Z is (1 - x - y)
// / y.
const ColorTriple kD50White = {0.3457 / 0.3585, 1.0, (1.0 - 0.3457 - 0.3585) / 0.3585};

// The sRGB transfer curve undone. It works on the magnitude and puts the sign back, because
// channels outside 0 to 1 are kept and std::pow of a negative base with a fractional exponent
// gives NaN.
double to_linear(double c) {
  const double a = std::fabs(c);
  const double v = a <= 0.04045 ? a / 12.92 : std::pow((a + 0.055) / 1.055, 2.4);
  return c < 0 ? -v : v;
}
double from_linear(double c) {
  const double a = std::fabs(c);
  const double v = a <= 0.0031308 ? a * 12.92 : 1.055 * std::pow(a, 1 / 2.4) - 0.055;
  return c < 0 ? -v : v;
}
ColorTriple map_channels(ColorTriple v, double (*f)(double)) {
  for (double& c : v) c = f(c);
  return v;
}

// The cube holds above e and a straight line of slope k below it; the two meet at k * e = 8, the
// lightness tested for Y. For a lightness of 50, f1 is 66 / 116 = 0.569 and Y is its cube, about
// 0.184.
ColorTriple lab_to_xyz_d50(const ColorTriple& lab) {
  const double k = 24389.0 / 27, e = 216.0 / 24389;
  const double f1 = (lab[0] + 16) / 116, f0 = lab[1] / 500 + f1, f2 = f1 - lab[2] / 200;
  const ColorTriple xyz = {std::pow(f0, 3) > e ? std::pow(f0, 3) : (116 * f0 - 16) / k,
                           lab[0] > k * e ? std::pow((lab[0] + 16) / 116, 3) : lab[0] / k,
                           std::pow(f2, 3) > e ? std::pow(f2, 3) : (116 * f2 - 16) / k};
  return {xyz[0] * kD50White[0], xyz[1] * kD50White[1], xyz[2] * kD50White[2]};
}
// Inverse of lab_to_xyz_d50, with the same k and e so that the two branches match. The white
// itself gives f = 1 three times, hence 100, 0, 0.
ColorTriple xyz_d50_to_lab(const ColorTriple& xyz) {
  const double k = 24389.0 / 27, e = 216.0 / 24389;
  double f[3];
  for (int i = 0; i < 3; ++i) {
    const double v = xyz[i] / kD50White[i];
    f[i] = v > e ? std::cbrt(v) : (k * v + 16) / 116;
  }
  return {116 * f[1] - 16, 500 * (f[0] - f[1]), 200 * (f[1] - f[2])};
}
ColorTriple polar_to_rect(const ColorTriple& lch) {
  const double h = lch[2] * kPi / 180;
  return {lch[0], lch[1] * std::cos(h), lch[1] * std::sin(h)};
}
// std::fmod keeps the sign of its first operand, so -30 stays -30 and needs the added turn to
// become 330, while 370 becomes 10.
double normal_hue(double h) {
  h = std::fmod(h, 360);
  if (h < 0) h += 360;
  return h;
}
// A colour with almost no chroma still gets some angle from atan2, but it means nothing; mix
// replaces it with the other colour's hue.
ColorTriple rect_to_polar(const ColorTriple& lab) {
  const double c = std::sqrt(lab[1] * lab[1] + lab[2] * lab[2]);
  return {lab[0], c, normal_hue(std::atan2(lab[2], lab[1]) * 180 / kPi)};
}

// To XYZ with the D65 white; false for a space this engine does not convert.
bool to_xyz(ColorSpace space, const ColorTriple& c, ColorTriple& xyz) {
  // Gamma-coded spaces are made linear before their matrix, since XYZ is linear in light; from_xyz
  // does the steps in reverse order. The lab and lch cases also need the step from D50 to D65.
  switch (space) {
    case ColorSpace::legacy:
    case ColorSpace::srgb:
      xyz = multiply_color(kLinearSrgbToXyz, map_channels(c, to_linear));
      return true;
    case ColorSpace::srgb_linear:
      xyz = multiply_color(kLinearSrgbToXyz, c);
      return true;
    case ColorSpace::display_p3:
      xyz = multiply_color(kLinearP3ToXyz, map_channels(c, to_linear));
      return true;
    case ColorSpace::xyz_d65:
      xyz = c;
      return true;
    case ColorSpace::xyz_d50:
      xyz = multiply_color(kD50ToD65, c);
      return true;
    case ColorSpace::lab:
      xyz = multiply_color(kD50ToD65, lab_to_xyz_d50(c));
      return true;
    case ColorSpace::lch:
      xyz = multiply_color(kD50ToD65, lab_to_xyz_d50(polar_to_rect(c)));
      return true;
    case ColorSpace::oklab:
    case ColorSpace::oklch: {
      ColorTriple lms = multiply_color(kOklabToLms, space == ColorSpace::oklch ? polar_to_rect(c) : c);
      for (double& v : lms) v = v * v * v;
      xyz = multiply_color(kLmsToXyz, lms);
      return true;
    }
    // a98_rgb, prophoto_rgb and rec2020 end here although color() accepts their names; a
    // color-mix() that names or contains one is refused as a result.
    default:
      return false;
  }
}

bool from_xyz(ColorSpace space, const ColorTriple& xyz, ColorTriple& c) {
  switch (space) {
    case ColorSpace::legacy:
    case ColorSpace::srgb:
      c = map_channels(multiply_color(kXyzToLinearSrgb, xyz), from_linear);
      return true;
    case ColorSpace::srgb_linear:
      c = multiply_color(kXyzToLinearSrgb, xyz);
      return true;
    case ColorSpace::display_p3:
      c = map_channels(multiply_color(kXyzToLinearP3, xyz), from_linear);
      return true;
    case ColorSpace::xyz_d65:
      c = xyz;
      return true;
    case ColorSpace::xyz_d50:
      c = multiply_color(kD65ToD50, xyz);
      return true;
    case ColorSpace::lab:
      c = xyz_d50_to_lab(multiply_color(kD65ToD50, xyz));
      return true;
    case ColorSpace::lch:
      c = rect_to_polar(xyz_d50_to_lab(multiply_color(kD65ToD50, xyz)));
      return true;
    case ColorSpace::oklab:
    case ColorSpace::oklch: {
      ColorTriple lms = multiply_color(kXyzToLms, xyz);
      // std::cbrt takes negative responses, which colours outside the gamut can give; std::pow
      // with 1.0 / 3 would return NaN for them.
      for (double& v : lms) v = std::cbrt(v);
      c = multiply_color(kLmsToOklab, lms);
      if (space == ColorSpace::oklch) c = rect_to_polar(c);
      return true;
    }
    default:
      return false;
  }
}

// The negated test also sends NaN to 0, and values of 1 or more stop before the cast, so the
// rounded number fits a byte. 0.5 gives 127.5, which lround takes to 128.
std::uint8_t byte_of(double v) {
  if (!(v > 0)) return 0;
  if (v >= 1) return 255;
  return static_cast<std::uint8_t>(std::lround(v * 255));
}

// The colour's channels in its own space (the legacy bytes as sRGB).
ColorTriple channels(const Rgba& c) {
  // Division by 255 puts legacy bytes on the 0 to 1 scale that to_xyz expects for sRGB.
  if (!c.keeps_space()) return {c.r / 255.0, c.g / 255.0, c.b / 255.0};
  return {c.components[0], c.components[1], c.components[2]};
}
// A legacy colour's alpha as written back (two or three decimals), which is
// what the engines keep of it.
double alpha_of_color(const Rgba& c) {
  if (c.keeps_space()) return c.components[3];
  // Two decimals are kept if they lead back to the same byte. Byte 128 is 0.50196, and 0.5 returns
  // 128, so alpha is 0.5; byte 127 is 0.49804, and 0.5 would return 128, so it becomes 0.498.
  const double alpha = c.a / 255.0;
  const double two = std::round(alpha * 100) / 100;
  return byte_of(two) == c.a ? two : std::round(alpha * 1000) / 1000;
}

// Hue, saturation and lightness (0 to 1) of sRGB channels, and back; hwb
// as whiteness and blackness.
ColorTriple srgb_to_hsl(const ColorTriple& c) {
  const double high = std::fmax(c[0], std::fmax(c[1], c[2])), low = std::fmin(c[0], std::fmin(c[1], c[2]));
  const double l = (high + low) / 2, d = high - low;
  double h = 0, s = 0;
  if (d != 0) {
    // Channels outside 0 to 1 can give a lightness of exactly 0 or 1 with d not zero, and the
    // divisor would then be zero.
    s = (l == 0 || l == 1) ? 0 : (high - l) / std::fmin(l, 1 - l);
    // The largest channel picks the sextant, and 6 is added where green is below blue to keep the
    // hue positive. For 1, 0, 0.5 this is -0.5 + 6 = 5.5, or 330 degrees.
    if (high == c[0])
      h = (c[1] - c[2]) / d + (c[1] < c[2] ? 6 : 0);
    else if (high == c[1])
      h = (c[2] - c[0]) / d + 2;
    else
      h = (c[0] - c[1]) / d + 4;
    h *= 60;
  }
  return {h, s, l};
}
ColorTriple hsl_to_srgb(const ColorTriple& hsl) {
  ColorTriple out;
  const double h = normal_hue(hsl[0]);
  // One formula gives the three channels, each shifted by n twelfths of a turn. For hue 120,
  // saturation 1 and lightness 0.5, k is 4, 0 and 8, the clamped term is 1, -1 and 1, and the
  // result is 0, 1, 0: pure green.
  for (int i = 0; i < 3; ++i) {
    const double n = i == 0 ? 0 : i == 1 ? 8 : 4;
    const double k = std::fmod(n + h / 30, 12);
    const double a = hsl[1] * std::fmin(hsl[2], 1 - hsl[2]);
    out[i] = hsl[2] - a * std::fmax(-1.0, std::fmin(std::fmin(k - 3, 9 - k), 1.0));
  }
  return out;
}
ColorTriple srgb_to_hwb(const ColorTriple& c) {
  const ColorTriple hsl = srgb_to_hsl(c);
  return {hsl[0], std::fmin(c[0], std::fmin(c[1], c[2])), 1 - std::fmax(c[0], std::fmax(c[1], c[2]))};
}
ColorTriple hwb_to_srgb(const ColorTriple& hwb) {
  // Whiteness and blackness that fill the whole leave no room for the hue, and the scale further
  // down would turn negative. Their ratio gives the grey: 0.6 and 0.6 make 0.5.
  if (hwb[1] + hwb[2] >= 1) {
    const double gray = hwb[1] / (hwb[1] + hwb[2]);
    return {gray, gray, gray};
  }
  ColorTriple rgb = hsl_to_srgb({hwb[0], 1, 0.5});
  // Squeezes the pure hue between whiteness and 1 - blackness: with 0.2 and 0.3, a channel of 1
  // becomes 0.7 and a channel of 0 becomes 0.2.
  for (double& v : rgb) v = v * (1 - hwb[1] - hwb[2]) + hwb[1];
  return rgb;
}

// Fills a space colour's bytes with its nearest sRGB.
void fill_bytes(Rgba& c) {
  // rgb starts at zero, so a space that to_xyz refuses gets black bytes while its components keep
  // what was read. Call this after the components are final, as the bytes are not updated later.
  ColorTriple xyz, rgb{0, 0, 0};
  if (to_xyz(c.space, channels(c), xyz)) from_xyz(ColorSpace::srgb, xyz, rgb);
  c.r = byte_of(rgb[0]);
  c.g = byte_of(rgb[1]);
  c.b = byte_of(rgb[2]);
  c.a = byte_of(c.components[3]);
}

// A plain number counts as degrees. Units are converted, so 100grad and 0.25turn both give 90; an
// unknown unit or another kind of value gives false and leaves out alone.
bool hue_in_degrees(const ComponentValue& v, double& out) {
  if (v.kind == ComponentValue::number) {
    out = v.value;
    return true;
  }
  if (v.kind != ComponentValue::dimension) return false;
  const std::u16string unit = v.lower();
  if (unit == u"deg")
    out = v.value;
  else if (unit == u"grad")
    out = v.value * 0.9;
  else if (unit == u"rad")
    out = v.value * 180 / kPi;
  else if (unit == u"turn")
    out = v.value * 360;
  else
    return false;
  return true;
}

// How a channel reads: a number, or a percentage of full (0 for none of
// it), or a hue.
struct Channel {
  double full = 1;  // what 100% stands for; 0: no percentage
  bool hue = false;
};

// Reads "c1 c2 c3 [/ alpha]" from items[first..].
bool read_channels(const ValueList& items, std::size_t first, const Channel (&how)[3], Rgba& out) {
  // Writes into out as it goes, so on false it may be half filled; callers pass a local colour and
  // drop it.
  std::size_t i = first;
  for (int k = 0; k < 3; ++k, ++i) {
    if (i >= items.size()) return false;
    const ComponentValue& a = items[i];
    double v = 0;
    // none stores 0 for the arithmetic and sets bit k of missing, which is how
    // serialize_space_color can write the word back. Bit 3 stands for alpha.
    if (a.is_ident(u"none")) {
      out.missing |= 1 << k;
    } else if (how[k].hue) {
      if (!hue_in_degrees(a, v)) return false;
    } else if (a.kind == ComponentValue::number) {
      v = a.value;
    } else if (a.kind == ComponentValue::percentage && how[k].full != 0) {
      // With full = 125, 50% reads as 62.5.
      v = a.value * how[k].full / 100;
    } else {
      return false;
    }
    out.components[k] = static_cast<float>(v);
  }
  out.components[3] = 1;
  if (i < items.size()) {
    // What follows the third channel must be a slash and exactly one value; a fourth channel, a
    // lone slash or trailing items reject the colour.
    if (!items[i].is_delim(u'/') || i + 2 != items.size()) return false;
    const ComponentValue& a = items[i + 1];
    double alpha = 0;
    if (a.is_ident(u"none"))
      out.missing |= 1 << 3;
    else if (a.kind == ComponentValue::number)
      alpha = a.value;
    else if (a.kind == ComponentValue::percentage)
      alpha = a.value / 100;
    else
      return false;
    out.components[3] = static_cast<float>(std::fmin(std::fmax(alpha, 0), 1));
  }
  return true;
}

// Used for lightness when a colour is read, so lab() with a lightness of 150 is stored as 100. The
// a and b axes are not limited.
float clamped(float v, float low, float high) {
  return v < low ? low : v > high ? high : v;
}

// Two names map to xyz_d65. predefined_name skips the short one, so a colour read as xyz is
// written as xyz-d65.
const struct {
  const char16_t* name;
  ColorSpace space;
} kPredefined[] = {
    {u"srgb", ColorSpace::srgb},
    {u"srgb-linear", ColorSpace::srgb_linear},
    {u"display-p3", ColorSpace::display_p3},
    {u"a98-rgb", ColorSpace::a98_rgb},
    {u"prophoto-rgb", ColorSpace::prophoto_rgb},
    {u"rec2020", ColorSpace::rec2020},
    {u"xyz", ColorSpace::xyz_d65},
    {u"xyz-d50", ColorSpace::xyz_d50},
    {u"xyz-d65", ColorSpace::xyz_d65},
};

const char16_t* predefined_name(ColorSpace space) {
  for (const auto& p : kPredefined)
    if (p.space == space && std::u16string(p.name) != u"xyz") return p.name;
  return u"srgb";
}

bool lab_like(const std::u16string& name, const ValueList& items, Rgba& out) {
  Rgba c;
  if (name == u"lab") {
    c.space = ColorSpace::lab;
    // The braces give what 100% means for each channel: 100 for lightness, 125 for either axis.
    if (!read_channels(items, 0, {{100}, {125}, {125}}, c)) return false;
    c.components[0] = clamped(c.components[0], 0, 100);
  } else if (name == u"lch") {
    c.space = ColorSpace::lch;
    if (!read_channels(items, 0, {{100}, {150}, {0, true}}, c)) return false;
    c.components[0] = clamped(c.components[0], 0, 100);
  } else if (name == u"oklab") {
    c.space = ColorSpace::oklab;
    if (!read_channels(items, 0, {{1}, {0.4}, {0.4}}, c)) return false;
    c.components[0] = clamped(c.components[0], 0, 1);
  } else if (name == u"oklch") {
    c.space = ColorSpace::oklch;
    if (!read_channels(items, 0, {{1}, {0.4}, {0, true}}, c)) return false;
    c.components[0] = clamped(c.components[0], 0, 1);
  } else {
    return false;
  }
  // Negative chroma becomes 0 and the hue is brought into one turn before fill_bytes, so
  // components and bytes describe the same colour.
  if (c.space == ColorSpace::lch || c.space == ColorSpace::oklch) {
    if (c.components[1] < 0) c.components[1] = 0;
    c.components[2] = static_cast<float>(normal_hue(c.components[2]));
  }
  fill_bytes(c);
  out = c;
  return true;
}

bool predefined(const ValueList& items, Rgba& out) {
  if (items.empty() || items[0].kind != ComponentValue::ident) return false;
  const std::u16string name = items[0].lower();
  Rgba c;
  // legacy doubles as the mark for a name not found, since it is in no row of the table;
  // keeps_space then turns the colour down.
  c.space = ColorSpace::legacy;
  for (const auto& p : kPredefined)
    if (name == p.name) c.space = p.space;
  if (!c.keeps_space()) return false;
  // Channels are not clamped: color(srgb 1.2 0 0) keeps 1.2 in its components and just its red
  // byte stops at 255.
  if (!read_channels(items, 1, {{1}, {1}, {1}}, c)) return false;
  fill_bytes(c);
  out = c;
  return true;
}

// color-mix(in <space> [<hue method> hue]?, <color> <percentage>?, <color> <percentage>?)
bool mix(const ValueList& items, Rgba& out, const Rgba& current) {
  // Splits at the commas of this argument list. Those of a nested colour function lie in that
  // function's own children and do not count. An empty part is kept and fails the later checks.
  std::vector<ValueList> parts(1);
  for (const ComponentValue& a : items) {
    if (a.kind == ComponentValue::comma)
      parts.emplace_back();
    else
      parts.back().push_back(a);
  }
  if (parts.size() != 3) return false;
  const ValueList& method = parts[0];
  if (method.size() < 2 || !method[0].is_ident(u"in") || method[1].kind != ComponentValue::ident)
    return false;
  const std::u16string space_name = method[1].lower();
  ColorSpace space = ColorSpace::legacy;
  bool hsl = false, hwb = false;
  if (space_name == u"hsl")
    hsl = true;
  else if (space_name == u"hwb")
    hwb = true;
  else if (space_name == u"lab")
    space = ColorSpace::lab;
  else if (space_name == u"lch")
    space = ColorSpace::lch;
  else if (space_name == u"oklab")
    space = ColorSpace::oklab;
  else if (space_name == u"oklch")
    space = ColorSpace::oklch;
  else
    for (const auto& p : kPredefined)
      if (space_name == p.name) space = p.space;
  // hsl and hwb have no ColorSpace here: the colours are converted to sRGB, turned into hue form
  // by the flags, and the mix is stored as sRGB.
  if (hsl || hwb) space = ColorSpace::srgb;
  if (space == ColorSpace::legacy) return false;
  const bool polar = space == ColorSpace::lch || space == ColorSpace::oklch;
  std::u16string hue_method = u"shorter";
  if (method.size() == 4 && polar && method[3].is_ident(u"hue") && method[2].kind == ComponentValue::ident) {
    hue_method = method[2].lower();
    if (hue_method != u"shorter" && hue_method != u"longer" && hue_method != u"increasing" &&
        hue_method != u"decreasing")
      return false;
  } else if (method.size() != 2) {
    return false;
  }

  Rgba colors[2];
  // -1 marks a percentage not given, which differs from an explicit 0%.
  double percent[2] = {-1, -1};
  for (int k = 0; k < 2; ++k) {
    const ValueList& part = parts[k + 1];
    const ComponentValue* color = nullptr;
    for (const ComponentValue& a : part) {
      // The percentage may stand before or after its colour, so the items are told apart by kind
      // and not by place.
      if (a.kind == ComponentValue::percentage && percent[k] < 0) {
        if (a.value < 0 || a.value > 100) return false;
        percent[k] = a.value;
      } else if (!color) {
        color = &a;
      } else {
        return false;
      }
    }
    if (!color) return false;
    if (is_current_color(*color))
      colors[k] = current;
    else if (!parse_color(*color, colors[k], current))
      return false;
  }
  // Must come before the two single defaults: with both absent, the next line would compute 100 -
  // (-1) = 101.
  if (percent[0] < 0 && percent[1] < 0) percent[0] = percent[1] = 50;
  if (percent[0] < 0) percent[0] = 100 - percent[1];
  if (percent[1] < 0) percent[1] = 100 - percent[0];
  const double sum = percent[0] + percent[1];
  if (sum <= 0) return false;
  // A sum below 100 makes the result more transparent. 30% and 20% give sum 50, p = 0.4 for the
  // second colour and an alpha scale of 0.5. A sum above 100 is just normalised by p.
  const double alpha_scale = sum < 100 ? sum / 100 : 1;
  const double p = percent[1] / sum;

  // Both colours in the space they are mixed in (hsl and hwb as sRGB first).
  ColorTriple c[2];
  double alpha[2];
  for (int k = 0; k < 2; ++k) {
    ColorTriple xyz;
    if (!to_xyz(colors[k].space, channels(colors[k]), xyz) || !from_xyz(space, xyz, c[k])) return false;
    alpha[k] = alpha_of_color(colors[k]);
  }
  if (hsl || hwb)
    for (ColorTriple& channels : c) channels = hsl ? srgb_to_hsl(channels) : srgb_to_hwb(channels);
  const bool by_hue = polar || hsl || hwb;
  // Hue is the third channel in lch and oklch but the first in hsl and hwb.
  const int hue = polar ? 2 : 0;
  if (by_hue) {
    // A colour without chroma has no hue: it takes the other's.
    for (int k = 0; k < 2; ++k) {
      // Conversion leaves a trace of chroma in greys, so the polar spaces compare with a small
      // limit instead of zero. If both colours are grey, the first takes the second's hue and the
      // two end up equal.
      const bool gray = polar ? c[k][1] < (space == ColorSpace::oklch ? 4e-6 : 0.0015)
                        : hsl ? c[k][1] == 0
                              : c[k][1] + c[k][2] >= 1;
      if (gray) c[k][hue] = c[1 - k][hue];
    }
  }
  if (by_hue) {
    double& h0 = c[0][hue];
    double& h1 = c[1][hue];
    const double d = h1 - h0;
    // Adds a turn to one end so that plain interpolation runs the wanted way round. Shorter, 350
    // to 10: d is -340, h1 becomes 370 and the midpoint is 360, that is 0. Longer, 40 to 60: h0
    // becomes 400 and the midpoint is 230.
    if (hue_method == u"shorter") {
      if (d > 180)
        h0 += 360;
      else if (d < -180)
        h1 += 360;
    } else if (hue_method == u"longer") {
      if (d > 0 && d < 180)
        h0 += 360;
      else if (d > -180 && d <= 0)
        h1 += 360;
    } else if (hue_method == u"increasing") {
      if (d < 0) h1 += 360;
    } else if (d > 0) {
      h0 += 360;
    }
  }
  const double a = alpha[0] * (1 - p) + alpha[1] * p;
  ColorTriple mixed;
  for (int i = 0; i < 3; ++i) {
    const bool is_hue = by_hue && i == hue;
    // Channels are weighted by alpha, so a transparent colour adds no tint: opaque red with fully
    // transparent blue, half each in srgb, gives (1 * 0.5 + 0) / 0.5 = 1 for red and 0 for blue,
    // at alpha 0.5. Hue is an angle and is not weighted; zero alpha takes the plain mean to avoid
    // dividing by zero.
    if (is_hue || a == 0)
      mixed[i] = c[0][i] * (1 - p) + c[1][i] * p;
    else
      mixed[i] = (c[0][i] * alpha[0] * (1 - p) + c[1][i] * alpha[1] * p) / a;
  }
  // The turns added above can leave the hue past 360.
  if (by_hue) mixed[hue] = normal_hue(mixed[hue]);
  if (hsl) mixed = hsl_to_srgb(mixed);
  if (hwb) mixed = hwb_to_srgb(mixed);
  Rgba result;
  result.space = space;
  for (int i = 0; i < 3; ++i) result.components[i] = static_cast<float>(mixed[i]);
  // The scale is applied here and not to a earlier, because a is the divisor that undoes the alpha
  // weighting.
  result.components[3] = static_cast<float>(a * alpha_scale);
  fill_bytes(result);
  out = result;
  return true;
}

}  // namespace

// Returns false for anything but a function it knows, and out is then unchanged. current matters
// to color-mix() alone, whose parts may be currentcolor or contain it.
bool parse_space_color(const ComponentValue& value, Rgba& out, const Rgba& current) {
  if (value.kind != ComponentValue::function) return false;
  const std::u16string name = value.lower();
  if (name == u"color") return predefined(value.children, out);
  if (name == u"color-mix") return mix(value.children, out, current);
  return lab_like(name, value.children, out);
}

// Writes the components in the colour's own space, not the bytes, so values outside sRGB survive.
// Expects a colour that keeps its space; a legacy one would be labelled srgb by the fallback of
// predefined_name.
std::u16string serialize_space_color(const Rgba& c) {
  std::u16string out;
  switch (c.space) {
    case ColorSpace::lab:
      out = u"lab(";
      break;
    case ColorSpace::lch:
      out = u"lch(";
      break;
    case ColorSpace::oklab:
      out = u"oklab(";
      break;
    case ColorSpace::oklch:
      out = u"oklch(";
      break;
    default:
      out = u"color(" + std::u16string(predefined_name(c.space)) + u" ";
      break;
  }
  for (int k = 0; k < 3; ++k) {
    if (k) out += u" ";
    out += (c.missing & (1 << k)) ? u"none" : format_float(c.components[k]);
  }
  // The mask is tested first because a missing alpha is stored as 0 and would otherwise be written
  // as a number. An alpha of 1 is left out.
  if (c.missing & (1 << 3))
    out += u" / none";
  else if (c.components[3] < 1)
    out += u" / " + format_float(c.components[3]);
  return out + u")";
}

}  // namespace detail
}  // namespace css
