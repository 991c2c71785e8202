// Cutting folder and file names out of paths.
#include "engine/path_text.h"

#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "tools/utf_conversion.h"

namespace {

using qvengine::detail::ends_with;
using qvengine::detail::erase_from;
using qvengine::detail::file_name_of;
using qvengine::detail::find_last_separator;
using qvengine::detail::module_wstring_substr;
using qvengine::detail::without_trailing_separator;
using text = tools::module_wstring;

// The module string and std::u16string are different types; results are brought to the standard
// one before comparing. Using the length keeps any zero character inside.
std::u16string std16(const text& t) {
  return std::u16string(t.data(), t.size());
}

TEST(PathTextTest, FileNameOf) {
  struct case_t {
    const char16_t* path;
    const char16_t* name;
  };
  // One separator at the end is removed first, then the part after the last remaining separator is
  // taken. So /opt/q/plugins/sub/ gives sub, but /a/b// becomes /a/b/ and leaves an empty name.
  const case_t cases[] = {
      {u"C:\\Q\\plugins\\a.dll", u"a.dll"},
      {u"/opt/q/plugins/testengine.so", u"testengine.so"},
      {u"C:\\Q\\plugins\\sub\\", u"sub"},
      {u"/opt/q/plugins/sub/", u"sub"},
      {u"a.dll", u"a.dll"},
      {u"x/", u"x"},
      {u"\\", u""},
      {u"", u""},
      {u"/a/b//", u""},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(tools::windows::utf16_to_utf8(text(c.path)).c_str());
    EXPECT_EQ(std16(file_name_of(text(c.path))), std::u16string(c.name));
  }
}

TEST(PathTextTest, EndsWithIsExactAndAcceptsTheEmptySuffix) {
  EXPECT_TRUE(ends_with(text(u"C:\\Q\\"), u"\\"));
  EXPECT_FALSE(ends_with(text(u"C:\\Q\\"), u"/"));
  EXPECT_TRUE(ends_with(text(u"a.so"), u""));
  EXPECT_TRUE(ends_with(text(u""), u""));
  EXPECT_FALSE(ends_with(text(u"a.SO"), u".so"));
  // A suffix longer than the text must give false; subtracting the lengths without a check would
  // wrap around, since sizes are unsigned.
  EXPECT_FALSE(ends_with(text(u"so"), u".so"));
}

TEST(PathTextTest, WithoutTrailingSeparatorRemovesOneCharacterAtMost) {
  // Only one of two separators goes, which is what gives file_name_of its empty result for a
  // doubled separator at the end.
  EXPECT_EQ(std16(without_trailing_separator(text(u"a\\\\"))), u"a\\");
  EXPECT_EQ(std16(without_trailing_separator(text(u"a//"))), u"a/");
  EXPECT_EQ(std16(without_trailing_separator(text(u"a"))), u"a");
  EXPECT_EQ(std16(without_trailing_separator(text(u""))), u"");
}

TEST(PathTextTest, FindLastSeparatorTakesEitherKind) {
  // The rightmost separator wins whichever kind it is. The result is a signed position counted
  // from 0, with -1 for none, so 0 must not be taken for "not found".
  EXPECT_EQ(find_last_separator(text(u"a/b\\c")), 3);
  EXPECT_EQ(find_last_separator(text(u"a\\b/c")), 3);
  EXPECT_EQ(find_last_separator(text(u"abc")), -1);
  EXPECT_EQ(find_last_separator(text(u"")), -1);
  EXPECT_EQ(find_last_separator(text(u"/")), 0);
}

TEST(PathTextTest, PositionsPastTheEndRaiseOutOfRange) {
  text t(u"abc");
  // A position equal to the length is allowed and erases nothing; only one beyond it throws. After
  // the cut to one character, position 2 is already too far.
  erase_from(t, 3);
  EXPECT_EQ(std16(t), u"abc");
  erase_from(t, 1);
  EXPECT_EQ(std16(t), u"a");
  EXPECT_THROW(erase_from(t, 2), std::out_of_range);

  EXPECT_EQ(std16(module_wstring_substr(text(u"abcdef"), 2, 3)), u"cde");
  // Same bound as for erase_from: starting exactly at the end gives an empty text, one further
  // throws. A length reaching past the end is simply cut short.
  EXPECT_EQ(std16(module_wstring_substr(text(u"abc"), 3, 1)), u"");
  EXPECT_THROW(module_wstring_substr(text(u"abc"), 4, 1), std::out_of_range);
}

}  // namespace
