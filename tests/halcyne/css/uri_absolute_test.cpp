// Making the addresses of a sheet's text absolute.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "halcyne/css/uri_absolute.h"
#include "tests/halcyne/css/css_test_support.h"
#include "tests/halcyne/css/uri_absolute_reference.h"

namespace {

using namespace qv_css_test;

// Holds make_all_uri_absolute2 to results written out by hand, so it does not depend on the
// reference that the next two tests compare with.
TEST(UriAbsoluteTest, RewritesEveryAddressFormAgainstTheSheetAddress) {
  const std::u16string base = u"http://example.test/css/site.css?v=2";
  struct Case {
    const char16_t* name;
    const char16_t* in;
    const char16_t* out;
  };
  // Unquoted addresses lose the spaces inside the parentheses, quoted ones keep them, as in url(
  // 'x.png' ). A string counts as an address by its place: those in local(), format() and content
  // stay. The file name and query of the base fall away, so img/a.png lands under /css/, and an
  // address starting with two slashes takes just the scheme.
  const Case cases[] = {
      {u"unquoted relative", u"a{background:url(img/a.png)}",
       u"a{background:url(http://example.test/css/img/a.png)}"},
      {u"unquoted with spaces", u"a{b:url(  ../a.png  )}", u"a{b:url(http://example.test/a.png)}"},
      {u"double quoted", u"a{b:url(\"x y.png\")}", u"a{b:url(\"http://example.test/css/x y.png\")}"},
      {u"single quoted", u"a{b:url( 'x.png' )}", u"a{b:url( 'http://example.test/css/x.png' )}"},
      {u"root relative", u"a{b:url(/r.png)}", u"a{b:url(http://example.test/r.png)}"},
      {u"protocol relative", u"a{b:url(//cdn.test/f.png)}", u"a{b:url(http://cdn.test/f.png)}"},
      {u"absolute untouched", u"a{b:url(https://o.test/a.png)}", u"a{b:url(https://o.test/a.png)}"},
      {u"data untouched", u"a{b:url(data:image/png;base64,AAAA)}", u"a{b:url(data:image/png;base64,AAAA)}"},
      {u"fragment untouched", u"a{filter:url(#blur)}", u"a{filter:url(#blur)}"},
      {u"import string", u"@import \"print.css\" print;",
       u"@import \"http://example.test/css/print.css\" print;"},
      {u"import url", u"@import url(a/b.css);", u"@import url(http://example.test/css/a/b.css);"},
      {u"font-face src list",
       u"@font-face{src:url(f.eot?#iefix) format('embedded-opentype'),url('f.woff') "
       u"format('woff'),local(\"F\")}",
       u"@font-face{src:url(http://example.test/css/f.eot?#iefix) format('embedded-opentype'),"
       u"url('http://example.test/css/f.woff') format('woff'),local(\"F\")}"},
      {u"escaped unquoted", u"a{b:url(a\\(1\\).png)}", u"a{b:url(http://example.test/css/a\\(1\\).png)}"},
      {u"quote inside string", u"a{b:url(\"it's.png\")}", u"a{b:url(\"http://example.test/css/it's.png\")}"},
      {u"image-set strings", u"a{b:image-set(\"a.png\" 1x, \"b.png\" 2x)}",
       u"a{b:image-set(\"http://example.test/css/a.png\" 1x, \"http://example.test/css/b.png\" 2x)}"},
      {u"other strings untouched", u"a:after{content:\"x.png\"}", u"a:after{content:\"x.png\"}"},
      {u"comments untouched", u"/* url(x.png) */", u"/* url(x.png) */"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(narrow(c.name));
    tools::module_wstring text = mw(c.in);
    halcyne::make_all_uri_absolute2(text, mw(base));
    EXPECT_EQ(su(text), c.out);
  }
}

// The text with every unit outside printable ASCII spelt as \uXXXX, for a
// failure message.
std::string Visible(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) {
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char code[8];
      // A 16-bit unit needs at most four hex digits, so the six characters and the closing NUL fit
      // in code. A surrogate pair is printed as its two units, and a lone surrogate is visible in
      // the same way.
      std::snprintf(code, sizeof code, "\\u%04X", static_cast<unsigned>(c));
      out += code;
    }
  }
  return out;
}

