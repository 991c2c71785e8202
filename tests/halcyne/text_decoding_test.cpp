// Which charset a page's bytes are read in, and the decoding itself.

#include <gtest/gtest.h>

#include "halcyne/text_decoding.h"
#include "halcyne_test_support.h"

using halcyne::detail::CharsetChoice;

// Rows set a stronger source against weaker ones. In the first, a UTF-8 mark, a koi8-r transport
// label and a windows-1251 meta compete; the mark wins and bom is its 3 bytes.
TEST(TextDecodingTest, ByteOrderMarkThenTransportThenDeclarationThenDefault) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string transport;
    std::string charset;
    std::size_t bom;
    CharsetChoice::Source source;
  };
  // The three bytes after the tag are not valid UTF-8, so a wrong fall to the default could not
  // pass for a UTF-8 page.
  const std::string meta_1251 = "<meta charset=\"windows-1251\"><p>\xcc\xe8\xf0";
  // The UTF-16 rows give the length 6 explicitly because their text contains zero bytes, at which
  // a plain literal would be cut short. The last two rows differ only in whether the bytes are
  // valid UTF-8, which decides between the two defaults.
  const Case cases[] = {
      {"utf-8 mark beats all", "\xEF\xBB\xBF" + meta_1251, "koi8-r", "UTF-8", 3,
       CharsetChoice::kByteOrderMark},
      {"utf-16le mark", std::string("\xFF\xFE<\0p\0", 6), "", "UTF-16LE", 2, CharsetChoice::kByteOrderMark},
      {"utf-16be mark", std::string("\xFE\xFF\0<\0p", 6), "", "UTF-16BE", 2, CharsetChoice::kByteOrderMark},
      {"transport beats meta", meta_1251, "KOI8-R", "KOI8-R", 0, CharsetChoice::kTransport},
      {"unknown transport ignored", meta_1251, "no-such-charset", "windows-1251", 0,
       CharsetChoice::kDeclaration},
      {"meta charset", meta_1251, "", "windows-1251", 0, CharsetChoice::kDeclaration},
      {"http-equiv", "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-2\">", "",
       "ISO-8859-2", 0, CharsetChoice::kDeclaration},
      {"latin1 label means windows-1252", "<meta charset=iso-8859-1>", "", "windows-1252", 0,
       CharsetChoice::kDeclaration},
      {"utf-16 declared in bytes means utf-8", "<meta charset=utf-16>", "", "UTF-8", 0,
       CharsetChoice::kDeclaration},
      {"meta inside a comment ignored", "<!-- <meta charset=koi8-r> --><p>\xc3\xa9", "", "UTF-8", 0,
       CharsetChoice::kDefault},
      {"meta after 1024 bytes ignored", std::string(1100, ' ') + "<meta charset=koi8-r>", "", "UTF-8", 0,
       CharsetChoice::kDefault},
      {"valid utf-8 default", "<p>\xc3\xa9t\xc3\xa9", "", "UTF-8", 0, CharsetChoice::kDefault},
      {"invalid utf-8 default", "<p>\xe9t\xe9", "", "windows-1252", 0, CharsetChoice::kDefault},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CharsetChoice choice = halcyne::detail::choose_charset(c.bytes.data(), c.bytes.size(), c.transport);
    EXPECT_EQ(choice.charset, c.charset);
    EXPECT_EQ(choice.bom_length, c.bom);
    EXPECT_EQ(choice.source, c.source);
  }
}

// The parameter name matches in either case, blanks around it and quotes are dropped, and the
// value keeps its own spelling. A missing parameter gives an empty string.
TEST(TextDecodingTest, ContentTypeParameter) {
  EXPECT_EQ(halcyne::detail::charset_from_content_type("text/html; charset=UTF-8"), "UTF-8");
  EXPECT_EQ(halcyne::detail::charset_from_content_type("text/html;charset=\"koi8-r\""), "koi8-r");
  EXPECT_EQ(halcyne::detail::charset_from_content_type("text/html; Charset = windows-1251 ; x=y"),
            "windows-1251");
  EXPECT_EQ(halcyne::detail::charset_from_content_type("text/html"), "");
}

TEST(TextDecodingTest, DecodesTheChosenCharset) {
  std::string bytes = halcyne_test::read_fixture("cyrillic_1251.html");
  CharsetChoice choice = halcyne::detail::choose_charset(bytes.data(), bytes.size(), "");
  // Fatal, because decoding in a wrongly chosen charset would make the title check below
  // meaningless.
  ASSERT_EQ(choice.charset, "windows-1251");
  std::u16string text = halcyne::detail::decode_to_utf16(bytes.data(), bytes.size(), choice.charset);
  EXPECT_NE(text.find(u"\u041f\u0440\u0438\u0432\u0435\u0442"), std::u16string::npos);  // the title
  // Six bytes: two for the mark, then two for each letter. The length is passed because the zero
  // bytes would end a C string early.
  std::u16string mark = halcyne::detail::decode_to_utf16("\xFF\xFEh\0i\0", 6, "UTF-16LE");
  EXPECT_EQ(mark, u"hi");  // a leading byte-order mark is dropped
  // Broken UTF-8 becomes replacement characters, never an error.
  EXPECT_EQ(halcyne::detail::decode_to_utf16("a\xffz", 3, "UTF-8"), u"a\uFFFDz");
  // choose_charset() skips an unknown transport label, whereas the decoder throws on a name it
  // doesn't know.
  EXPECT_THROW(halcyne::detail::decode_to_utf16("a", 1, "no-such-charset"), std::exception);
}
