// The tokenizer against the public tokenizer corpus (installed by
// scripts/install-deps.sh) and against hand-made cases for line numbers and
// lossless ranges.

#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "halcyne/css/css_rule.h"
#include "halcyne/css/css_style_sheet.h"
#include "halcyne/css/css_tokenizer.h"
#include "tests/support/text.h"

namespace {

using qv_test::narrow;

// A small JSON reader, enough for the corpus file.
struct Json {
  // A default-constructed value is null, which load_corpus() also returns when it finds no corpus.
  enum Kind { null, boolean, number, string, array, object } kind = null;
  bool flag = false;
  double value = 0;
  std::u16string text;
  std::vector<Json> items;
  std::vector<std::pair<std::u16string, Json>> members;

  // Returns the first member with that key, or nullptr, which is how compare_token() tells
  // optional fields apart. The pointer is into this object and lasts only while members is
  // unchanged.
  const Json* find(const std::u16string& key) const {
    for (const auto& m : members)
      if (m.first == key) return &m.second;
    return nullptr;
  }
};

// A recursive reader with one cursor: each read() starts at a value and leaves the cursor just
// behind it, so nested calls carry on where the inner one stopped. What follows the outermost
// value is not looked at.
class JsonReader {
 public:
  explicit JsonReader(const std::string& text) : m_text(text) {}

  Json read() {
    skip();
    Json j;
    // at() throws at the end of the text, so a value that is cut off ends in an exception.
    char c = m_text.at(m_pos);
    if (c == '{') {
      j.kind = Json::object;
      ++m_pos;
      skip();
      if (m_text[m_pos] == '}') {
        ++m_pos;
        return j;
      }
      for (;;) {
        skip();
        std::u16string key = read_string();
        skip();
        expect(':');
        // The key is read before this call because read() moves the shared cursor past the value.
        // After a comma the loop expects another key, so a trailing comma throws in read_string().
        j.members.emplace_back(key, read());
        skip();
        if (m_text[m_pos] == ',') {
          ++m_pos;
          continue;
        }
        expect('}');
        return j;
      }
    }
    if (c == '[') {
      j.kind = Json::array;
      ++m_pos;
      skip();
      if (m_text[m_pos] == ']') {
        ++m_pos;
        return j;
      }
      for (;;) {
        j.items.push_back(read());
        skip();
        if (m_text[m_pos] == ',') {
          ++m_pos;
          continue;
        }
        expect(']');
        return j;
      }
    }
    if (c == '"') {
      j.kind = Json::string;
      j.text = read_string();
      return j;
    }
    // No cursor or kind to set besides the four letters: j is already null.
    if (m_text.compare(m_pos, 4, "null") == 0) {
      m_pos += 4;
      return j;
    }
    if (m_text.compare(m_pos, 4, "true") == 0) {
      m_pos += 4;
      j.kind = Json::boolean;
      j.flag = true;
      return j;
    }
    if (m_text.compare(m_pos, 5, "false") == 0) {
      m_pos += 5;
      j.kind = Json::boolean;
      return j;
    }
    j.kind = Json::number;
    std::size_t used = 0;
    // Whatever is left must be a number, or stod throws. The 40 characters bound the copy, which
    // would otherwise take the whole rest of the corpus for each number; used then tells how many
    // of them belonged to it.
    j.value = std::stod(m_text.substr(m_pos, 40), &used);
    m_pos += used;
    return j;
  }

  std::size_t position() const { return m_pos; }

