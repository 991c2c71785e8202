// Folders of the program: the module folder, the private temporary folder,
// the per-user folder, file names of paths, and deleting a tree without
// following its links.
#include "app/utl/folders.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>
#include <boost/filesystem.hpp>

#include "app/utl/module_text.h"
#include "app/utl/shell_folders.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = boost::filesystem;

using qv_test::scoped_env;

mode_t mode_of(const std::string& path) {
  struct stat status;
  return ::lstat(path.c_str(), &status) == 0 ? (status.st_mode & 07777) : 0;
}

void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream(path.string(), std::ios::binary) << bytes;
}

TEST(FoldersTest, ModuleFolderIsTheProgramsFolderWithASlash) {
  const wxString folder = utl::GetModuleFolder();
  ASSERT_TRUE(folder.EndsWith("/"));
  EXPECT_EQ(utl::ToUtf8(folder), fs::canonical("/proc/self/exe").parent_path().string() + "/");
}

// The temporary folder is private, one per process, and made again (under a
// new name) when it is gone or is no longer the private folder.
TEST(FoldersTest, TempFolderIsPrivateAndPerProcess) {
  qv_test::temp_dir dir;
  scoped_env tmp("TMPDIR", dir.path().c_str());
  const std::string first = utl::ToUtf8(utl::GetTempFolder());
  // An earlier test of this process may already have made one elsewhere.
  if (first.compare(0, dir.path().string().size(), dir.path().string()) != 0) {
    fs::remove_all(first);
  }
  const std::string folder = utl::ToUtf8(utl::GetTempFolder());
  ASSERT_EQ(folder.compare(0, dir.path().string().size() + 9, dir.path().string() + "/Quenvar-"), 0)
      << folder;
  EXPECT_EQ(folder.back(), '/');
  EXPECT_EQ(mode_of(folder), 0700u);
  EXPECT_EQ(utl::ToUtf8(utl::GetTempFolder()), folder);
  EXPECT_EQ(utl::ToUtf8(GetAppTempFolder()), folder);

  fs::remove_all(folder);
  const std::string again = utl::ToUtf8(utl::GetTempFolder());
  EXPECT_TRUE(fs::is_directory(again));
  EXPECT_EQ(mode_of(again), 0700u);

  // Someone replaced it by a link to a folder of theirs: not used.
  const std::string elsewhere = dir.file("elsewhere");
  fs::create_directory(elsewhere);
  fs::remove_all(again);
  fs::create_directory_symlink(elsewhere, again.substr(0, again.size() - 1));
  const std::string replaced = utl::ToUtf8(utl::GetTempFolder());
  EXPECT_NE(replaced, again);
  EXPECT_EQ(mode_of(replaced), 0700u);
  fs::remove_all(replaced);
}

// Asked for from an exit handler (a main frame torn down after main has
// returned deletes the folder), the folder is still the process's own, not
// one made from what a destroyed record left behind.
TEST(FoldersDeathTest, TempFolderStillAnswersInExitHandlers) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  qv_test::temp_dir dir;
  scoped_env tmp("TMPDIR", dir.path().c_str());
  EXPECT_EXIT(
      {
        static char before[4096];
        std::atexit([] {
          const std::string after = utl::ToUtf8(utl::GetTempFolder());
          std::_Exit(after == before ? 3 : 4);
        });
        std::snprintf(before, sizeof before, "%s", utl::ToUtf8(utl::GetTempFolder()).c_str());
        std::exit(0);
      },
      ::testing::ExitedWithCode(3), "");
}

