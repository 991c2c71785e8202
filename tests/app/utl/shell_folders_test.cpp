// The shell's file-dialog filter and the project listener's messages.
#include "app/utl/shell_folders.h"

#include <gtest/gtest.h>

#include "app/utl/main_frame_messages.h"
#include "app/utl/private_message.h"
#include "app/utl/qv_directory_listener.h"
#include "app/utl/string_table.h"
#include "tests/support/wx_app.h"

namespace {

// The filter is a run of label and pattern pairs separated by "|", closed by a double bar. The
// words in the labels match string table texts, such as id 604 for "HTML files".
TEST(ShellFoldersTest, FileDialogFilterFromTheStringTable) {
  EXPECT_EQ(
      GetFileDialogFilter(),
      "All files (*.*)|*.*|HTML files (*.html)|*.html|Text files (*.txt)|*.txt|XML files (*.xml)|*.xml||");
  EXPECT_TRUE(GetFileDialogFilter().EndsWith("||"));
}

TEST(ShellFoldersTest, MissingStringGivesAnEmptyLabel) {
  // The removal lasts until this object is destroyed at the end of the test, so later tests find
  // 604 again.
  utl::ScopedStringTableChange change;
  change.Remove(604);
  // Only the words vanish: the space, the bracketed pattern and the pattern itself stay, so the
  // number and order of the pairs do not change.
  EXPECT_EQ(GetFileDialogFilter(),
            "All files (*.*)|*.*| (*.html)|*.html|Text files (*.txt)|*.txt|XML files (*.xml)|*.xml||");
}

TEST(ShellFoldersTest, FileDialogWildcard) {
  struct Case {
    const char* filter;
    const char* wildcard;
  };
  // Two things change on the way: the closing "||" is dropped, and a pattern "*.*" becomes "*",
  // even inside a list, as in "*.png;*.*;*.gif". Labels keep their "(*.*)", and "*.exe" is left as
  // it is. An empty filter and a bare "||" both give an empty wildcard.
  const Case cases[] = {
      {"All files (*.*)|*.*|HTML files (*.html)|*.html|Text files (*.txt)|*.txt|XML files (*.xml)|*.xml||",
       "All files (*.*)|*|HTML files (*.html)|*.html|Text files (*.txt)|*.txt|XML files (*.xml)|*.xml"},
      {"CSS files (*.css)|*.css|All files (*.*)|*.*||", "CSS files (*.css)|*.css|All files (*.*)|*"},
      {"Images|*.png;*.*;*.gif||", "Images|*.png;*;*.gif"},
      {"Executable files (*.exe)|*.exe||", "Executable files (*.exe)|*.exe"},
      {"", ""},
      {"||", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    EXPECT_EQ(utl::FileDialogWildcard(c.filter), c.wildcard);
  }
}

// Only a modification sends WM_QV_DIRECTORYCHANGED; the other six
// notifications send nothing.
TEST(ShellFoldersTest, ProjectListenerSendsOnlyForModifications) {
  ASSERT_TRUE(qv_test::start_wx_app());
  wxEvtHandler frame;
  int messages = 0;
  utl::LParam last_lparam = 0;
  // The counter is checked right after the callback without running the event loop, so the message
  // has to be sent and handled at once, not posted.
  frame.Bind(
      utl::EVT_PRIVATE_MESSAGE,
      [&](utl::PrivateMessageEvent& message) {
        ++messages;
        last_lparam = message.GetLParam();
        EXPECT_EQ(message.GetWParam(), 0u);
      },
      utl::WM_QV_DIRECTORYCHANGED);
  CQVDirectoryListener listener(&frame);
  struct Case {
    const char* name;
    void (utl::DirectoryListener::*callback)(const wxString&);
    int messages;
  };
  const Case cases[] = {
      {"watch failed", &utl::DirectoryListener::OnWatchFailed, 0},
      {"watch started", &utl::DirectoryListener::OnWatchStarted, 0},
      {"watch stopped", &utl::DirectoryListener::OnWatchStopped, 0},
      {"file added", &utl::DirectoryListener::OnFileAdded, 0},
      {"file removed", &utl::DirectoryListener::OnFileRemoved, 0},
      {"file renamed", &utl::DirectoryListener::OnFileRenamed, 0},
      {"file modified", &utl::DirectoryListener::OnFileModified, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The count starts again for this row, so an expected 0 or 1 refers to one callback alone.
    messages = 0;
    const wxString path = "/p/a.css";
    (listener.*c.callback)(path);
    EXPECT_EQ(messages, c.messages);
    if (c.messages == 1) {
      // The parameter carries the address of the caller's own string, not of a copy. It is
      // compared while that string still exists, since path ends with this round of the loop.
      EXPECT_EQ(last_lparam, reinterpret_cast<utl::LParam>(&path));
    }
  }
}

}  // namespace
