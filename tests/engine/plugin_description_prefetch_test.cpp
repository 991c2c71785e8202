// Plugin descriptions read ahead by the describer (plugdesc): the records it
// writes, what the program takes from it, and what is left to the program.
#include "engine/plugin_description_prefetch.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <boost/filesystem.hpp>

#include "engine/basic_ipc_plugin.h"
#include "tests/support/eventually.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text.h"
#include "tools/utf_conversion.h"

namespace {

using qv_test::narrow;

tools::module_wstring wide(const std::string& text) {
  return tools::windows::utf8_to_utf16(text);
}

bool is_loaded(const std::string& path) {
  // RTLD_NOLOAD yields a handle only if the library is already in the process, so asking does not
  // load it. A handle obtained this way adds a reference, which must be closed again or the check
  // itself would keep the library in memory.
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) return false;
  ::dlclose(handle);
  return true;
}

// This process's children that run the describer, ended or not.
int describer_children() {
  // Walks /proc and reads the start of each stat file: process id, name in parentheses, state,
  // parent id. Entries that are no process fail to parse and are passed over. A child that has
  // ended but has not been waited for still has its entry, which is why it is counted.
  int count = 0;
  for (boost::filesystem::directory_iterator it("/proc"), end; it != end; ++it) {
    std::ifstream stat((it->path() / "stat").string());
    std::string pid, comm, state;
    long parent = 0;
    if (stat >> pid >> comm >> state >> parent && parent == ::getpid() && comm == "(plugdesc)") ++count;
  }
  return count;
}

// Compares a description taken from the describer with one the program made by loading the library
// itself. The two types differ, so the comparison goes field by field.
void expect_same(const plugin_api::plugin_ipc_info& taken, const qvengine::plugin_info& own) {
  EXPECT_EQ(narrow(taken.name), narrow(own.name));
  EXPECT_EQ(narrow(taken.description), narrow(own.description));
  EXPECT_EQ(taken.process_per_browser, own.process_per_browser);
  EXPECT_EQ(taken.folder_mode, own.folder_mode);
  // Guards the indexing below. As this is a helper function, a failure here ends only the helper,
  // not the test that called it.
  ASSERT_EQ(taken.browsers.size(), own.browsers.size());
  for (std::size_t i = 0; i < own.browsers.size(); ++i) {
    // Built from pointer and length, so that bytes after a zero are compared as well.
    EXPECT_EQ(
        std::string(taken.browsers[i].init_parameters.c_str(), taken.browsers[i].init_parameters.size()),
        std::string(own.browsers[i].init_parameters.c_str(), own.browsers[i].init_parameters.size()));
    EXPECT_EQ(narrow(taken.browsers[i].host_suffix), narrow(own.browsers[i].host_suffix));
  }
}

// An installation folder: plugins/ with links to test plugins, and the
// describer (the real one, or a stand-in script).
struct install_folder {
  explicit install_folder(std::initializer_list<const char*> plugins) {
    ::mkdir(dir.file("plugins").c_str(), 0755);
    for (const char* name : plugins) {
      const std::string link = plugin(name);
      // EXPECT and not ASSERT, because the fatal form returns a value expression, which a
      // constructor does not allow.
      EXPECT_EQ(::symlink((std::string(QV_TEST_PLUGINS_DIR) + "/" + name + ".so").c_str(), link.c_str()), 0);
    }
  }
  void real_describer() const { EXPECT_EQ(::symlink(QV_PLUGDESC, dir.file("plugdesc").c_str()), 0); }
  // Can be called again to replace the script. It must not follow real_describer in the same
  // folder: opening the file for writing goes through the link and would overwrite the program it
  // points to.
  void script_describer(const std::string& body) const {
    const std::string path = dir.file("plugdesc");
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    ::chmod(path.c_str(), 0755);
  }
  // The path has to be spelled the same way for the link and for the later request, so both use
  // this method.
  std::string plugin(const char* name) const { return dir.file("plugins/" + std::string(name) + ".so"); }
  tools::module_wstring folder() const { return wide(dir.path().string()); }
  qv_test::temp_dir dir;
};

