#pragma once

// The engine library as the workspace tests run it: started once for a
// test suite (from SetUpTestSuite, on the main thread), with its user and
// temporary folders in a temporary folder of the suite's own, and shut down
// with that folder from TearDownTestSuite. Needs no engine plugin.

#include <memory>

#include "engine/engine_initialization.h"
#include "tests/support/temp_dir.h"
#include "tools/utf_conversion.h"

namespace qv_test {

namespace detail {
inline std::unique_ptr<temp_dir>& engine_library_folder_holder() {
  static std::unique_ptr<temp_dir> folder;
  return folder;
}
}  // namespace detail

// The suite's folder: made on first use, removed by stop_engine_library.
// Tests put what else the suite keeps on disk (a profile) below it.
inline const temp_dir& engine_library_folder() {
  std::unique_ptr<temp_dir>& folder = detail::engine_library_folder_holder();
  if (!folder) folder = std::make_unique<temp_dir>();
  return *folder;
}

// Starts the engine library's services (its statistics count what the
// workspaces turn on); false when the library refuses to start.
inline bool start_engine_library() {
  const temp_dir& folder = engine_library_folder();
  qvengine::EngineInitializationSettings settings;
  settings.user_folder = tools::windows::utf8_to_utf16(folder.file("user"));
  settings.temp_folder = tools::windows::utf8_to_utf16(folder.path().string());
  qvengine::StatisticsInformation information;
  information.application_version = u"1.3.1";
  return qvengine::uniform_engine_initialization(settings, information);
}

inline void stop_engine_library() {
  qvengine::uniform_engine_shutdown();
  detail::engine_library_folder_holder().reset();
}

}  // namespace qv_test
