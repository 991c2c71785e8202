// Which bytes an editor tab keeps, and in which charset, without a window:
// each case opens a small file, acts as the editor does (reads again, saves,
// saves in another charset, fails) and states what is kept, what the text
// is and what the files hold. After a save the kept bytes are the bytes
// written, so reading again never brings back an older file's text.
#include "app/editor/editor_content.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "charset/charsets_database.h"
#include "charset/unicode_library.h"
#include "tests/support/charset_database.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace {

class EditorContentTest : public ::testing::Test {
 protected:
  // A failed load is fatal here, so the test body does not run without the charsets it converts
  // with.
  void SetUp() override { ASSERT_TRUE(qv_test::load_charset_database()); }
};

// A tab in a test: what it keeps, the text it shows (UTF-8) and its folder.
struct Tab {
  // Holds the bytes and their charset, while the text lives beside it. Load, Reinterpret and Fill
  // write the text from the bytes; Save goes the other way and turns the text into bytes.
  EditorContent content;
  std::string text;
  std::string folder;

  std::string File(const char* name) const { return folder + "/" + name; }
  // The system's error code is dropped, as the cases tell failures apart by the SaveFailure value.
  SaveFailure Save(const char* name, const std::wstring& encoding) {
    std::error_code error;
    return content.Save(File(name), text, encoding, error);
  }
  // Saves in the charset kept at the moment, which is the new one after a successful Reinterpret
  // or Save.
  SaveFailure SavePlain(const char* name) { return Save(name, content.encoding()); }
};