TEST(PluginDescriptionRecordTest, ARecordReadsBackAsWrittenAndATruncatedOneNotAtAll) {
  plugin_api::plugin_ipc_info info;
  info.name = u"Engine \u00e9 with a name longer than any short-string buffer";
  info.description = u"";
  info.process_per_browser = true;
  info.folder_mode = 1;
  info.browsers.emplace_back();
  // The length of 15 covers 14 bytes, one of them a zero in the middle, plus the zero that ends
  // the literal. The text survives only if the record stores its length, and the bytes that are
  // not valid UTF-8 show that it is not converted.
  info.browsers.back().init_parameters = tools::module_string("bytes=\xc3\xa9\xff\0tail", 15);
  info.browsers.emplace_back();
  info.browsers.back().host_suffix = u"alt";
  std::string bytes;
  qvengine::detail::write_description_record(bytes, u"/p/one.so", info);
  // A record with nothing set, written straight after the first, checks both the preset values and
  // that the reader finds where one record ends and the next begins.
  qvengine::detail::write_description_record(bytes, u"/p/two.so", plugin_api::plugin_ipc_info());

  // Offset into the bytes, moved forward by each successful reading, so repeated calls walk
  // through the records.
  std::size_t at = 0;
  tools::module_wstring path;
  plugin_api::plugin_ipc_info read;
  ASSERT_TRUE(qvengine::detail::read_description_record(bytes, at, path, read));
  EXPECT_EQ(narrow(path), "/p/one.so");
  EXPECT_TRUE(read.name == info.name);
  EXPECT_TRUE(read.description.empty());
  EXPECT_TRUE(read.process_per_browser);
  EXPECT_EQ(read.folder_mode, 1);
  ASSERT_EQ(read.browsers.size(), 2u);
  EXPECT_EQ(std::string(read.browsers[0].init_parameters.c_str(), read.browsers[0].init_parameters.size()),
            std::string("bytes=\xc3\xa9\xff\0tail", 15));
  EXPECT_EQ(narrow(read.browsers[1].host_suffix), "alt");
  const std::size_t first_end = at;
  ASSERT_TRUE(qvengine::detail::read_description_record(bytes, at, path, read));
  EXPECT_EQ(narrow(path), "/p/two.so");
  EXPECT_EQ(narrow(read.name), "UNINITIALIZED");
  EXPECT_EQ(read.folder_mode, 2);
  EXPECT_TRUE(read.browsers.empty());
  // Both records together account for every byte; nothing is left over.
  EXPECT_EQ(at, bytes.size());

  // Every cut inside the first record reads nothing and moves nothing.
  for (std::size_t cut = 0; cut < first_end; ++cut) {
    std::size_t offset = 0;
    // The cuts run from no bytes at all to all but the last byte of the first record. The
    // unchanged offset lets a caller try again from the same place once more bytes have arrived.
    EXPECT_FALSE(qvengine::detail::read_description_record(bytes.substr(0, cut), offset, path, read)) << cut;
    EXPECT_EQ(offset, 0u) << cut;
  }
}

