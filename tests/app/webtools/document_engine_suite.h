#pragma once

// The document engine (and, when asked, the engine library with its usage
// counters) started once for a test suite, in a folder of the suite's own,
// as the program starts them; and a usage counter's value.
//
//   static void SetUpTestSuite() { ASSERT_TRUE(qv_test::start_document_engine(true)); }
//   static void TearDownTestSuite() { qv_test::stop_document_engine(); }
//   EXPECT_EQ(qv_test::counted(u"webtool_css_modified_n"), 1);

#include <memory>
#include <string>

#include "app/utl/module_text.h"
#include "engine/engine_initialization.h"
#include "engine/statistics/statistics_value.h"
#include "halcyne/core.h"
#include "tests/support/temp_dir.h"

namespace qv_test {

namespace detail {
inline std::unique_ptr<temp_dir>& document_engine_folder() {
  static std::unique_ptr<temp_dir> folder;
  return folder;
}
inline bool& engine_library_started() {
  static bool started = false;
  return started;
}
}  // namespace detail

// Starts the document engine, and the engine library when engineLibrary;
// false when the engine library did not start.
inline bool start_document_engine(bool engineLibrary) {
  detail::document_engine_folder() = std::make_unique<temp_dir>();
  const tools::module_wstring folder =
      utl::ToUtf16As<tools::module_wstring>(wxString(detail::document_engine_folder()->path().string()));
  halcyne::core::initialize_engine({folder, folder});
  detail::engine_library_started() = false;
  if (!engineLibrary) return true;
  qvengine::EngineInitializationSettings folders;
  folders.user_folder = folder;
  folders.temp_folder = folder;
  qvengine::StatisticsInformation information;
  information.application_version = u"1.3.1";
  detail::engine_library_started() = qvengine::uniform_engine_initialization(folders, information);
  return detail::engine_library_started();
}

inline void stop_document_engine() {
  if (detail::engine_library_started()) qvengine::uniform_engine_shutdown();
  detail::engine_library_started() = false;
  halcyne::core::deinitialize_engine();
  detail::document_engine_folder().reset();
}

// A usage counter's value (0 before its first count).
inline long counted(const char16_t* name) {
  const tools::module_wstring text = qvengine::get_statistics_value(name);
  return text.empty() ? 0 : std::stol(utl::ToWxString(text).ToStdString(wxConvUTF8));
}

}  // namespace qv_test
