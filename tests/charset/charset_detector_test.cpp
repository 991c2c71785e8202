/*
 * Tests charset detection from raw bytes to decoded text: the choice among ICU's candidates by the
 * locale's charset lists, the charset an HTML page declares, and the conversion to UTF-16. Most
 * tests build a locale from two lists, imbue the detector with it, encode UTF-16 text to bytes and
 * compare the name that analyze or analyzeHtml returns. The detector keeps the candidates of its
 * last run, so a test copies them before it calls again. The declaration reader is also tested
 * alone, against literals and against a second reader that walks the whole tree. The conversion
 * tests set the global locale instead of a detector's.
 */
#include "charset/charset_detector.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "charset/facet_impl.h"
#include "charset/html_dom.h"
#include "charset/unicode_converter.h"

namespace {

using tools::module_u16string;

// A locale with the given universal and country charsets and nothing else.
tools::Locale listsLocale(std::vector<module_u16string> universal, std::vector<module_u16string> country) {
  tools::Locale locale{tools::Locale::create_empty()};
  // Both facets are installed even when a list is empty. An empty list just matches nothing, while
  // a missing facet makes analyze throw BadFacet.
  locale.install<tools::CountryCharsets>(new tools::CharsetsContainerFacet<tools::CountryCharsets>(country));
  locale.install<tools::UniversalCharsets>(
      new tools::CharsetsContainerFacet<tools::UniversalCharsets>(universal));
  return locale;
}

// Turns UTF-16 test text into the bytes of the named charset, so that a test can pair any real
// encoding with any declared one. The result is copied into a std::string because the converter
// writes to the module's own string type.
std::string encode(const char* charset, const std::u16string& text) {
  tools::module_std_string out;
  tools::UnicodeConverter(charset).fromUnicode(out, text.data(), static_cast<int>(text.size()));
  return std::string(out.begin(), out.end());
}

// Returns a copy, so the list stays as it was when a later analyze or analyzeHtml call changes the
// detector's own.
std::vector<module_u16string> candidates(const tools::CharsetDetector& detector) {
  const auto& list = detector.getAllDetectedEncodings();
  return std::vector<module_u16string>(list.begin(), list.end());
}

// Gives list.size() for a name that is absent, so callers first assert that the position is below
// the size. The comparison is exact, including case.
std::size_t positionOf(const std::vector<module_u16string>& list, const module_u16string& name) {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i] == name) return i;
  return list.size();
}

// The detector takes lengths as int, with -1 for zero-terminated text, hence the signed cast.
int size(const std::string& bytes) {
  return static_cast<int>(bytes.size());
}

// Czech text with letters such as U+0159 and U+016F, which windows-1250 has and windows-1252
// lacks. They give the detection non-ASCII bytes to work on.
const std::u16string kCzech =
    u"P\u0159\u00EDli\u0161 \u017Elu\u0165ou\u010Dk\u00FD k\u016F\u0148 \u00FAp\u011Bl "
    u"\u010F\u00E1belsk\u00E9 "
    u"\u00F3dy. \u0160\u0165astn\u00FD \u010D\u00ED\u017Eek \u0159ekl, \u017Ee v\u0161echno dob\u0159e "
    u"dopadne "
    u"a \u017Ee se nemus\u00ED b\u00E1t.";

// The given head markup comes before the title, so a meta passed here is the first child of the
// head. Without a body argument the page holds the Czech text.
std::u16string page(const std::u16string& head, const std::u16string& body = kCzech) {
  return u"<html><head>" + head + u"<title>Str\u00E1nka</title></head><body><p>" + body +
         u"</p></body></html>";
}

// Builds the one form of declaration that the reader accepts: a content attribute holding
// "charset=", whose value runs to a semicolon or to the end.
std::u16string contentMeta(const std::u16string& charset) {
  return u"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=" + charset + u"\">";
}

