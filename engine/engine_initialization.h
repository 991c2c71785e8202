#pragma once

// Start and stop of everything the engine library needs before the main
// program loads plugins and creates browsers.
//
//   qvengine::EngineInitializationSettings folders;
//   folders.user_folder = u"/home/me/.config/Quenvar";
//   folders.temp_folder = temp_folder;
//   qvengine::StatisticsInformation information;
//   information.application_version = QV_VERSION_U16;   // the program's qv_version.h
//   information.statistics_address = address;          // config.ini's; empty: nothing is sent
//   if (!qvengine::uniform_engine_initialization(folders, information)) fail();
//   ...
//   qvengine::uniform_engine_shutdown();   // also after a failed start
//
// The start fills the global ApplicationSettings (folders without trailing
// separators, the install folder from /proc/self/exe, language "EN"),
// starts the charset library and the document engine, reads the page
// script, starts the usage statistics with this run's values, launches the
// one-shot statistics sender and registers the embedding window class.
//
// The page script is install folder + "/QV.js", UTF-8 (line breaks "\r\n"
// become "\n"); without it install folder + "/data/qvres.bin", the same text
// scrambled with tools::read_scrambled_stream and kPageScriptKey. Neither
// present: no page script.
//
// The shut-down records a clean exit ("application_terminated_ok_p" = "true"),
// stops the statistics (saving them), the document engine and the charset
// library; it undoes only what the start completed, so it is safe after a
// failed start and when called twice. It never throws.
//
// Threads: both on the main program's user-interface thread.

#include <cstdint>
#include <memory>

#include "engine/engine_export.h"
#include "tools/module_string.h"

namespace qvengine {

// The key of the packed page script data/qvres.bin ('QVJS').
constexpr std::uint32_t kPageScriptKey = 0x51564A53u;

struct QVENGINE_API EngineInitializationSettings {
  // The per-user data folder (the statistics store lives there).
  tools::module_wstring user_folder;
  // The folder for temporary files.
  tools::module_wstring temp_folder;

  // user_folder = program folder + "/qvexec/user", temp_folder = program
  // folder + "/qvexec/temp". Creates no folders.
  void fill_with_local_paths();
};

struct QVENGINE_API StatisticsInformation {
  // The application's version text (the program gives its QV_VERSION_U16).
  tools::module_wstring application_version;
  // The http:// address the usage statistics are posted to (the user's
  // "StatisticsAddress" of config.ini). Empty: the counters and the store
  // file are kept, and nothing is sent.
  tools::module_wstring statistics_address;
};

// True when every step ran; false when any step threw (the steps already done
// stay done).
QVENGINE_API bool uniform_engine_initialization(EngineInitializationSettings settings,
                                                StatisticsInformation information);
QVENGINE_API void uniform_engine_shutdown();

namespace detail {

// What the start may be told besides the system's defaults (tests).
struct engine_start_environment {
  // Empty: the folder of the running program.
  tools::module_wstring install_folder;
};

bool uniform_engine_initialization(const engine_start_environment& environment,
                                   EngineInitializationSettings settings,
                                   const StatisticsInformation& information);

// Strips one trailing "/" or "\" (user folder) or up to two (temporary folder).
tools::module_wstring strip_trailing_separators(tools::module_wstring text, int at_most);

// Reads the page script of an install folder: QV.js, else data/qvres.bin;
// false when neither opens (script untouched).
bool read_page_script(const tools::module_wstring& install_folder, tools::module_wstring& script);

// The first white-space separated word of text.
tools::module_wstring first_word(const tools::module_wstring& text);

}  // namespace detail
}  // namespace qvengine