 private:
  void skip() {
    while (m_pos < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[m_pos]))) ++m_pos;
  }
  void expect(char c) {
    if (m_text.at(m_pos) != c) throw std::runtime_error("bad JSON at " + std::to_string(m_pos));
    ++m_pos;
  }
  unsigned hex4() {
    unsigned v = std::stoul(m_text.substr(m_pos, 4), nullptr, 16);
    m_pos += 4;
    return v;
  }
  // Reads from the opening quote to just behind the closing one and returns the text decoded to
  // UTF-16. An unterminated string runs into at() and throws.
  std::u16string read_string() {
    expect('"');
    std::u16string out;
    for (;;) {
      unsigned char c = static_cast<unsigned char>(m_text.at(m_pos++));
      if (c == '"') return out;
      if (c == '\\') {
        char e = m_text.at(m_pos++);
        switch (e) {
          case 'n':
            out += u'\n';
            break;
          case 't':
            out += u'\t';
            break;
          case 'r':
            out += u'\r';
            break;
          case 'f':
            out += u'\f';
            break;
          case 'b':
            out += u'\b';
            break;
          case 'u':
            // Each escape adds one UTF-16 code unit, so a surrogate pair written as two escapes
            // comes out right without being joined here.
            out += static_cast<char16_t>(hex4());
            break;
          // Quote, backslash and slash stand for themselves, and so does any other escaped
          // character.
          default:
            out += static_cast<char16_t>(e);
            break;
        }
        continue;
      }
      // UTF-8 to UTF-16.
      unsigned cp = c;
      // The lead byte tells how many continuation bytes follow, each adding six bits. For the
      // bytes C3 A9, C3 & 31 is 3, and (3 << 6) | 0x29 gives E9. The input is taken to be
      // well-formed UTF-8.
      int extra = 0;
      if (c >= 0xF0) {
        cp = c & 7;
        extra = 3;
      } else if (c >= 0xE0) {
        cp = c & 15;
        extra = 2;
      } else if (c >= 0xC0) {
        cp = c & 31;
        extra = 1;
      }
      for (int k = 0; k < extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(m_text.at(m_pos++)) & 63);
      if (cp >= 0x10000) {
        // Splits a code point beyond 16 bits into two surrogates: 1F600 less 10000 is F600, whose
        // upper bits 3D give D83D and whose lower ten bits 200 give DE00.
        cp -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (cp >> 10));
        out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
      } else {
        out += static_cast<char16_t>(cp);
      }
    }
  }

  // Only a reference, so the string must outlive the reader; load_corpus() keeps it in a local for
  // that reason.
  const std::string& m_text;
  std::size_t m_pos = 0;
};

// Collects the tokens up to the end of the text, without the eof token itself. They hold offsets,
// so token_value() and token_number() need the same text passed in again.
std::vector<css::CssToken> tokenize(const std::u16string& text, std::uint32_t first_line = 0) {
  css::CssTokenizer tokenizer(text.data(), text.data() + text.size(), first_line);
  std::vector<css::CssToken> tokens;
  for (css::CssToken t = tokenizer.next(); t.type != css::CssTokenType::eof; t = tokenizer.next())
    tokens.push_back(t);
  return tokens;
}

// Compares one token with the corpus' reference; returns an empty text when
// they agree, else what differs.
std::string compare_token(const std::u16string& css, const css::CssToken& t, const Json& expected) {
  std::ostringstream diff;
  // Type, indexes and raw text are dereferenced unchecked: every reference token must have them.
  // The structured part and its fields are optional.
  std::string type = narrow(expected.find(u"type")->text);
  if (type != css::token_type_name(t.type))
    diff << "type " << css::token_type_name(t.type) << " != " << type << "; ";
  if (t.start != expected.find(u"startIndex")->value || t.end != expected.find(u"endIndex")->value)
    diff << "range " << t.start << ".." << t.end << "; ";
  std::u16string raw = css.substr(t.start, t.end - t.start);
  if (raw != expected.find(u"raw")->text) diff << "raw '" << narrow(raw) << "'; ";
  const Json* structured = expected.find(u"structured");
  if (structured && structured->kind == Json::object) {
    if (const Json* value = structured->find(u"value")) {
      if (value->kind == Json::string) {
        std::u16string got = css::token_value(css.data(), t);
        if (got != value->text) diff << "value '" << narrow(got) << "' != '" << narrow(value->text) << "'; ";
      } else if (value->kind == Json::number) {
        double got = css::token_number(css.data(), t);
        // The tolerance is relative above 1 and absolute below it: 1e-6 for 1000, 1e-9 for 0.5.
        // The negated comparison makes a NaN count as a difference.
        if (!(std::fabs(got - value->value) <= 1e-9 * std::max(1.0, std::fabs(value->value))))
          diff << "number " << got << " != " << value->value << "; ";
      }
    }
    if (const Json* unit = structured->find(u"unit")) {
      // For a dimension token_value() gives the unit, while its number comes from token_number().
      if (css::token_value(css.data(), t) != unit->text) diff << "unit; ";
    }
    // This field means two things: for a hash whether it is an id, for other tokens whether the
    // number is of type "number".
    if (const Json* kind = structured->find(u"type")) {
      std::string k = narrow(kind->text);
      if (t.type == css::CssTokenType::hash) {
        bool id = (t.flags & css::token_flag_id) != 0;
        if (id != (k == "id")) diff << "hash type; ";
      } else if ((k == "number") != ((t.flags & css::token_flag_number) != 0)) {
        diff << "number type; ";
      }
    }
    // Checks one direction only: a sign in the reference needs the flag, but a flag without a
    // reference sign is not reported.
    if (structured->find(u"signCharacter") && !(t.flags & css::token_flag_signed)) diff << "sign; ";
  }
  return diff.str();
}

