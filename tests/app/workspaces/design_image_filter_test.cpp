// The design image pane's open filter: every pattern of the decoders once
// (ignoring case) in the first entry, in order of first appearance, then
// the decoders' own entries, in the file dialog's format.
#include <gtest/gtest.h>
#include <wx/image.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/workspaces/design_image_filter.h"
#include "tests/support/wx_app.h"

namespace {

// Keeps order and duplicates as they are, so a pattern collected twice still shows up in the
// comparisons below.
std::vector<std::string> Strings(const std::vector<wxString>& list) {
  std::vector<std::string> out;
  for (const wxString& item : list) out.push_back(item.ToStdString());
  return out;
}

TEST(DesignImageFilterTest, PatternsAreCollectedOnceInOrderOfFirstAppearance) {
  struct Case {
    const char* name;
    const char* importer;
    // The expected list in order and exact spelling: of "*.jpg;*.JPEG" followed by "*.JPG;*.jpeg",
    // the first two stay as written and the later two are dropped as repeats.
    std::vector<std::string> patterns;
  } cases[] = {
      {"one decoder", "PNG (*.png)|*.png|", {"*.png"}},
      {"a pattern named twice in different case is kept once, as first seen",
       "JPEG (*.jpg;*.JPEG)|*.jpg;*.JPEG|Photo (*.JPG;*.jpeg)|*.JPG;*.jpeg|",
       {"*.jpg", "*.JPEG"}},
      {"patterns end at ';', ')', '|' and the end of the text",
       "A (*.a;*.b)|*.c|*.d",
       {"*.a", "*.b", "*.c", "*.d"}},
      {"text without patterns", "Pictures|", {}},
      {"an empty text", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.patterns, Strings(CollectFilterPatterns(c.importer)));
  }
}

TEST(DesignImageFilterTest, TheFilterLeadsWithEveryPatternAndEndsWithoutASeparator) {
  // "*.JPG" repeats "*.jpg" but for case: the decoder's own entry keeps it, the leading entry does
  // not, so five patterns become four there.
  const std::vector<CQVImageDecoderEntry> decoders{
      {"PNG file", {"*.png"}},
      {"JPEG file", {"*.jpg", "*.jpeg", "*.JPG"}},
      {"Bitmap", {"*.bmp"}},
  };
  const wxString importer = FormatImporterFilter(decoders);
  EXPECT_EQ("PNG file (*.png)|*.png|JPEG file (*.jpg;*.jpeg;*.JPG)|*.jpg;*.jpeg;*.JPG|Bitmap (*.bmp)|*.bmp|",
            importer.ToStdString());
  // The importer text ends in '|', which has to go here: the dialog reads pairs of description and
  // pattern, and a last '|' would start a pair with nothing in it.
  EXPECT_EQ(
      "All supported files (*.png;*.jpg;*.jpeg;*.bmp)|*.png;*.jpg;*.jpeg;*.bmp|"
      "PNG file (*.png)|*.png|JPEG file (*.jpg;*.jpeg;*.JPG)|*.jpg;*.jpeg;*.JPG|Bitmap (*.bmp)|*.bmp",
      BuildImageOpenFilter(importer, "All supported files").ToStdString());
}

TEST(DesignImageFilterTest, TheToolkitsDecodersAreAllOffered) {
  ASSERT_TRUE(qv_test::start_wx_app());
  const wxString filter = GetImageImporterFilter();
  const std::vector<std::string> patterns = Strings(CollectFilterPatterns(filter));
  for (const char* wanted : {"*.png", "*.jpg", "*.jpeg", "*.gif", "*.bmp", "*.tif", "*.ico", "*.xpm"}) {
    // The search heeds case, so each pattern must have been collected in lower case; further
    // patterns do no harm.
    EXPECT_NE(patterns.end(), std::find(patterns.begin(), patterns.end(), wanted)) << wanted;
  }
  // Registered once: asking again finds the same decoders.
  EnsureImageHandlers();
  // Comparing the whole text also catches a decoder listed twice or in another place.
  EXPECT_EQ(filter, GetImageImporterFilter());
  EXPECT_TRUE(filter.EndsWith("|"));
}

}  // namespace