// An ASCII page: ICU lists several candidates, ISO-8859-1 ranked above UTF-8.
const std::string kAscii = "<p>plain text of a page, nothing but ASCII letters here</p>";

// GoogleTest makes a new fixture for each test, so the detector's locale and candidates carry over
// between calls of one test but not between tests.
class CharsetDetectorTest : public testing::Test {
 protected:
  // Replaces the detector's locale and then analyzes the bytes, so one detector can run through
  // many list pairs. The candidates can be read from detector_ afterwards.
  module_u16string analyze(const std::string& bytes, std::vector<module_u16string> universal,
                           std::vector<module_u16string> country, bool filter = true) {
    detector_.imbue(listsLocale(std::move(universal), std::move(country)));
    return detector_.analyze(bytes.data(), size(bytes), filter);
  }

  tools::HtmlCharsetDetector detector_;
};

// The expected names are taken from a first run with empty lists, so the cases need only a few
// facts about ICU's ranking, and those are asserted before use.
TEST_F(CharsetDetectorTest, UserListsWinWheneverIcuListsThem) {
  analyze(kAscii, {}, {});
  const auto icu = candidates(detector_);
  // The cases use the first, second and last candidates as different names, so a very short list
  // would make them meaningless.
  ASSERT_GE(icu.size(), 4u);
  ASSERT_EQ(icu[0], u"ISO-8859-1");
  const std::size_t utf8 = positionOf(icu, u"UTF-8");
  ASSERT_LT(utf8, icu.size());
  // If UTF-8 were ranked first, the first case would pass even without looking at the universal
  // list.
  ASSERT_GT(utf8, 0u);

  // In the list order case KOI8-R is passed over because it is no candidate, then icu.back() wins
  // over icu[1], which ICU ranks higher. In the last case "utf-8" differs from "UTF-8" in case, so
  // nothing matches and icu[0] is returned.
  struct Case {
    const char* name;
    std::vector<module_u16string> universal, country;
    module_u16string expected;
  } cases[] = {
      {"universal UTF-8 beats ICU's best", {u"UTF-8"}, {}, u"UTF-8"},
      {"nothing listed: ICU's best", {u"x-none"}, {u"windows-1250"}, icu[0]},
      {"universal before country", {icu.back()}, {icu[0]}, icu.back()},
      {"country list order, not ICU's", {}, {u"KOI8-R", icu.back(), icu[1]}, icu.back()},
      {"exact names only", {u"utf-8"}, {}, icu[0]},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(analyze(kAscii, c.universal, c.country), c.expected);
    EXPECT_EQ(candidates(detector_), icu) << "the candidates are ICU's own order";
  }
}

// Both lists are filled, yet the name comes back empty: a listed charset is returned only when it
// is also a candidate, and empty text has none.
TEST_F(CharsetDetectorTest, NoCandidatesForEmptyText) {
  EXPECT_EQ(analyze("", {u"UTF-8"}, {u"windows-1250"}), u"");
  EXPECT_TRUE(detector_.getAllDetectedEncodings().empty());
  // These calls go to the detector directly, so the lists set by the first call are still in
  // force. That is why the ASCII text below gives UTF-8 and not ICU's best. A null pointer with
  // length -1 counts as empty text.
  EXPECT_EQ(detector_.analyze(nullptr, -1, false), u"");
  // Zero-terminated length.
  EXPECT_EQ(detector_.analyze(kAscii.c_str(), -1, true), u"UTF-8");
  EXPECT_FALSE(detector_.getAllDetectedEncodings().empty());
}

TEST_F(CharsetDetectorTest, MissingFacetsThrowBadFacet) {
  // This locale lacks both lists, and the two entry points must report that instead of falling
  // back to ICU's best.
  detector_.imbue(tools::Locale(tools::Locale::create_empty()));
  EXPECT_THROW(detector_.analyze(kAscii.data(), size(kAscii), true), tools::BadFacet);
  EXPECT_THROW(detector_.analyzeHtml(kAscii.data(), size(kAscii), 5), tools::BadFacet);
}

