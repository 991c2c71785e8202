// The string table: texts by id exactly as written, nothing for an unknown
// id, and changes that tests undo.
#include "app/utl/string_table.h"

#include <gtest/gtest.h>

namespace {

// Texts come back raw: the "%1" placeholders are not filled in, and line breaks and the ellipsis
// character are kept.
TEST(StringTableTest, TextsByIdAsWritten) {
  struct Case {
    unsigned int id;
    const wchar_t* text;
  };
  const Case cases[] = {
      {600, L"All files"},
      {604, L"HTML files"},
      {642, L"Media"},
      {805, L"The project with the name \"%1\" has been already added."},
      {817, L"\"%1\" not found."},
      {32770, L"Create a new tab\nNew Tab (Ctrl+T)"},
      {32773, L"Go to the page\u2026\nGo"},
      {57344, L"Quenvar"},
      {61700, L"Failed to create empty document."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_TRUE(utl::HasString(c.id));
    EXPECT_EQ(utl::LoadString(c.id), wxString(c.text));
  }
}

TEST(StringTableTest, MissingIdGivesAnEmptyText) {
  // LoadString alone cannot tell a missing id from an empty text, so HasString is checked as well.
  for (unsigned int id : {0u, 1u, 599u, 699u, 839u, 99999u}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(utl::HasString(id));
    EXPECT_TRUE(utl::LoadString(id).empty());
  }
}

TEST(StringTableTest, ChangesLastWhileTheirObjectLives) {
  {
    utl::ScopedStringTableChange change;
    change.Remove(604);
    change.Set(600, "Everything");
    change.Set(12345, "new");
    // A second change to the same id replaces the first, yet the undo must still lead back to "All
    // files" and not to the intermediate "Everything".
    change.Set(600, "Everything, twice");
    EXPECT_FALSE(utl::HasString(604));
    EXPECT_EQ(utl::LoadString(600), "Everything, twice");
    {
      // Changes nest: when the inner object ends, 600 returns to the outer object's text, not to
      // the table's original.
      utl::ScopedStringTableChange inner;
      inner.Remove(600);
      EXPECT_TRUE(utl::LoadString(600).empty());
    }
    EXPECT_EQ(utl::LoadString(600), "Everything, twice");
    EXPECT_EQ(utl::LoadString(12345), "new");
  }
  // The undo covers three kinds of change: a removed id returns, a replaced text is restored and
  // the added id 12345 disappears.
  EXPECT_EQ(utl::LoadString(604), "HTML files");
  EXPECT_EQ(utl::LoadString(600), "All files");
  EXPECT_FALSE(utl::HasString(12345));
}

}  // namespace
