// The records a plugin shares with the engine library and with plugrun are
// declared twice: in include/plugin_api/ (what plugins build against) and in
// the engine's catalogue. Both must have one layout, or a plugin and the
// engine would read each other's fields wrongly.

#include <gtest/gtest.h>

#include "engine/catalogue/application_settings.h"
#include "engine/catalogue/plugin_ipc_info.h"
#include "plugin_api/plugin_description.h"
#include "plugin_api/plugin_types.h"

namespace {

template <class Object, class Member>
std::ptrdiff_t offset(const Object& object, const Member& member) {
  return reinterpret_cast<const char*>(&member) - reinterpret_cast<const char*>(&object);
}

TEST(SharedLayoutTest, ApplicationSettingsAgree) {
  plugin_api::ApplicationSettings a;
  qvengine::ApplicationSettings b;
  EXPECT_EQ(sizeof a, sizeof b);
  EXPECT_EQ(offset(a, a.install_folder), offset(b, b.install_folder));
  EXPECT_EQ(offset(a, a.language), offset(b, b.language));
  EXPECT_EQ(offset(a, a.flag), offset(b, b.flag));
  EXPECT_EQ(offset(a, a.page_script), offset(b, b.page_script));
}

TEST(SharedLayoutTest, PluginDescriptionAgrees) {
  plugin_api::plugin_ipc_info a;
  qvengine::plugin_ipc_info b;
  EXPECT_EQ(sizeof a, sizeof b);
  EXPECT_EQ(offset(a, a.description), offset(b, b.description));
  EXPECT_EQ(offset(a, a.process_per_browser), offset(b, b.process_per_browser));
  EXPECT_EQ(offset(a, a.folder_mode), offset(b, b.folder_mode));
  EXPECT_EQ(offset(a, a.browsers), offset(b, b.browsers));
  EXPECT_EQ(a.name, b.name);
  EXPECT_EQ(a.folder_mode, b.folder_mode);
  plugin_api::browser_entry x;
  qvengine::browser_entry y;
  EXPECT_EQ(sizeof x, sizeof y);
  EXPECT_EQ(offset(x, x.host_suffix), offset(y, y.host_suffix));
}

}  // namespace