TEST_F(EditorContentTest, WhatATabKeepsAfterEachStep) {
  // Bytes, charset and text are stated separately because they can part: after a failed save the
  // text is the edited one, while the bytes and the charset are still those from before.
  const struct {
    const char* name;
    std::string opened;  // page.html, read first
    std::function<void(Tab&)> act;
    std::string bytes;
    std::wstring encoding;
    std::string text;
    // Files not listed here are not checked.
    std::vector<std::pair<const char*, std::string>> files;  // what files hold at the end
  } cases[] = {
      {"a file read: its bytes, in the charset it declares",
       "<html><head><meta charset=\"windows-1251\"></head><body>\xCF\xF0\xE8</body></html>",
       [](Tab&) {},
       "<html><head><meta charset=\"windows-1251\"></head><body>\xCF\xF0\xE8</body></html>",
       L"windows-1251",
       "<html><head><meta charset=\"windows-1251\"></head><body>\xD0\x9F\xD1\x80\xD0\xB8</body></html>",
       {}},
      {"read again: the same bytes in the new charset",
       "<p>\xC3\xA9</p>",
       [](Tab& tab) { EXPECT_TRUE(tab.content.Reinterpret(L"ISO-8859-1", tab.text)); },
       "<p>\xC3\xA9</p>",
       L"ISO-8859-1",
       "<p>\xC3\x83\xC2\xA9</p>",
       {}},
      {"read again in a charset the converters refuse: nothing changes",
       "<p>\xC3\xA9</p>",
       [](Tab& tab) { EXPECT_FALSE(tab.content.Reinterpret(L"no-such-charset", tab.text)); },
       "<p>\xC3\xA9</p>",
       L"UTF-8",
       "<p>\xC3\xA9</p>",
       {}},
      {"a plain save: the bytes written, in the charset kept",
       "four \xC3\xA9",
       [](Tab& tab) {
         tab.text += " five";
         EXPECT_EQ(tab.SavePlain("page.html"), SaveFailure::None);
       },
       "four \xC3\xA9 five",
       L"UTF-8",
       "four \xC3\xA9 five",
       {{"page.html", "four \xC3\xA9 five"}}},
      {"a save in another charset as another file, read again in it, saved again: the new file's text",
       "four \xC3\xA9",
       [](Tab& tab) {
         tab.text += " five";
         // The two UTF-8 bytes C3 A9 become the single byte E9. Only if that byte is now kept does
         // the next reading in ISO-8859-1 give the same letter and the word added; the old bytes
         // would give two letters and no addition.
         EXPECT_EQ(tab.Save("t4_latin1.txt", L"ISO-8859-1"), SaveFailure::None);
         EXPECT_TRUE(tab.content.Reinterpret(L"ISO-8859-1", tab.text));
         EXPECT_EQ(tab.SavePlain("t4_latin1.txt"), SaveFailure::None);
       },
       "four \xE9 five",
       L"ISO-8859-1",
       "four \xC3\xA9 five",
       {{"page.html", "four \xC3\xA9"}, {"t4_latin1.txt", "four \xE9 five"}}},
      {"a save in a new charset, read again in another one: the bytes written",
       "<p>\xC5\xA1</p>",
       [](Tab& tab) {
         EXPECT_EQ(tab.Save("page.html", L"windows-1250"), SaveFailure::None);
         // The letter C5 A1 was written as 9A in windows-1250. The same byte read in windows-1251
         // is another letter, D1 99 in UTF-8, so the result shows that the written bytes were read
         // and not the opened ones.
         EXPECT_TRUE(tab.content.Reinterpret(L"windows-1251", tab.text));
       },
       "<p>\x9A</p>",
       L"windows-1251",
       "<p>\xD1\x99</p>",
       {{"page.html", "<p>\x9A</p>"}}},
      {"a save the charset cannot take: what was kept stays",
       "<p>\xC3\xA9</p>",
       [](Tab& tab) {
         tab.text = "<p>\xC4\x8D</p>";
         // The letter C4 8D does not exist in ISO-8859-1. The save fails on the conversion, and
         // the file on disk still has its old content.
         EXPECT_EQ(tab.Save("page.html", L"ISO-8859-1"), SaveFailure::Charset);
       },
       "<p>\xC3\xA9</p>",
       L"UTF-8",
       "<p>\xC4\x8D</p>",
       {{"page.html", "<p>\xC3\xA9</p>"}}},
      {"a save that cannot write: what was kept stays",
       "<p>\xC3\xA9</p>",
       [](Tab& tab) {
         tab.text = "<p>new</p>";
         // The folder does not exist, so the text converts but cannot be written. The charset
         // asked for must not be taken over either: UTF-8 stays.
         EXPECT_EQ(tab.Save("missing/page.html", L"windows-1252"), SaveFailure::File);
       },
       "<p>\xC3\xA9</p>",
       L"UTF-8",
       "<p>new</p>",
       {{"page.html", "<p>\xC3\xA9</p>"}}},
      {"a file that cannot be opened: what was kept stays",
       "<p>\xC3\xA9</p>",
       [](Tab& tab) {
         std::error_code error;
         std::string text;
         // Reads into a text of its own, so the tab's text stays out of this call and only the
         // kept bytes and charset are put to the test.
         const ReadFileResult read = tab.content.Load(tab.File("gone.html"), L"UTF-8", text, error);
         EXPECT_FALSE(read.ok);
         EXPECT_FALSE(read.opened);
         EXPECT_EQ(error.value(), ENOENT);
       },
       "<p>\xC3\xA9</p>",
       L"UTF-8",
       "<p>\xC3\xA9</p>",
       {}},
      {"bytes handed over: kept, in their charset",
       "<p>x</p>",
       [](Tab& tab) { tab.content.Fill("caf\xE9", L"windows-1252", L"UTF-8", tab.text); },
       "caf\xE9",
       L"windows-1252",
       "caf\xC3\xA9",
       {}},
      {"bytes handed over without a charset: the fallback",
       "<p>x</p>",
       [](Tab& tab) { tab.content.Fill("caf\xC3\xA9", L"", L"UTF-8", tab.text); },
       "caf\xC3\xA9",
       L"UTF-8",
       "caf\xC3\xA9",
       {}},
      {"bytes handed over in a charset the converters refuse: the fallback",
       "<p>x</p>",
       [](Tab& tab) { tab.content.Fill("caf\xC3\xA9", L"no-such-charset", L"UTF-8", tab.text); },
       "caf\xC3\xA9",
       L"UTF-8",
       "caf\xC3\xA9",
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case, so files saved by one cannot satisfy the checks of another.
    qv_test::temp_dir dir;
    Tab tab;
    tab.folder = dir.path().string();
    qv_test::write_bytes(tab.File("page.html"), c.opened);
    std::error_code error;
    // UTF-8 is the fallback for a file that declares no charset; the first case declares
    // windows-1251 and gets it. A failure here ends the whole test, since the remaining checks
    // need an opened tab.
    ASSERT_TRUE(tab.content.Load(tab.File("page.html"), L"UTF-8", tab.text, error).ok) << error.message();
    c.act(tab);
    EXPECT_EQ(tab.content.bytes(), c.bytes);
    EXPECT_EQ(tab.content.encoding(), c.encoding);
    EXPECT_EQ(tab.text, c.text);
    // Read back as raw bytes, so the charset on disk is checked and not just the text.
    for (const auto& file : c.files)
      EXPECT_EQ(qv_test::read_bytes(tab.File(file.first)), file.second) << file.first;
  }
}

}  // namespace