TEST(PluginDescriptionPrefetchTest, TheDescriberDescribesWhatLoadsAndLeavesTheRestToTheProgram) {
  // The first two plugins describe themselves; the other three fail in different ways: no export,
  // an export that throws, and a library that cannot be loaded.
  install_folder install({"two_browsers", "host_suffix", "no_export", "throwing", "unloadable"});
  install.real_describer();
  ASSERT_TRUE(qvengine::prefetch_plugin_descriptions(install.folder()));

  for (const char* name : {"two_browsers", "host_suffix"}) {
    SCOPED_TRACE(name);
    const std::string path = install.plugin(name);
    // Must come before the plugin object further down, which loads the library into this process
    // and would make the is_loaded check fail.
    const auto taken = qvengine::detail::take_prefetched_description(wide(path));
    ASSERT_NE(taken, nullptr);
    // Described by the describer: this process has not loaded the library.
    EXPECT_FALSE(is_loaded(path));
    // The program's own description, made by really loading the library, is the reference for the
    // one that was taken.
    qvengine::BasicIpcPlugin own(wide(path));
    expect_same(*taken, own.info());
    // Taken once.
    EXPECT_EQ(qvengine::detail::take_prefetched_description(wide(path)), nullptr);
  }
  // Not described there: the program describes these itself, as before.
  for (const char* name : {"no_export", "throwing", "unloadable"}) {
    // A null result is the signal for the caller to describe the library itself; a failure in the
    // describer is not reported in any other way.
    EXPECT_EQ(qvengine::detail::take_prefetched_description(wide(install.plugin(name))), nullptr) << name;
  }
  EXPECT_EQ(qvengine::detail::take_prefetched_description(u"/elsewhere/two_browsers.so"), nullptr);
}

TEST(PluginDescriptionPrefetchTest, APluginMadeFromATakenDescriptionEqualsOneThatLoadedItsLibrary) {
  install_folder install({"two_browsers"});
  install.real_describer();
  ASSERT_TRUE(qvengine::prefetch_plugin_descriptions(install.folder()));
  const std::string path = install.plugin("two_browsers");
  const auto taken = qvengine::detail::take_prefetched_description(wide(path));
  ASSERT_NE(taken, nullptr);
  // This constructor gets the finished record, the one below only the path. Everything the engine
  // keeps must come out equal.
  const qvengine::BasicIpcPlugin described(wide(path), *taken);
  const qvengine::BasicIpcPlugin own(wide(path));
  // The plugin counts as loaded although its data came from the record, and stays disabled just
  // like one described in this process.
  EXPECT_EQ(described.info().loaded, 1);
  EXPECT_FALSE(described.info().enabled);
  EXPECT_EQ(narrow(described.file_info().path), path);
  EXPECT_EQ(narrow(described.file_info().file_name), "two_browsers.so");
  // expect_same takes the record type on its left side, so the kept fields are copied back into
  // one.
  plugin_api::plugin_ipc_info as_record;
  as_record.name = described.info().name;
  as_record.description = described.info().description;
  as_record.process_per_browser = described.info().process_per_browser;
  as_record.folder_mode = described.info().folder_mode;
  as_record.browsers = described.info().browsers;
  expect_same(as_record, own.info());
}

TEST(PluginDescriptionPrefetchTest, EveryDescriberIsReapedOnceItsDescriptionIsTaken) {
  install_folder install({"two_browsers", "host_suffix"});
  install.real_describer();
  ASSERT_TRUE(qvengine::prefetch_plugin_descriptions(install.folder()));
  for (const char* name : {"two_browsers", "host_suffix"})
    ASSERT_NE(qvengine::detail::take_prefetched_description(wide(install.plugin(name))), nullptr) << name;
  // Polled, because a describer may still be ending when its description has already been
  // received. Children that have ended but were not waited for are counted too, so zero means that
  // all of them were collected.
  EXPECT_TRUE(qv_test::eventually([] { return describer_children() == 0; }, std::chrono::seconds(10)));
}

TEST(PluginDescriptionPrefetchTest, NothingIsReadAheadWithoutADescriberOrPlugins) {
  {
    install_folder install({"two_browsers"});  // no describer
    // False means that there is nothing to wait for, and a later request for the plugin must
    // return null instead of blocking.
    EXPECT_FALSE(qvengine::prefetch_plugin_descriptions(install.folder()));
    EXPECT_EQ(qvengine::detail::take_prefetched_description(wide(install.plugin("two_browsers"))), nullptr);
  }
  {
    install_folder install({});
    install.real_describer();
    // The describer exists here, so it is the empty plugins folder alone that makes the result
    // false.
    EXPECT_FALSE(qvengine::prefetch_plugin_descriptions(install.folder()));
  }
  {
    qv_test::temp_dir empty;  // no plugins folder at all
    EXPECT_FALSE(qvengine::prefetch_plugin_descriptions(wide(empty.path().string())));
  }
}

