// Making the addresses of a sheet's text absolute.

#include <gtest/gtest.h>

#include "halcyne/css/uri_absolute.h"
#include "tests/halcyne/css/css_test_support.h"

namespace {

using namespace qv_css_test;

TEST(UriAbsoluteTest, RewritesEveryAddressFormAgainstTheSheetAddress) {
  const std::u16string base = u"http://example.test/css/site.css?v=2";
  struct Case {
    const char16_t* name;
    const char16_t* in;
    const char16_t* out;
  };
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

TEST(UriAbsoluteTest, ResolvesReferencesWithDotSegments) {
  struct Case {
    const char16_t* base;
    const char16_t* ref;
    const char16_t* out;
  };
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