Json load_corpus() {
  std::ifstream file(std::string(QV_CSS_CORPUS_DIR) + "/index.cjs", std::ios::binary);
  if (!file) return Json();
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The corpus is an object literal inside a script. The marker is 11 characters long, so the body
  // starts right behind its colon, and the reader stops at the object's closing brace.
  std::size_t open = text.find("testCorpus:");
  if (open == std::string::npos) return Json();
  std::string body = text.substr(open + 11);
  JsonReader reader(body);
  return reader.read();
}

TEST(CssTokenizerTest, PassesThePublicTokenizerCorpus) {
  Json corpus = load_corpus();
  // Without this check a missing corpus would give no cases and hence no failures.
  ASSERT_EQ(corpus.kind, Json::object) << "the tokenizer corpus is missing: run scripts/install-deps.sh";
  ASSERT_FALSE(corpus.members.empty());

  std::size_t passed = 0;
  std::vector<std::string> failures;
  for (const auto& test : corpus.members) {
    const std::u16string& css = test.second.find(u"css")->text;
    const Json& expected = *test.second.find(u"tokens");
    std::vector<css::CssToken> tokens = tokenize(css);
    std::string diff;
    // Counts are compared first, so that the loop below can index both lists alike.
    if (tokens.size() != expected.items.size()) {
      diff = "token count " + std::to_string(tokens.size()) + " != " + std::to_string(expected.items.size());
    } else {
      // Stops at the first token that differs, since later ones often differ only as a
      // consequence.
      for (std::size_t i = 0; i < tokens.size() && diff.empty(); ++i) {
        diff = compare_token(css, tokens[i], expected.items[i]);
        if (!diff.empty()) diff = "token " + std::to_string(i) + ": " + diff;
      }
    }
    if (diff.empty())
      ++passed;
    else
      failures.push_back(narrow(test.first) + ": " + diff);
  }
  double rate = 100.0 * passed / corpus.members.size();
  std::printf("tokenizer corpus: %zu of %zu cases pass (%.1f%%)\n", passed, corpus.members.size(), rate);
  // Failures are reported after the loop, so one bad case neither hides the others nor the pass
  // rate.
  for (const std::string& f : failures) ADD_FAILURE() << f;
}

// Whatever the text, reading it as a sheet or as a style attribute and
// writing it back gives the same text, and switched-off declarations survive
// a second reading.
void expect_lossless(const std::u16string& text) {
  // The ASSERT macros leave only this helper, so the calling test goes on with its next text.
  tools::module_wstring source(text.data(), text.size());
  auto sheet = css::CssStyleSheet::create(css::CssStyleSheetAddress(), source);
  ASSERT_EQ(sheet->content_as_string(true), source) << narrow(text);
  auto style = css::CssInlineStyle::create(source, nullptr);
  ASSERT_EQ(style->content_as_string(true), source) << narrow(text);
  for (auto it = style->get_iterator(); !it.at_end(); ++it) (*it)->set_enabled(false);
  // This text may differ from the source, as the declarations are now off. Read again, it must
  // give the same number of declarations and write itself back unchanged.
  tools::module_wstring kept = style->content_as_string(true);
  auto again = css::CssInlineStyle::create(kept, nullptr);
  ASSERT_EQ(again->size(), style->size()) << narrow(text);
  ASSERT_EQ(again->content_as_string(true), kept) << narrow(text);
}