TEST(FoldersTest, UserDataFolderFollowsXdgConfigHome) {
  qv_test::temp_dir dir;
  {
    scoped_env config("XDG_CONFIG_HOME", dir.file("config/").c_str());
    const wxString folder = utl::GetUserDataFolder();
    EXPECT_EQ(utl::ToUtf8(folder), dir.file("config/Quenvar/"));
    EXPECT_EQ(mode_of(dir.file("config")), 0700u);
    EXPECT_EQ(mode_of(dir.file("config/Quenvar")), 0700u);
    EXPECT_EQ(GetAppDataFolder(), folder);
    // Existing folders are left as they are.
    ::chmod(dir.file("config/Quenvar").c_str(), 0750);
    write_file(dir.path() / "config/Quenvar/config.ini", "kept");
    EXPECT_EQ(utl::GetUserDataFolder(), folder);
    EXPECT_EQ(mode_of(dir.file("config/Quenvar")), 0750u);
    EXPECT_TRUE(fs::exists(dir.path() / "config/Quenvar/config.ini"));
  }
  {
    // A relative XDG_CONFIG_HOME does not count: ~/.config is used.
    scoped_env config("XDG_CONFIG_HOME", "relative/config");
    scoped_env home("HOME", dir.file("home").c_str());
    fs::create_directory(dir.file("home"));
    EXPECT_EQ(utl::ToUtf8(utl::GetUserDataFolder()), dir.file("home/.config/Quenvar/"));
    EXPECT_TRUE(fs::is_directory(dir.file("home/.config/Quenvar")));
  }
}

TEST(FoldersTest, FileNameFromPath) {
  struct Case {
    const char* path;
    bool found;
    const char* name;  // the output; "unchanged" when not found
  };
  const Case cases[] = {
      {"/home/me/dir/page.htm", true, "page.htm"},
      {"/home/me/dir/page.htm/", true, "page.htm"},
      {"  /home/me/page.htm//  ", true, "page.htm"},
      {"/page.htm", true, "page.htm"},
      {"page.htm", false, "unchanged"},
      {"", false, "unchanged"},
      {"///", false, "unchanged"},
      {"  \t ", false, "unchanged"},
      {"/home/me/My Site/a b.htm", true, "a b.htm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    wxString name = "unchanged";
    EXPECT_EQ(utl::GetFileNameFromPath(c.path, name), c.found);
    EXPECT_EQ(name, c.name);
  }
}

TEST(FoldersTest, DeleteFolderRemovesATreeThreeLevelsDeep) {
  qv_test::temp_dir dir;
  const fs::path root = dir.path() / "root";
  fs::create_directories(root / "a" / "b" / "c");
  write_file(root / "top.txt", "1");
  write_file(root / "a" / "one.txt", "2");
  write_file(root / "a" / "b" / "two.txt", "3");
  write_file(root / "a" / "b" / "c" / "three.txt", "4");
  fs::create_directory(root / "empty");
  utl::DeleteFolder(utl::FromUtf8(root.string() + "/"));
  EXPECT_FALSE(fs::exists(root));
  EXPECT_TRUE(fs::exists(dir.path()));
}

// Links inside are removed as links: what they point to stays.
TEST(FoldersTest, DeleteFolderSparesWhatLinksPointTo) {
  qv_test::temp_dir dir;
  const fs::path root = dir.path() / "root";
  const fs::path outside = dir.path() / "outside";
  fs::create_directories(root / "sub");
  fs::create_directories(outside / "deep");
  write_file(outside / "keep.txt", "keep");
  write_file(outside / "deep" / "keep2.txt", "keep");
  fs::create_directory_symlink(outside, root / "link-to-folder");
  fs::create_symlink(outside / "keep.txt", root / "sub" / "link-to-file");
  fs::create_symlink(root, root / "sub" / "loop");
  utl::DeleteFolder(utl::FromUtf8(root.string()));
  EXPECT_FALSE(fs::exists(fs::symlink_status(root)));
  EXPECT_TRUE(fs::exists(outside / "keep.txt"));
  EXPECT_TRUE(fs::exists(outside / "deep" / "keep2.txt"));

  // A folder given as a link: the link goes, its target stays.
  fs::create_directory_symlink(outside, dir.path() / "given-link");
  utl::DeleteFolder(utl::FromUtf8((dir.path() / "given-link").string()));
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir.path() / "given-link")));
  EXPECT_TRUE(fs::exists(outside / "deep" / "keep2.txt"));
}

TEST(FoldersTest, DeleteFolderOfNothingDoesNothing) {
  qv_test::temp_dir dir;
  utl::DeleteFolder("");
  utl::DeleteFolder(utl::FromUtf8(dir.file("missing")));
  EXPECT_TRUE(fs::is_directory(dir.path()));
}

}  // namespace