// Assignment does not copy the other detector's state. It drops the candidates of the target and
// leaves the target its own locale.
TEST_F(CharsetDetectorTest, AssignmentRebuildsAndKeepsOwnLocale) {
  const tools::Locale mine = listsLocale({u"UTF-8"}, {});
  detector_.imbue(mine);
  detector_.analyze(kAscii.data(), size(kAscii), true);
  // Without candidates here, the check for an empty list after the assignment would prove nothing.
  ASSERT_FALSE(detector_.getAllDetectedEncodings().empty());
  tools::HtmlCharsetDetector other;
  detector_ = other;
  EXPECT_TRUE(detector_.getAllDetectedEncodings().empty());
  // Locales with equal content that were built separately compare unequal, so this shows that the
  // very same locale was kept.
  EXPECT_EQ(detector_.getloc(), mine);
  // ICU ranks ISO-8859-1 first for this text, so UTF-8 can only come from the universal list of
  // the kept locale.
  EXPECT_EQ(detector_.analyze(kAscii.data(), size(kAscii), true), u"UTF-8");
}

// The declared charset counts only when ICU lists it at a position up to
// maxIndex.
TEST_F(CharsetDetectorTest, DeclarationCountsUpToMaxIndex) {
  // The page is encoded in windows-1250 but declares windows-1254, so a result taken from the
  // declaration can be told from one taken from the bytes.
  const std::string bytes = encode("windows-1250", page(contentMeta(u"windows-1254")));
  detector_.imbue(listsLocale({u"UTF-8"}, {}));
  const module_u16string best = detector_.analyze(bytes.data(), size(bytes), true);
  const auto icu = candidates(detector_);
  const int position = static_cast<int>(positionOf(icu, u"windows-1254"));
  ASSERT_LT(position, static_cast<int>(icu.size())) << "ICU lists the declared charset";
  // The position must be above 0 so that position - 1 below is still a valid index.
  ASSERT_GT(position, 0);
  // If the plain choice were windows-1254 too, the calls below could not show which way was taken.
  ASSERT_NE(best, u"windows-1254");

  // The limit is inclusive. With the declared charset at position 3, a maxIndex of 3 accepts it
  // and 2 falls back to the plain choice. A limit beyond the end of the list, such as 100, is
  // allowed.
  EXPECT_EQ(detector_.analyzeHtml(bytes.data(), size(bytes), position), u"windows-1254");
  EXPECT_EQ(detector_.analyzeHtml(bytes.data(), size(bytes), 100), u"windows-1254");
  EXPECT_EQ(detector_.analyzeHtml(bytes.data(), size(bytes), position - 1), best);
  // analyzeHtml leaves the same candidates, in the same order, as analyze with the filter on.
  EXPECT_EQ(candidates(detector_), icu);
}

TEST_F(CharsetDetectorTest, DeclarationCaseIgnoredCandidateSpellingReturned) {
  // The page declares "utf-8", while ICU's candidate is spelled "UTF-8". Declarations are matched
  // without regard to case, unlike the names in the locale's lists, and the candidate's spelling
  // is returned.
  const std::string bytes = encode("UTF-8", page(contentMeta(u"utf-8")));
  // A country list naming another candidate loses to the declaration.
  detector_.imbue(listsLocale({}, {u"windows-1250"}));
  ASSERT_EQ(detector_.analyze(bytes.data(), size(bytes), true), u"windows-1250");
  // Below 6 means at most 5, which is the maxIndex given to analyzeHtml next.
  ASSERT_LT(positionOf(candidates(detector_), u"UTF-8"), 6u);
  EXPECT_EQ(detector_.analyzeHtml(bytes.data(), size(bytes), 5), u"UTF-8");
}

