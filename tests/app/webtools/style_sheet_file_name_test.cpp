// The file names the CSS tab's Save As offers, for a table of addresses.

#include "app/webtools/style_sheet_file_name.h"

#include <gtest/gtest.h>

namespace {

TEST(StyleSheetFileNameTest, ALinkedSheetOffersItsOwnName) {
  struct Case {
    const char* address;
    const char* name;
  };
  // The rows fix the order of the steps. Query and fragment go first, then the last path segment
  // is taken, and only then are escapes decoded: "a%2Fb.css" stays one segment and loses its
  // slash, giving "ab.css". Characters unfit for a file name are dropped and outer spaces trimmed.
  // A result of ".." or ".css" has no usable name and falls back to "style.css".
  const Case cases[] = {
      {"http://127.0.0.1:8457/style.css", "style.css"},
      {"https://example.com/assets/css/site.min.css", "site.min.css"},
      {"http://x/a/style.css?v=3#top", "style.css"},
      {"http://x/a/style.css#top?v=3", "style.css"},
      {"http://x/a/my%20theme.css", "my theme.css"},
      {"http://x/%C3%A9t%C3%A9.css", "\xC3\xA9t\xC3\xA9.css"},
      {"http://x/%E2%82%AC%FF.css", "%E2%82%AC%FF.css"},  // no UTF-8: left as written
      {"http://x/a%2Fb.css", "ab.css"},                   // a decoded "/" never splits the name
      {"http://x/a%3Cb%3E%3A%22%7C%3F%2A.css", "ab.css"},
      {"http://x/tab%09name.css", "tabname.css"},
      {"http://x/%20%20spaced.css%20", "spaced.css"},
      {"http://x\\dir\\back.css", "back.css"},
      {"HTTP://User:Pw@Example.COM:8080/Upper.CSS", "Upper.CSS"},
      {"file:///home/me/site/main.css", "main.css"},
      {"/home/me/site/plain.css", "plain.css"},
      {"main.css", "main.css"},
      // No name of its own: the default.
      {"http://127.0.0.1:8457/css/", "style.css"},
      {"http://127.0.0.1:8457/", "style.css"},
      {"http://127.0.0.1:8457", "style.css"},
      {"http://127.0.0.1:8457?x=/a.css", "style.css"},
      {"http://x/..", "style.css"},
      {"http://x/%2E%2E", "style.css"},
      {"data:text/css,p%7Bcolor:red%7D", "style.css"},
      {"about:blank", "style.css"},
      {"", "style.css"},
      // A name without an extension gets ".css".
      {"http://x/theme", "theme.css"},
      {"http://x/theme.", "theme.css"},
      {"http://x/.css", "style.css"},
      {"http://x/styles.php?id=4", "styles.php"},
  };
  for (const Case& c : cases) {
    // Compared as UTF-8 bytes, so names beyond ASCII do not depend on the locale.
    EXPECT_EQ(StyleSheetFileName(wxString::FromUTF8(c.address)).ToStdString(wxConvUTF8), c.name) << c.address;
  }
}

TEST(StyleSheetFileNameTest, AStyleBlockOffersItsPagesNameAndNumber) {
  struct Case {
    const char* page;
    int index;
    const char* name;
  };
  // The index counts from 0 and the name from 1, so index 2 on index.htm gives "index-style3.css".
  // The page's extension is dropped, and a page without a file name leaves only "style" and the
  // number.
  const Case cases[] = {
      {"http://127.0.0.1:8457/page", 0, "page-style1.css"},
      {"http://x/docs/about.html", 1, "about-style2.css"},
      {"http://x/docs/about.html?lang=de", 0, "about-style1.css"},
      {"file:///home/me/site/index.htm", 2, "index-style3.css"},
      {"http://x/docs/", 0, "style1.css"},
      {"http://x", 4, "style5.css"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StyleBlockFileName(wxString::FromUTF8(c.page), c.index).ToStdString(wxConvUTF8), c.name)
        << c.page;
  }
}

}  // namespace