// The new single pass against the reference, through both entry points.
void ExpectAsReference(const std::u16string& text, const std::u16string& base) {
  const std::u16string expected = reference_absolute(text, base);
  // The in-place entry point is compared by its text alone; the one that writes to out is also
  // held to its result below.
  tools::module_wstring in_place = mw(text);
  halcyne::make_all_uri_absolute2(in_place, mw(base));
  EXPECT_EQ(Visible(su(in_place)), Visible(expected)) << "text: " << Visible(text);
  // Without a change the text stands as it is and out is left alone; a
  // rewrite may give the same text (without a base an address stays).
  std::u16string out = u"left alone";
  const bool changed = halcyne::write_with_absolute_uris(text.data(), text.data() + text.size(), base, out);
  // Checked one way only: true with an equal text is allowed, but false with a differing text
  // would leave the caller with the old addresses.
  if (expected != text) EXPECT_TRUE(changed) << "text: " << Visible(text);
  // On false, out must still hold its marker, so a caller that keeps its own text does not find a
  // half-written copy there.
  EXPECT_EQ(Visible(out), Visible(changed ? expected : u"left alone")) << "text: " << Visible(text);
}

TEST(UriAbsoluteTest, TheSinglePassRewritesExactlyWhatTheTokenListDid) {
  const std::u16string base = u"http://example.test/css/site.css";
  // Built by count, since a NUL inside a literal would end the string when it is converted from a
  // pointer.
  const std::u16string nul(1, u'\0');
  // Where a case breaks an address, a good one often follows, as in a{b:url(a b.png)} beside
  // url(e.png), to show that reading picks up again at the right place. Escaped names count as
  // what they spell: \72 is r, so u\72l( and u\72 l( are both url(, the space only ending the
  // escape. But \31 url( spells the name 1url, and its address stays.
  const std::vector<std::u16string> cases = {
      u"",
      u"a { color: red }",
      // Comments: addresses inside stay, an unterminated one runs to the end.
      u"/* url(a.png) */ b { c: url(b.png) }",
      u"/* @import \"x.css\"; */",
      u"a { b: url(c.png) } /* url(d.png)",
      u"a { b: url(/* no comment */ x.png) }",
      u"@import /* c */ \"a.css\";",
      u"a { src: src( /* c */ 'f.woff') }",
      // Strings: escapes, quotes inside, newlines ending them, end of text.
      u"a { content: \"url(x.png)\" }",
      u"a { content: \"\\\"url(x.png)\" }",
      u"a { b: url(\"q\\\"uote.png\") }",
      u"a { b: url('it\\'s.png') }",
      u"a { b: url(\"\\61 .png\") }",
      u"a { b: url(\"line\\\nbreak.png\") }",
      u"a { b: url(\"bad\nstring.png\") }",
      u"a { b: url(\"open.png",
      u"a { b: url('x.png'",
      u"@import 'print.css",
      u"a { content: '\\'; b: url(c.png) }",
      // url() unquoted, with spaces, escapes and the forms that break it.
      u"a{b:url(a.png)}",
      u"a{b:url(   a.png   )}",
      u"a{b:url(\ta.png\n)}",
      u"a{b:url(a b.png)}",
      u"a{b:url(a\"b.png)} c { d: url(e.png) }",
      u"a{b:url(a(b.png)} c { d: url(e.png) }",
      u"a{b:url(a\\)b.png)}",
      u"a{b:url(a\\\nb.png)} c { d: url(e.png) }",
      u"a{b:url(\x01.png)} c { d: url(e.png) }",
      u"a{b:url(",
      u"a{b:url(c.png",
      u"a{b:url()}",
      u"a{b:url( )}",
      u"a{b:url(#f)} c{d:url(data:x)} e{f:url(HTTP://h/x)}",
      // Upper case, escaped names, names that only end like one.
      u"A { B: URL(a.png); C: Url(\"b.png\") }",
      u"a { b: u\\72l(c.png) }",
      u"a { b: \\75rl(\"c.png\") }",
      u"a { b: u\\72 l(c.png) }",
      u"a { b: xurl(c.png); d: my-url(\"e.png\"); f: url2(g.png) }",
      u"a { b: 5url(c.png); d: #url(e.png); e: @url(f.png) }",
      u"a { b: -url(c.png); d: --url(e.png); f: +url(g.png); h: .url(i.png) }",
      u"a { b: 5e3url(c.png); d: 5e+url(e.png); f: 1.5%url(g.png) }",
      u"a { b: \\31 url(c.png); d: \\(url(e.png) }",
      u"<!--url(a.png)--> <!---url(b.png) -->url(c.png)",
      u"a { b: SRC(\"c.woff\"); d: Src( 'e.woff' ) }",
      // @import forms.
      u"@import \"a.css\"; @import 'b.css' screen; @import url(c.css); @import url(\"d.css\");",
      u"@IMPORT \"a.css\"; @Import\n'b.css';",
      u"@im\\70ort \"a.css\";",
      u"@imports \"a.css\"; @import-x \"b.css\"; @@import \"c.css\";",
      u"@import a.css; @import (x) \"b.css\"; @import;",
      u"@import \"//cdn.test/a.css\"; @import \"https://o/b.css\"; @import \"\";",
      // image-set: strings at its own depth only, nested functions and parens.
      u"a { b: image-set(\"a.png\" 1x, url(b.png) 2x, 'c.png' 3x) }",
      u"a { b: -webkit-image-set(\"a.png\" 1x) }",
      u"a { b: IMAGE-SET(\"a.png\" 1x) }",
      u"a { b: image-set(x(\"no.png\") \"a.png\" 1x, (\"no2.png\") \"b.png\") \"after.png\" }",
      u"a { b: image-set(image-set(\"a.png\") \"b.png\") }",
      u"a { b: image-set(url(\"a.png\") 1x, src(\"b.png\") 2x) }",
      u"a { b: image-set(@import \"a.png\") }",
      u"a { b: image-set(\"a.png\"",
      u"a { b: image-set(\"a.png\")) \"c.png\" }",
      // Nested blocks.
      u"@media print { @supports (x: y) { a { b: url(c.png) } } } @font-face { src: url(f.woff) }",
      u"@font-face{src:url(f.eot?#iefix) format('embedded-opentype'),url('f.woff') format('woff')}",
      // Broken input: NUL, lone surrogates, stray backslashes, unclosed blocks.
      u"a { b: url(c" + nul + u".png) }",
      u"a { b: url(\"c" + nul + u".png\") }",
      u"a { b: url(\xD800.png); c: url('\xDC00.png') }",
      u"a { b: url(\xD83D\xDE00.png) }",
      u"u" + nul + u"l(a.png) url(b.png)",
      u"a { b: \\\n url(c.png) }",
      u"a { b: url(c.png) \\",
      u"a { b: url(c.png) ",
      u"a { b: url(c.png",
      u"} } ) ) url(a.png) ( ( { {",
      u"a { b: url(c\\",
      u"\"unclosed string url(a.png)",
      u"'\\",
      u"\\",
      u"@",
      u"url",
      u"url(\"",
  };
  for (const std::u16string& text : cases) ExpectAsReference(text, base);
  // Other bases: with a query, a file address, none at all.
  for (const std::u16string& other : {std::u16string(u"https://h/a/b/c.css?x#y"),
                                      std::u16string(u"file:///home/u/s.css"), std::u16string()}) {
    // The texts are the same as above and only the base differs, so a failure here alone points to
    // how an address is joined to its base, not to how the text is read.
    for (const std::u16string& text : cases) ExpectAsReference(text, other);
  }
}