TEST_F(CharsetDetectorTest, UndeclaredOrUnlistedFallsBackToAnalyze) {
  // Listing windows-1252 steers the fallback away from windows-1250, so the two outcomes have
  // different names.
  detector_.imbue(listsLocale({}, {u"windows-1252"}));
  struct Case {
    const char* name;
    std::u16string head;
  } cases[] = {
      {"no declaration", u""},
      {"declared charset ICU does not list", contentMeta(u"KOI8-R")},
      {"meta charset attribute is not read", u"<meta charset=\"windows-1250\">"},
  };
  const std::string plain = encode("windows-1250", page(u""));
  const module_u16string expected = detector_.analyze(plain.data(), size(plain), true);
  // The meta charset case declares windows-1250. If the fallback gave that name as well, the test
  // could not tell whether the attribute had been read.
  ASSERT_NE(expected, u"windows-1250");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = encode("windows-1250", page(c.head));
    // The comparison is with analyze on the same bytes and not with a fixed name, because the
    // extra head markup is part of what ICU sees.
    EXPECT_EQ(detector_.analyzeHtml(bytes.data(), size(bytes), 5),
              detector_.analyze(bytes.data(), size(bytes), true));
  }
  // The same bytes declaring windows-1250 take it.
  const std::string declared = encode("windows-1250", page(contentMeta(u"windows-1250")));
  EXPECT_EQ(detector_.analyzeHtml(declared.data(), size(declared), 5), u"windows-1250");
}

// Unlike analyze, which returns an empty name for empty text, analyzeHtml always names a charset
// here. The first country charset comes before the universal list, the reverse of the order used
// for text with candidates.
TEST_F(CharsetDetectorTest, EmptyPageGivesFirstCountryCharsetOrUtf8) {
  detector_.imbue(listsLocale({u"UTF-8"}, {u"windows-1250", u"ISO-8859-2"}));
  EXPECT_EQ(detector_.analyzeHtml("", 0, 5), u"windows-1250");
  EXPECT_EQ(detector_.analyzeHtml(nullptr, -1, 5), u"windows-1250");
  // With no country charsets left, the result is UTF-8.
  detector_.imbue(listsLocale({u"UTF-8"}, {}));
  EXPECT_EQ(detector_.analyzeHtml("", -1, 5), u"UTF-8");
}

// ICU names charsets that do not open as converters; analyzeHtml decodes
// with ICU's best candidate and so throws for them.
TEST_F(CharsetDetectorTest, AnalyzeHtmlThrowsForNamesThatDoNotOpen) {
  detector_.imbue(listsLocale({u"UTF-8"}, {}));
  const std::string arabic = encode(
      "ibm-420",
      u"\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645 \u0647\u0630\u0627 "
      u"\u0646\u0635 \u0639\u0631\u0628\u064A \u0637\u0648\u064A\u0644 \u0628\u0645\u0627 \u0641\u064A\u0647 "
      u"\u0627\u0644\u0643\u0641\u0627\u064A\u0629 \u0644\u0644\u0643\u0634\u0641 \u0639\u0646 "
      u"\u0627\u0644\u062A\u0631\u0645\u064A\u0632 \u0627\u0644\u0635\u062D\u064A\u062D");
  // Detection alone needs no converter for the detected charset, so this call succeeds where
  // analyzeHtml throws.
  detector_.analyze(arabic.data(), size(arabic), true);
  const auto icu = candidates(detector_);
  ASSERT_FALSE(icu.empty());
  // Only the first six characters are compared, because ICU adds a suffix for the text direction
  // to this name.
  ASSERT_EQ(icu[0].substr(0, 6), u"IBM420");
  EXPECT_THROW(detector_.analyzeHtml(arabic.data(), size(arabic), 5), tools::BadCharset);

  // The length is given because the literal holds zero bytes; without it the string would end
  // after FF FE. The four bytes are the UTF-32LE byte order mark.
  std::string utf32("\xFF\xFE\0\0", 4);
  // Each ASCII character becomes four bytes, low byte first: 'p' gives 70 00 00 00. Twelve
  // characters and the mark make 52 bytes.
  for (char c : std::string("<p>hello</p>")) utf32 += std::string(1, c) + std::string(3, '\0');
  // A try block is used instead of EXPECT_THROW because the message is checked as well as the
  // type.
  try {
    detector_.analyzeHtml(utf32.data(), size(utf32), 5);
    FAIL() << "no exception";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "UTF-32 not implemented");
  }
  // The candidates are filled although the call threw, since detection comes before decoding.
  EXPECT_EQ(candidates(detector_)[0], u"UTF-32LE");
}

