// Damaged per-user files, each in turn: the damaged file gives its
// fallback, the other two load unchanged, standard error has one line that
// names the file, and the next save keeps the damaged bytes in
// "<name>.damaged" before it replaces the file. Also the per-user file's
// own edges: links, older copies, a vanished file, a FIFO, the cap.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "app/shell/config_store.h"
#include "app/shell/general_settings.h"
#include "app/shell/main_address_bar_history.h"
#include "app/shell/per_user_file.h"
#include "app/shell/project_file.h"
#include "app/shell/project_list.h"
#include "app/shell/settings_file.h"
#include "app/workspaces/context.h"
#include "tests/app/shell/shell_files_test_support.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = boost::filesystem;
using namespace std::string_literals;
using qv_test::read_bytes;
using qv_test::utf16le;
using qv_test::write_bytes;

// Gives the four bytes in little-endian order, so 7 becomes 07 00 00 00. The cast to unsigned
// comes before the shift so that a negative value is cut into its two's complement bytes.
std::string Int32(std::int32_t value) {
  std::string out;
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<char>((static_cast<std::uint32_t>(value) >> (8 * i)) & 0xFF));
  return out;
}

// One history entry is its UTF-16LE text and a line feed unit. The length 2 is spelled out because
// the unit's second byte is zero and would otherwise end the literal after one byte.
std::string HistoryLine(const std::u16string& text) {
  return utf16le(text) + std::string("\x0A\0", 2);
}

// Uses the program's own writer, so these fixtures follow whatever string form project_file
// defines.
std::string ProjectString(const std::u16string& text) {
  std::string out;
  project_file::AppendString(out, text);
  return out;
}

// Sound versions of the three files.
const std::string kGoodConfig = "Version=1\r\nStartup=2\r\nHomePage=http://home.test/\r\n";
// Two 32-bit numbers, the second being the count of lines, then the lines themselves. The header
// is thus eight bytes long, which is why a cut at six falls inside it.
const std::string kGoodHistory =
    Int32(7) + Int32(2) + HistoryLine(u"http://one.test/") + HistoryLine(u"http://two.test/");
// The kind marker, the string "1", the count of pairs, then name and path in turn. The count has
// to match the pairs that follow for the file to load without a complaint.
const std::string kGoodProjects = ProjectString(project_file::kKindMarker) + ProjectString(u"1") + Int32(2) +
                                  ProjectString(u"One") + ProjectString(u"/one") + ProjectString(u"Two") +
                                  ProjectString(u"/two");

// Tells which of the three files a case damages; the other two must then load as good.
enum class Which { kConfig, kHistory, kProjects };

// The return after the switch covers a value outside the enumerators, which the type could still
// hold.
const char* FileName(Which which) {
  switch (which) {
    case Which::kConfig:
      return "config.ini";
    case Which::kHistory:
      return "history.dat";
    case Which::kProjects:
      return "prjmdata.dat";
  }
  return "";
}

// The three files of one folder, loaded as the program loads them.
struct LoadedFiles {
  // Loading happens in the constructor, so standard error has to be captured before one of these
  // is built. The same objects later save, because what they learned about damage while loading
  // decides whether a copy is kept.
  explicit LoadedFiles(const qv_test::temp_dir& dir)
      : settingsFile(
            settings, CQVContext::Instance(), [] { return wxString(); },
            wxString::FromUTF8(dir.file("config.ini"))),
        history(wxString::FromUTF8(dir.file("history.dat"))),
        projects(wxString::FromUTF8(dir.file("prjmdata.dat"))) {
    settingsFile.LoadConfig();
    history.Load();
    projects.Load();
  }
  void SaveAll() {
    CQVContext::Instance().GetTab(0)->mode = 1;
    EXPECT_TRUE(settingsFile.SaveConfig());
    EXPECT_TRUE(history.Save());
    EXPECT_TRUE(projects.Save());
  }
  bool ConfigAsGood() const { return settings.Startup == 2 && settings.HomePage == "http://home.test/"; }
  bool ConfigAsDefaults() const { return settings.Startup == 0 && settings.HomePage == GetWelcomePageUrl(); }
  // Compares order as well as content: the entries must stand as they do in the file.
  bool HistoryAsGood() const {
    return std::vector<wxString>(history.GetEntries().begin(), history.GetEntries().end()) ==
           std::vector<wxString>{"http://one.test/", "http://two.test/"};
  }
  bool ProjectsAsGood() const {
    return projects.projects == std::vector<std::pair<wxString, wxString>>{{"One", "/one"}, {"Two", "/two"}};
  }

  // Declared before settingsFile, which is built with it; members are initialised in the order of
  // their declaration, not in that of the initialiser list.
  GeneralSettings settings;
  SettingsFile settingsFile;
  CQVMainAddressBarHistory history;
  ProjectList projects;
};

