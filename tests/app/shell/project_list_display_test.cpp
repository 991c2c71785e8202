// The project manager's list hands its rows to the project list: a real
// report list in a test frame on the private display.

#include <gtest/gtest.h>
#include <wx/listctrl.h>

#include <string>

#include "app/shell/project_list.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wx_display_test.h"

namespace {

// Fills a report-mode list control with three rows, lets the project list take them over, and
// reads the file back through a second object. The first column supplies names and the second
// supplies paths. Taking the rows also writes the file, as no test here calls Save.
class ProjectListDisplayTest : public qv_test::DisplayTest {};

TEST_F(ProjectListDisplayTest, TheRowsOfTheListBecomeTheProjectsAndAreSaved) {
  qv_test::temp_dir dir;
  qv_test::TestFrame* frame = NewFrame();
  auto* rows = new wxListCtrl(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT);
  rows->InsertColumn(0, "Name");
  rows->InsertColumn(1, "Folder");
  // The blank third row still counts as a project, hence the expected size of 3.
  const char* projects[][2] = {{"Site", "/home/me/site"}, {"Blog", "/home/me/blog"}, {"", ""}};
  for (long row = 0; row < 3; ++row) {
    rows->InsertItem(row, wxString::FromUTF8(projects[row][0]));
    rows->SetItem(row, 1, wxString::FromUTF8(projects[row][1]));
  }
  ShowActive(frame);

  ProjectList list(wxString::FromUTF8(dir.file("prjmdata.dat")));
  list.projects = {{"Old", "/old"}};
  list.TakeFromListView(rows);
  ASSERT_EQ(list.projects.size(), 3u);
  EXPECT_EQ(list.GetName(1), "Blog");
  EXPECT_EQ(list.GetPath(1), "/home/me/blog");

  // A separate object can know the rows only from disk, so equality here proves they were saved.
  ProjectList reread(wxString::FromUTF8(dir.file("prjmdata.dat")));
  reread.Load();
  EXPECT_EQ(reread.projects, list.projects);
  EXPECT_EQ(reread.FindPath("Old"), "");
}

}  // namespace