// Every library has a describer of its own: a description comes while
// another library's describer still works, and only the one that hangs is
// given up at the bound.
TEST(PluginDescriptionPrefetchTest, ADescriptionIsTakenWhileAnotherLibraryIsStillBeingDescribed) {
  install_folder install({"two_browsers", "host_suffix"});
  // The script picks its behaviour by the second argument, which holds the library's path: one
  // library sleeps, the others go to the real describer with the arguments unchanged. With exec
  // the shell is replaced rather than left as a parent, so the process the program started is the
  // one that sleeps or answers.
  install.script_describer(std::string("case \"$2\" in *host_suffix*) exec sleep 60;; esac\nexec ") +
                           QV_PLUGDESC + " \"$@\"");
  ASSERT_TRUE(qvengine::prefetch_plugin_descriptions(install.folder()));
  // The sleeping describer runs for 60 seconds, so a wait that covered both libraries would go
  // past this bound and return null.
  const auto quick = qvengine::detail::take_prefetched_description(wide(install.plugin("two_browsers")),
                                                                   std::chrono::milliseconds(1000));
  ASSERT_NE(quick, nullptr);
  EXPECT_EQ(quick->browsers.size(), 2u);
  // No bound is passed, so the default one applies; the result must be null although the describer
  // has not ended.
  EXPECT_EQ(qvengine::detail::take_prefetched_description(wide(install.plugin("host_suffix"))), nullptr);
  // Given up; the next prefetch starts describers anew, and lets go of
  // what it did not take.
  install.script_describer(std::string("exec ") + QV_PLUGDESC + " \"$@\"");
  ASSERT_TRUE(qvengine::prefetch_plugin_descriptions(install.folder()));
  // The library given up before is described now, so giving up holds for one prefetch and is not
  // remembered.
  EXPECT_NE(qvengine::detail::take_prefetched_description(wide(install.plugin("host_suffix"))), nullptr);
  // Nothing is taken between these two calls. The second must drop the unclaimed describers of the
  // first and still leave a description that can be taken.
  ASSERT_TRUE(qvengine::prefetch_plugin_descriptions(install.folder()));
  ASSERT_TRUE(qvengine::prefetch_plugin_descriptions(install.folder()));
  EXPECT_NE(qvengine::detail::take_prefetched_description(wide(install.plugin("two_browsers"))), nullptr);
}

TEST(PluginDescriptionPrefetchTest, ADescriberThatHangsOrWritesGarbageDescribesNothing) {
  // Scripts in place of the describer, one for each way of failing: never answering, answering
  // with a record that breaks off on descriptor 3, and ending without an answer.
  struct Case {
    const char* what;
    const char* body;
  } cases[] = {
      {"hangs with the pipe open", "exec sleep 60"},
      {"writes a torn record", "printf '\\011\\000\\000\\000/x' >&3"},
      {"ends at once", "exit 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    install_folder install({"two_browsers"});
    install.script_describer(c.body);
    // True even for these scripts: the result tells that describers were started, not that they
    // will deliver anything.
    ASSERT_TRUE(qvengine::prefetch_plugin_descriptions(install.folder()));
    // The short bound matters for the hanging script, which would otherwise hold the test up; all
    // three cases must end in the same null.
    EXPECT_EQ(qvengine::detail::take_prefetched_description(wide(install.plugin("two_browsers")),
                                                            std::chrono::milliseconds(300)),
              nullptr);
  }
}

}  // namespace