TEST(CssTokenizerTest, EveryCorpusTextAndNoiseRoundTripsThroughTheModel) {
  // A missing corpus only empties the first loop here; the noise still runs.
  Json corpus = load_corpus();
  for (const auto& test : corpus.members) expect_lossless(test.second.find(u"css")->text);
  // Seeded noise from the characters that steer the parser.
  const std::u16string alphabet = u"{}()[];:@\"'\\/*!-_#.,+%<>= \n\r\tau0l9\u00e9*/";
  // A fixed seed gives the same texts on each run, so a failure can be repeated.
  std::uint32_t seed = 12345;
  for (int n = 0; n < 3000; ++n) {
    std::u16string text;
    // Lengths run from 0 to 39, each 75 times over the 3000 rounds.
    int length = n % 40;
    for (int k = 0; k < length; ++k) {
      seed = seed * 1103515245u + 12345u;
      // Takes the upper bits, because the low bits of such a generator repeat after a short
      // period. The multiplication wraps at 32 bits by design of unsigned arithmetic.
      text += alphabet[(seed >> 16) % alphabet.size()];
    }
    expect_lossless(text);
    // The same noise between two declarations of a rule, where stray braces, quotes and comment
    // openers meet surrounding structure.
    expect_lossless(u"a { b: c; " + text + u" d: e }");
  }
}

TEST(CssTokenizerTest, TokensCoverTheTextWithoutGapsAndCountLines) {
  const std::u16string css = u"a {\r\n  color: red; /* one\ntwo */\r  b: \"x\\\ny\" }\f@x;";
  std::vector<css::CssToken> tokens = tokenize(css, 5);
  std::uint32_t at = 0;
  for (const css::CssToken& t : tokens) {
    // Equality rules out overlaps as well as gaps; the check behind the loop rules out a missing
    // tail.
    EXPECT_EQ(t.start, at);
    at = t.end;
  }
  EXPECT_EQ(at, css.size());
  // Lines: "a" on 5, "color" on 6 (CR LF counts once), "b" on 8 (LF in the
  // comment, lone CR), "@x" on 10 (escaped LF in the string, then FF).
  auto line_of = [&](const std::u16string& word) {
    for (const css::CssToken& t : tokens)
      if (css.compare(t.start, t.end - t.start, word) == 0) return static_cast<int>(t.line);
    // No token can be on line -1, so a word that is not found fails its expectation.
    return -1;
  };
  EXPECT_EQ(line_of(u"a"), 5);
  EXPECT_EQ(line_of(u"color"), 6);
  EXPECT_EQ(line_of(u"b"), 8);
  EXPECT_EQ(line_of(u"@x"), 10);
}

TEST(CssTokenizerTest, DecodesValuesOfEscapedAndSpecialTokens) {
  struct Case {
    const char16_t* css;
    css::CssTokenType type;
    const char16_t* value;
  };
  // In the first case \31 is the digit 1, the space ends the escape and is dropped, and 23 follows
  // as it stands: 123. In the second \72 is r, so the name still reads as url, and the space
  // inside a b makes it a bad one.
  const Case cases[] = {
      {u"\\31 23", css::CssTokenType::ident, u"123"},      {u"u\\72l(a b)", css::CssTokenType::bad_url, u""},
      {u"url(  a\\)b  )", css::CssTokenType::url, u"a)b"}, {u"'a\\\nb'", css::CssTokenType::string, u"ab"},
      {u"#\\30 x", css::CssTokenType::hash, u"0x"},        {u"12\\70 x", css::CssTokenType::dimension, u"px"},
      {u"\\0", css::CssTokenType::ident, u"\uFFFD"},
  };
  for (const Case& c : cases) {
    std::u16string css = c.css;
    SCOPED_TRACE(narrow(css));
    std::vector<css::CssToken> tokens = tokenize(css);
    ASSERT_FALSE(tokens.empty());
    EXPECT_EQ(tokens[0].type, c.type);
    // The value listed for a bad url is only a filler and is not compared.
    if (c.type != css::CssTokenType::bad_url) {
      EXPECT_EQ(css::token_value(css.data(), tokens[0]), c.value);
    }
  }
}

}  // namespace
