// The getters of the shell's per-user objects and the plugin holder, on
// the program's own teardown list: made once on first use (the files read
// then), the plugin holder only on the user-interface thread, torn down in
// reverse order with the project list written last thing, refused after.
// One test: it runs the process's teardown list, which happens once.

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/shell/app_singletons.h"
#include "app/shell/browser_command_list.h"
#include "app/shell/general_settings.h"
#include "app/shell/main_address_bar_history.h"
#include "app/shell/plugin_manager_holder.h"
#include "app/shell/project_file.h"
#include "app/shell/project_list.h"
#include "app/utl/teardown_list.h"
#include "tests/app/shell/shell_files_test_support.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wx_app.h"

namespace {

// What a call on another thread did: the object's address, or the
// exception's text.
template <class Call>
std::string OnAnotherThread(Call call) {
  std::string outcome;
  std::thread([&] {
    try {
      outcome = std::to_string(reinterpret_cast<std::uintptr_t>(&call()));
    } catch (const std::logic_error& error) {
      outcome = error.what();
    }
  }).join();
  return outcome;
}

TEST(ShellSingletonsTest, MadeOnFirstUseReadTheirFilesAndGoWithTheTeardownList) {
  qv_test::temp_dir home;
  qv_test::scoped_env config("XDG_CONFIG_HOME", home.path().c_str());
  const std::string folder = home.file("Quenvar");
  boost::filesystem::create_directories(folder);
  std::string projects;
  project_file::AppendString(projects, project_file::kKindMarker);
  project_file::AppendString(projects, u"1");
  projects += std::string("\x01\0\0\0", 4);
  project_file::AppendString(projects, u"Site");
  project_file::AppendString(projects, u"/home/me/site");
  qv_test::write_bytes(folder + "/prjmdata.dat", projects);
  qv_test::write_bytes(folder + "/history.dat",
                       std::string("\x07\0\0\0\x01\0\0\0", 8) + qv_test::utf16le(u"http://a.test/\n"));

  // Before wx has started there is no user-interface thread.
  EXPECT_EQ(OnAnotherThread(GetPluginManagerHolder), kPluginHolderOffUiThread);
  ASSERT_TRUE(qv_test::start_wx_app());
  // A first call from another thread makes nothing.
  EXPECT_EQ(OnAnotherThread(GetPluginManagerHolder), kPluginHolderOffUiThread);
  PluginManagerHolder& holder = GetPluginManagerHolder();
  EXPECT_FALSE(holder.IsLoaded());
  // Made, it is there for every thread.
  EXPECT_EQ(OnAnotherThread(GetPluginManagerHolder),
            std::to_string(reinterpret_cast<std::uintptr_t>(&holder)));

  GeneralSettings& settings = GetGeneralSettings();
  EXPECT_EQ(&GetGeneralSettings(), &settings);
  EXPECT_EQ(settings.HomePage, GetWelcomePageUrl());
  EXPECT_EQ(GetBrowserCommandList().GetCount(), 0u);

  ProjectList& list = GetProjectList();
  ASSERT_EQ(list.projects.size(), 1u);
  EXPECT_EQ(list.FindPath("Site"), "/home/me/site");
  list.projects.emplace_back("Added", "/added");

  ASSERT_EQ(GetMainAddressBarHistory().GetEntries().size(), 1u);
  EXPECT_EQ(GetMainAddressBarHistory().GetEntries().front(), "http://a.test/");

  utl::TeardownList::Process().Run();
  EXPECT_EQ(utl::TeardownList::Process().RunNames(),
            (std::vector<std::string>{"address-bar history", "project list", "browser command list",
                                      "general settings", "plugin holder"}));
  // The project list wrote its file on the way out.
  ProjectList reread(wxString::FromUTF8(folder + "/prjmdata.dat"));
  reread.Load();
  EXPECT_EQ(reread.FindPath("Added"), "/added");
  // Nothing is made after the teardown.
  EXPECT_THROW(GetProjectList(), std::logic_error);
  EXPECT_THROW(GetGeneralSettings(), std::logic_error);
}

}  // namespace