TEST(UriAbsoluteTest, TheSinglePassAgreesWithTheReferenceOnMixedPieces) {
  // Pieces that change how the ones after them are read, put together at
  // random (a fixed seed: the same texts every run).
  const std::u16string nul(1, u'\0');
  const std::vector<std::u16string> pieces = {
      u"url(",       u"URL(",
      u"u\\72l(",    u"src(",
      u"image-set(", u"-webkit-image-set(",
      u"@import",    u"@IMPORT",
      u"@im\\70ort", u"\"a.png\"",
      u"'b c.png'",  u"\"x\\\"y.png\"",
      u"\"//o/x\"",  u"\"#f\"",
      u"\"\"",       u"a.png",
      u"../b.png",   u"http://o/c.png",
      u" ",          u"\n",
      u"\r\n",       u"\t",
      u"\f",         u"/*",
      u"*/",         u"/* url(c.png) */",
      u")",          u"(",
      u"\"",         u"'",
      u"\\",         u"\\\n",
      u"\\31 ",      u"\\(",
      u"#",          u"@",
      u"-",          u"--",
      u"-->",        u"<!--",
      u"5",          u"1e3",
      u".5",         u"+",
      u"%",          u"x",
      u"{",          u"}",
      u";",          u":",
      u",",          u"\u00e9",
      nul,           u"\xD800",
      u"\x01",       u"a\\(1\\).png",
      u"f(",         u"e",
      u"E+",         u"!",
  };
  const std::u16string base = u"http://example.test/css/site.css";
  // The standard fixes the numbers mt19937 gives for a seed, but not how uniform_int_distribution
  // turns them into a range. The texts therefore repeat with one standard library and may differ
  // with another, so a failing text from the message is worth adding to the fixed cases above.
  std::mt19937 random(20240611);
  // Both ends of the range can be drawn, so the upper one is the last index, not the size.
  std::uniform_int_distribution<std::size_t> piece(0, pieces.size() - 1);
  std::uniform_int_distribution<int> length(1, 14);
  int rewritten = 0;
  for (int round = 0; round < 30000; ++round) {
    std::u16string text;
    // The length is drawn once, then one number for each piece. All draws share one sequence, so a
    // new piece or another length range changes the texts of the whole run.
    for (int n = length(random); n > 0; --n) text += pieces[piece(random)];
    const std::u16string expected = reference_absolute(text, base);
    // Adds 1 for each text that the reference itself changes; the check after the loop needs more
    // than 1000 of them in the 30000 rounds.
    rewritten += expected != text;
    std::u16string out;
    const bool changed = halcyne::write_with_absolute_uris(text.data(), text.data() + text.size(), base, out);
    // On false the source text is the result, and out is not looked at.
    const std::u16string got = changed ? out : text;
    if (got != expected || (expected != text && !changed)) {
      ADD_FAILURE() << "text: " << Visible(text) << "\n got: " << Visible(got)
                    << "\nwant: " << Visible(expected);
      // Stops at the first difference, since one cause tends to show in many texts.
      // ExpectAsReference would record a failure and go on, so the round compares for itself.
      // After an early stop rewritten may still be low, and the last check can then fail as well
      // without telling anything new.
      break;
    }
  }
  // The pieces do make addresses: the comparison covers rewrites, not only
  // texts left alone.
  EXPECT_GT(rewritten, 1000);
}