// Pages larger than the part decoded first: the declaration is found
// wherever the head ends, and nothing after the head counts.
TEST_F(CharsetDetectorTest, DeclarationOfLargePages) {
  // With windows-1252 listed, a page whose declaration does not count gives windows-1252, and
  // windows-1250 can only come from the declaration.
  detector_.imbue(listsLocale({}, {u"windows-1252"}));
  std::u16string longScript = u"<script>";
  while (longScript.size() < 100000) longScript += u"var s = '\u010D\u0161 <p>';\n" + kCzech;
  // The script closes only after more than 100000 characters that contain <p> as plain text. The
  // meta that follows must still be seen as a direct child of the head.
  longScript += u"</script>";
  // Each paragraph is closed, so when this text stands in an open head, a meta after it is again a
  // direct child of that head.
  std::u16string longBody;
  while (longBody.size() < 100000) longBody += u"<p>" + kCzech + u"</p>\n";
  struct Case {
    const char* name;
    std::u16string html;
    module_u16string expected;
  } cases[] = {
      {"meta after a long script in the head", page(longScript + contentMeta(u"windows-1250")),
       u"windows-1250"},
      {"meta in a second head far below",
       page(u"", longBody) + u"<html><head>" + contentMeta(u"windows-1250"), u"windows-1252"},
      {"head never closed", u"<html><head>" + longBody + contentMeta(u"windows-1250"), u"windows-1250"},
      {"head closed by an unmatched end tag", u"<html><head></x>" + longBody + contentMeta(u"windows-1250"),
       u"windows-1252"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = encode("windows-1250", c.html);
    // windows-1250 uses one byte for a character, so more than 100000 characters give more than
    // 100000 bytes.
    ASSERT_GT(bytes.size(), 100000u);
    ASSERT_EQ(detector_.analyze(bytes.data(), size(bytes), true), u"windows-1252");
    // The declared charset is the first candidate, so maxIndex cannot be what rejects it in the
    // windows-1252 cases.
    ASSERT_EQ(detector_.getAllDetectedEncodings()[0], u"windows-1250");
    EXPECT_EQ(detector_.analyzeHtml(bytes.data(), size(bytes), 5), c.expected);
  }
}

// An empty declared value stands for a page without a usable declaration. The name becomes part of
// the test's name, so it must be unique and made of letters and digits.
struct DeclarationCase {
  const char* name;
  std::u16string html;
  std::u16string declared;
};

// The declaration read from the whole tree of the page, step by step: the
// first html child of the root, its first head child, the first of its meta
// children whose first content attribute holds "charset=".
module_u16string declarationFromTree(const std::u16string& html) {
  tools::U16InputStream in(html.data(), html.size());
  // The chain has no null checks, so a missing html or head must come back as an element without
  // children. The rows Empty, NoHtmlElement and NoHeadElement depend on that.
  const auto head = htmlparser::DOMSAXListener::buildTree(in)->getChildTag(u"html")->getChildTag(u"head");
  for (const auto& child : head->children()) {
    // Text and comments are children too, and the cast below is valid only for tags.
    if (child->getType() != htmlparser::HTMLNode::Tag) continue;
    const auto& tag = static_cast<const htmlparser::HTMLNodeTag&>(*child);
    if (tag.getName() != u"meta") continue;
    // Only the first content attribute is looked at. If it lacks "charset=", the loop goes on to
    // the next meta and not to a second content attribute.
    const auto content = tag.findAttribute(u"content");
    if (content == tag.attributes().end()) continue;
    const auto at = content->second.find(u"charset=");
    if (at == module_u16string::npos) continue;
    // 8 is the length of "charset=". For "x; charset=Big5; y" the marker is at 3, the value starts
    // at 11 and the semicolon is at 15, so 15 - 3 - 8 = 4 characters, "Big5", are taken. Without a
    // semicolon npos is passed on and the rest is taken.
    const auto end = content->second.find(u';', at + 8);
    return content->second.substr(at + 8, end == module_u16string::npos ? end : end - at - 8);
  }
  return module_u16string();
}

class HtmlCharsetLoaderTest : public testing::TestWithParam<DeclarationCase> {};

// loadCharset reads no tree; it must give what the tree gives.
TEST_P(HtmlCharsetLoaderTest, Declared) {
  const auto& html = GetParam().html;
  // The stream reads the parameter's own string, and declarationFromTree opens a second stream on
  // it, so neither reader depends on how far the other got.
  tools::U16InputStream in(html.data(), html.size());
  const module_u16string expected(GetParam().declared.c_str());
  EXPECT_EQ(tools::HtmlCharsetLoader::loadCharset(in), expected);
  EXPECT_EQ(declarationFromTree(html), expected);
}

// Many rows stop right after the meta, since a declaration must be found without any closing tags.
// In EndTagOfOuterElementClosesHead, </html> arrives while title is open and closes title, head
// and html together, so the meta lands outside the head. An end tag that matches nothing, as in
// UnmatchedEndTagClosesHead, closes the current element. In UpToSemicolonUnchanged the spaces
// around Big5 are kept.
const DeclarationCase kDeclarations[] = {
    {"ContentCharset", u"<html><head><meta http-equiv=a content=\"text/html; charset=windows-1250\">",
     u"windows-1250"},
    {"UpToSemicolonUnchanged", u"<html><head><meta content='charset= Big5 ;x'>", u" Big5 "},
    {"FirstQualifyingMetaWins",
     u"<html><head><meta name=a><meta content=\"width=100\"><meta content=\"charset=KOI8-R\">"
     u"<meta content=\"charset=UTF-8\"></head>",
     u"KOI8-R"},
    {"MetaCharsetAttributeNotRead", u"<html><head><meta charset=\"UTF-8\"></head>", u""},
    {"AttributeNamesExact", u"<html><head><meta Content=\"text/html; charset=UTF-8\"></head>", u""},
    {"CharsetMarkerCaseSensitive", u"<html><head><meta content=\"text/html; Charset=UTF-8\"></head>", u""},
    {"UpperCaseElementsNotMatched", u"<HTML><HEAD><META content=\"charset=UTF-8\"></HEAD>", u""},
    {"MetaOutsideHeadNotRead", u"<html><head></head><body><meta content=\"charset=UTF-8\"></body>", u""},
    {"NoHtmlElement", u"<head><meta content=\"charset=UTF-8\"></head>", u""},
    {"NoHeadElement", u"<html><meta content=\"charset=UTF-8\"></html>", u""},
    {"ScriptBodyIsNotMarkup",
     u"<html><head><script>'<meta content=\"charset=KOI8-R\">'</script>"
     u"<meta content=\"charset=UTF-8\"></head>",
     u"UTF-8"},
    {"DoctypeAndComment", u"<!DOCTYPE html><!-- x --><html><head><meta content=\"charset=EUC-JP\">",
     u"EUC-JP"},
    {"Empty", u"", u""},
    {"OnlyFirstContentAttributeCounts",
     u"<html><head><meta content=\"text/html\" content=\"charset=KOI8-R\"><meta name=x "
     u"content=\"charset=Big5\">",
     u"Big5"},
    {"SelfClosedMeta", u"<html><head><meta content=\"charset=Big5\"/></head>", u"Big5"},
    {"MetaNestedDeeperInHeadNotRead", u"<html><head><noscript><meta content=\"charset=Big5\"></noscript>",
     u""},
    {"MetaAfterNestedElementClosed",
     u"<html><head><noscript><p>x</p></noscript><meta content=\"charset=Big5\">", u"Big5"},
    {"EndTagOfOuterElementClosesHead", u"<html><head><title>t</html><meta content=\"charset=Big5\">", u""},
    {"UnmatchedEndTagClosesHead", u"<html><head></nothing><meta content=\"charset=Big5\">", u""},
    {"SecondHtmlIgnored", u"<html></html><html><head><meta content=\"charset=Big5\">", u""},
    {"SecondHeadIgnored", u"<html><head></head><head><meta content=\"charset=Big5\">", u""},
    {"HtmlNotFirstChildStillFirstHtml", u"<x></x><html><head><meta content=\"charset=Big5\">", u"Big5"},
    {"HtmlInsideAnotherElementNotRead", u"<x><html><head><meta content=\"charset=Big5\">", u""},
    {"HeadAfterOtherChildOfHtml", u"<html><x></x><head><meta content=\"charset=Big5\">", u"Big5"},
    {"ElementNamedRoot", u"<root><html><head></root><meta content=\"charset=Big5\">", u""},
    {"EndTagNamedRootClosesAll", u"<html><head></root><meta content=\"charset=Big5\">", u""},
    {"TextAndCommentBetweenAttributesOfNextMeta",
     u"<html><head>t<!-- c --><meta a=b content=\"x; charset=Big5; y\">", u"Big5"},
    {"ProcessingInstructionInHead",
     u"<html><head><?meta content=\"charset=KOI8-R\"?><meta content=\"charset=Big5\">", u"Big5"},
};

INSTANTIATE_TEST_SUITE_P(Html, HtmlCharsetLoaderTest, testing::ValuesIn(kDeclarations),
                         [](const testing::TestParamInfo<DeclarationCase>& info) {
                           // Names the instances after their row, so a failure shows which page
                           // broke instead of an index.
                           return std::string(info.param.name);
                         });

class ConvertToUnicodeTest : public testing::Test {
 protected:
  // convertToUnicode takes no locale and works with the global one, which the test replaces.
  // Saving it here and restoring it in TearDown, which also runs after a failed assertion, keeps
  // the change from reaching other tests.
  void SetUp() override { saved_ = tools::Locale::global; }
  void TearDown() override { tools::Locale::global = saved_; }
  tools::Locale saved_;
};

TEST_F(ConvertToUnicodeTest, DecodesWithTheDetectedCharset) {
  tools::Locale::global = listsLocale({u"UTF-8"}, {u"windows-1250"});
  const std::u16string html = page(contentMeta(u"windows-1250"));
  const std::string bytes = encode("windows-1250", html);
  // The bytes must decode back to the very text they were encoded from, which a wrong charset
  // would not give for the Czech letters.
  EXPECT_EQ(tools::convertToUnicode(bytes.data(), size(bytes), true), tools::module_u16string(html.c_str()));

  // This text has no markup or declaration, so the charset comes from detection and the lists,
  // where UTF-8 is the universal entry.
  const std::string utf8 = encode("UTF-8", kCzech);
  EXPECT_EQ(tools::convertToUnicode(utf8.data(), size(utf8), false), tools::module_u16string(kCzech.c_str()));
  EXPECT_EQ(tools::convertToUnicode(utf8.c_str(), -1, false), tools::module_u16string(kCzech.c_str()));
  EXPECT_EQ(tools::convertToUnicode("", 0, true), u"");
  EXPECT_EQ(tools::convertToUnicode(nullptr, -1, false), u"");
}

}  // namespace
