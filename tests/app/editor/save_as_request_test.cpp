// What the editor's Save As dialog shows, without a window: its title, the
// folder it opens in (the file's own, else the fallback) and the name it
// offers (the file's, else the tab's document name).
#include "app/editor/save_as_request.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(SaveAsRequestTest, TitleFolderAndNameFollowTheTab) {
  // The folders that are there.
  const std::set<wxString> folders = {"/site/pages", "/", "/home/me"};
  const auto exists = [&](const wxString& folder) { return folders.count(folder) > 0; };
  const struct {
    const char* name;
    const char* path;
    const char* document;
    const char* folder;
    const char* offered;
  } cases[] = {
      {"a saved file: its folder and its name", "/site/pages/t4_latin1.txt", "t4_latin1.txt", "/site/pages",
       "t4_latin1.txt"},
      {"a file's name is the path's, whatever the caption", "/site/pages/index.html", "Home", "/site/pages",
       "index.html"},
      {"a file at the root: the root", "/page.html", "page.html", "/", "page.html"},
      {"a file whose folder is gone: the fallback folder", "/gone/away/page.html", "page.html", "/home/me",
       "page.html"},
      {"a new document: its name in the fallback folder", "", "Untitled1", "/home/me", "Untitled1"},
      {"a page's source: its tab's name", "", "127.0.0.1_docs_page.html", "/home/me",
       "127.0.0.1_docs_page.html"},
      {"a caption with a folder separator names one file", "", "a/b.html", "/home/me", "a_b.html"},
      {"a name with spaces and quotes stays as it is", "/site/pages/my \"odd\" page.html", "x", "/site/pages",
       "my \"odd\" page.html"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const SaveAsRequest request =
        MakeSaveAsRequest(wxString::FromUTF8(c.path), wxString::FromUTF8(c.document), "/home/me", exists);
    EXPECT_EQ(request.title, "Save As");
    EXPECT_EQ(request.folder, wxString::FromUTF8(c.folder));
    EXPECT_EQ(request.name, wxString::FromUTF8(c.offered));
  }
}

TEST(SaveAsRequestTest, WithoutAnAnswerTheFileSystemSaysWhichFoldersAreThere) {
  EXPECT_EQ(MakeSaveAsRequest("/tmp/page.html", "page.html", "/fallback").folder, "/tmp");
  EXPECT_EQ(MakeSaveAsRequest("/no/such/folder/page.html", "page.html", "/fallback").folder, "/fallback");
}

}  // namespace