// The reference calls resolve_uri too, so the comparisons above cannot show a mistake in it; these
// fixed results can.
TEST(UriAbsoluteTest, ResolvesReferencesWithDotSegments) {
  struct Case {
    const char16_t* base;
    const char16_t* ref;
    const char16_t* out;
  };
  // The last segment of the base is dropped before joining: /a/b/c.css leaves /a/b/, and two ..
  // lead up to the root. A third has nothing left to remove and stays there. A base without a path
  // gets a slash before the name. A query alone is put after the base's path, and a fragment alone
  // keeps the last segment, so /a/b becomes /a/b#f.
  const Case cases[] = {
      {u"http://h/a/b/c.css", u"../../x", u"http://h/x"},
      {u"http://h/a/b/c.css", u"../../../x", u"http://h/x"},
      {u"http://h/a/b/c.css", u"./y/./z/", u"http://h/a/b/y/z/"},
      {u"http://h", u"x.png", u"http://h/x.png"},
      {u"file:///home/u/p/index.html", u"s.css", u"file:///home/u/p/s.css"},
      {u"https://h/a/", u"?q=1", u"https://h/a/?q=1"},
      {u"https://h/a/b", u"#f", u"https://h/a/b#f"},
  };
  for (const Case& c : cases) EXPECT_EQ(halcyne::resolve_uri(c.base, c.ref), c.out) << narrow(c.ref);
}

}  // namespace