class DamagedFilesTest : public ::testing::Test {
 protected:
  // The context is shared by the whole process, so it is dropped before and after each test to
  // keep one test's settings out of the next.
  DamagedFilesTest() { CQVContext::Teardown(); }
  ~DamagedFilesTest() override { CQVContext::Teardown(); }
};

TEST_F(DamagedFilesTest, EachDamagedFileFallsBackAloneAndIsKeptAtTheNextSave) {
  // The fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 random(20240613);
  std::string randomBytes(4096, '\0');
  for (char& c : randomBytes) c = static_cast<char>(random() & 0xFF);
  randomBytes[1000] = '\0';  // random bytes hold zeros; this one surely

  // A string whose length field promises far more than the file holds: 2^62 two-byte units would
  // be 2^63 bytes, beyond a signed 64-bit size, while just 64 bytes follow.
  std::string hugeProjectString = std::string("\xFF\xFE\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 10);
  // Appends the length lowest byte first: seven zero bytes, then 0x40.
  for (int i = 0; i < 8; ++i)
    hugeProjectString.push_back(static_cast<char>(((std::uint64_t{1} << 62) >> (8 * i)) & 0xFF));
  hugeProjectString += std::string(64, 'x');

  // Announces three pairs but holds two. Cases append a broken third, so a reader that keeps whole
  // pairs ends with exactly two.
  const std::string projectHead = ProjectString(project_file::kKindMarker) + ProjectString(u"1") + Int32(3) +
                                  ProjectString(u"One") + ProjectString(u"/one") + ProjectString(u"Two") +
                                  ProjectString(u"/two");

  // The fallback is checked twice, on the first load and again after the save, so it must hold for
  // the rewritten file too.
  struct damage_case {
    const char* name;
    Which which;
    std::string bytes;
    // The damaged file's fallback, as loaded.
    std::function<bool(const LoadedFiles&)> fallback;
  };
  // How much survives depends on the damage. A file over its cap gives nothing, though it begins
  // with sound content, whereas a history count of 9 with two lines keeps those two. The zero byte
  // case needs the s suffix, without which the text would end at that byte.
  const damage_case cases[] = {
      {"config.ini with a zero byte", Which::kConfig, "Version=1\r\nStartup=2\r\nHome\0Page=x\r\n"s,
       [](const LoadedFiles& f) { return f.ConfigAsDefaults(); }},
      {"config.ini of random bytes", Which::kConfig, randomBytes,
       [](const LoadedFiles& f) { return f.ConfigAsDefaults(); }},
      {"config.ini with bytes after a 0x1A", Which::kConfig,
       "Startup=2\r\nSameUri=1\x1A"
       "AutoRefresh=0\r\n",
       [](const LoadedFiles& f) {
         // SameUri stands before the 0x1A and is taken; AutoRefresh=0 stands after it and is
         // ignored, so its default of 1 remains. The literal is split there because the A of
         // AutoRefresh would otherwise be read as another hex digit.
         return f.settings.Startup == 2 && f.settings.SameUri == 1 && f.settings.AutoRefresh == 1;
       }},
      {"config.ini over the cap", Which::kConfig, kGoodConfig + std::string(ConfigStore::kFileCap, 'a'),
       [](const LoadedFiles& f) { return f.ConfigAsDefaults(); }},
      {"history.dat cut inside its header", Which::kHistory, kGoodHistory.substr(0, 6),
       [](const LoadedFiles& f) { return f.history.GetEntries().empty(); }},
      {"history.dat with a count beyond its lines", Which::kHistory,
       Int32(7) + Int32(9) + HistoryLine(u"http://a.test/") + HistoryLine(u"http://b.test/"),
       [](const LoadedFiles& f) { return f.history.GetEntries().size() == 2; }},
      {"history.dat with an odd last byte", Which::kHistory,
       Int32(7) + Int32(2) + HistoryLine(u"http://a.test/") + "h",
       [](const LoadedFiles& f) { return f.history.GetEntries().size() == 1; }},
      {"history.dat over the cap", Which::kHistory,
       kGoodHistory + std::string(CQVMainAddressBarHistory::kFileCap, 'a'),
       [](const LoadedFiles& f) { return f.history.GetEntries().empty(); }},
      {"prjmdata.dat of another kind", Which::kProjects,
       ProjectString(u"another kind") + ProjectString(u"1") + Int32(1) + ProjectString(u"a") +
           ProjectString(u"/a"),
       [](const LoadedFiles& f) { return f.projects.projects.empty(); }},
      {"prjmdata.dat cut in the third pair", Which::kProjects,
       projectHead + ProjectString(u"Three").substr(0, 9),
       [](const LoadedFiles& f) { return f.projects.projects.size() == 2; }},
      {"prjmdata.dat announcing 2^62 units", Which::kProjects, projectHead + hugeProjectString,
       [](const LoadedFiles& f) { return f.projects.projects.size() == 2; }},
      {"prjmdata.dat over the cap", Which::kProjects, kGoodProjects + std::string(ProjectList::kFileCap, 'a'),
       [](const LoadedFiles& f) { return f.projects.projects.empty(); }},
  };

  for (const damage_case& c : cases) {
    SCOPED_TRACE(c.name);
    CQVContext::Teardown();
    // A new folder for each case, so a ".damaged" copy from an earlier one cannot satisfy or upset
    // the checks.
    qv_test::temp_dir dir;
    write_bytes(dir.file("config.ini"), kGoodConfig);
    write_bytes(dir.file("history.dat"), kGoodHistory);
    write_bytes(dir.file("prjmdata.dat"), kGoodProjects);
    const std::string damagedPath = dir.file(FileName(c.which));
    // Overwrites one of the three sound files just written.
    write_bytes(damagedPath, c.bytes);

    testing::internal::CaptureStderr();
    LoadedFiles files(dir);
    const std::string said = testing::internal::GetCapturedStderr();

    EXPECT_TRUE(c.fallback(files));
    // Each of these three lines reads as "unless this is the damaged file, it loaded as good".
    EXPECT_TRUE(c.which == Which::kConfig || files.ConfigAsGood());
    EXPECT_TRUE(c.which == Which::kHistory || files.HistoryAsGood());
    EXPECT_TRUE(c.which == Which::kProjects || files.ProjectsAsGood());
    // One line, naming the file.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find(damagedPath), std::string::npos) << said;

    // Nothing is copied before a save.
    EXPECT_FALSE(fs::exists(damagedPath + ".damaged"));
    // Saves all three files, yet a copy may appear beside the damaged one alone.
    files.SaveAll();
    EXPECT_EQ(read_bytes(damagedPath + ".damaged"), c.bytes);
    for (Which other : {Which::kConfig, Which::kHistory, Which::kProjects}) {
      if (other != c.which) {
        EXPECT_FALSE(fs::exists(dir.file(FileName(other)) + ".damaged"));
      }
    }

    // The saved files load soundly, and a second save keeps the copy as it is.
    testing::internal::CaptureStderr();
    // Without this the second load could find settings left in memory by the first, and would
    // prove nothing about the saved file.
    CQVContext::Teardown();
    LoadedFiles again(dir);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // What was salvaged is what was saved: the history that announced 9 lines and had 2 now loads
    // 2 without a complaint.
    EXPECT_TRUE(c.fallback(again));
    // These objects read sound files, so this save must not put the sound bytes over the kept
    // damaged ones.
    again.SaveAll();
    EXPECT_EQ(read_bytes(damagedPath + ".damaged"), c.bytes);
  }
}

class PerUserFileTest : public ::testing::Test {
 protected:
  // A file that was read as damaged (the line on standard error is
  // swallowed).
  PerUserFile Damaged(const std::string& path) {
    // Nothing is read here: damage is a mark on the object, so the path need not exist. The mark
    // goes with the returned object and takes effect at its next Replace.
    PerUserFile file(wxString::FromUTF8(path), 1024);
    testing::internal::CaptureStderr();
    file.MarkDamaged("is damaged for the test", "nothing");
    testing::internal::GetCapturedStderr();
    return file;
  }

  qv_test::temp_dir dir;
};

TEST_F(PerUserFileTest, ADamagedLinkedFileIsKeptFromTheFileTheLinkNames) {
  fs::create_directories(dir.path() / "real");
  write_bytes(dir.file("real/history.dat"), "old bytes");
  fs::create_symlink(dir.path() / "real" / "history.dat", dir.path() / "history.dat");
  PerUserFile file = Damaged(dir.file("history.dat"));
  ASSERT_TRUE(file.Replace("new bytes"));
  // Renaming a new file onto the link's path would have turned the link into a plain file. The
  // write goes through to the target, while the copy lies beside the link.
  EXPECT_TRUE(fs::is_symlink(dir.path() / "history.dat"));
  EXPECT_EQ(read_bytes(dir.file("real/history.dat")), "new bytes");
  EXPECT_EQ(read_bytes(dir.file("history.dat.damaged")), "old bytes");
}

TEST_F(PerUserFileTest, AnOlderCopyIsReplacedAndAVanishedFileNeedsNone) {
  write_bytes(dir.file("f.dat.damaged"), "older damage");
  write_bytes(dir.file("f.dat"), "newer damage");
  PerUserFile file = Damaged(dir.file("f.dat"));
  ASSERT_TRUE(file.Replace("sound"));
  EXPECT_EQ(read_bytes(dir.file("f.dat.damaged")), "newer damage");
  // A successful save clears the mark, so a later one does not copy the sound file over the kept
  // damage.
  EXPECT_FALSE(file.IsDamaged());

  // This file was never written, so there is nothing to keep and the save goes ahead.
  PerUserFile gone = Damaged(dir.file("g.dat"));
  ASSERT_TRUE(gone.Replace("sound"));
  EXPECT_EQ(read_bytes(dir.file("g.dat")), "sound");
  EXPECT_FALSE(fs::exists(dir.path() / "g.dat.damaged"));
}

TEST_F(PerUserFileTest, ACopyThatCannotBeMadeStopsTheSave) {
  write_bytes(dir.file("f.dat"), "damaged");
  // A folder in the copy's place can be neither removed nor replaced.
  fs::create_directories(dir.path() / "f.dat.damaged" / "inside");
  PerUserFile file = Damaged(dir.file("f.dat"));
  // The copy comes before the replacement, so when it fails the old bytes are still in place and
  // the mark stays. The same object can try again once the obstacle is gone.
  EXPECT_FALSE(file.Replace("sound"));
  EXPECT_EQ(read_bytes(dir.file("f.dat")), "damaged");
  EXPECT_TRUE(file.IsDamaged());
  fs::remove_all(dir.path() / "f.dat.damaged");
  EXPECT_TRUE(file.Replace("sound"));
  EXPECT_EQ(read_bytes(dir.file("f.dat.damaged")), "damaged");
}

TEST_F(PerUserFileTest, ReadTellsMissingFromUnreadable) {
  PerUserFile missing(wxString::FromUTF8(dir.file("none")), 16);
  std::string bytes, problem;
  EXPECT_EQ(missing.Read(bytes, problem), PerUserFile::kMissing);
  PerUserFile noFolder(wxString::FromUTF8(dir.file("none/f")), 16);
  // A missing parent folder counts as a missing file, not as an unreadable one.
  EXPECT_EQ(noFolder.Read(bytes, problem), PerUserFile::kMissing);

  write_bytes(dir.file("exact"), std::string(16, 'a'));
  // The cap is inclusive: 16 bytes under a cap of 16 are read, 17 are refused.
  PerUserFile exact(wxString::FromUTF8(dir.file("exact")), 16);
  EXPECT_EQ(exact.Read(bytes, problem), PerUserFile::kRead);
  EXPECT_EQ(bytes, std::string(16, 'a'));
  write_bytes(dir.file("over"), std::string(17, 'a'));
  PerUserFile over(wxString::FromUTF8(dir.file("over")), 16);
  EXPECT_EQ(over.Read(bytes, problem), PerUserFile::kUnreadable);
  // The string still held 16 bytes from the read before, so this shows that a refused read empties
  // it.
  EXPECT_TRUE(bytes.empty());
  EXPECT_NE(problem.find("larger than 16 bytes"), std::string::npos) << problem;
  // Nothing larger than the cap is written either.
  EXPECT_FALSE(exact.Replace(std::string(17, 'b')));
  EXPECT_EQ(read_bytes(dir.file("exact")), std::string(16, 'a'));

  // A FIFO in the file's place neither blocks nor counts as a file.
  ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
  // Opening a FIFO for reading normally waits for a writer, and there is none here; a plain open
  // would hang the test.
  PerUserFile fifo(wxString::FromUTF8(dir.file("fifo")), 16);
  EXPECT_EQ(fifo.Read(bytes, problem), PerUserFile::kUnreadable);
  fs::create_directories(dir.path() / "folder");
  PerUserFile folder(wxString::FromUTF8(dir.file("folder")), 16);
  EXPECT_EQ(folder.Read(bytes, problem), PerUserFile::kUnreadable);
}

TEST_F(PerUserFileTest, AFileThatCannotBeOpenedIsDamaged) {
  // Permission bits do not stop root, so the open would succeed and the case could not arise.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads any file";
  write_bytes(dir.file("config.ini"), "Startup=2\r\n");
  ::chmod(dir.file("config.ini").c_str(), 0);
  ConfigStore store;
  // One object serves both the load and the save, as it carries the damage mark from one to the
  // other.
  PerUserFile file(wxString::FromUTF8(dir.file("config.ini")), ConfigStore::kFileCap);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(store.Load(file));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot be opened"), std::string::npos);
  EXPECT_TRUE(file.IsDamaged());
  // The file's mode forbids reading, so its bytes cannot be kept by opening and copying it; a
  // rename needs rights on the folder alone. The kept file may still have mode 0, hence the chmod
  // before it is read.
  EXPECT_TRUE(store.Save(file));
  ::chmod(dir.file("config.ini.damaged").c_str(), 0600);
  EXPECT_EQ(read_bytes(dir.file("config.ini.damaged")), "Startup=2\r\n");
}

}  // namespace
