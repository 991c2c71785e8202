#include "engine/engine_initialization.h"

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>

#include <boost/thread/thread.hpp>

#include "charset/unicode_library.h"
#include "engine/application_settings.h"
#include "engine/embedding_window.h"
#include "engine/statistics/statistics_manager.h"
#include "engine/statistics/statistics_value.h"
#include "halcyne/core.h"
#include "tools/scrambled_stream.h"
#include "tools/thread_sink.h"
#include "tools/utf_conversion.h"
#include "tools/windows_helpers.h"

namespace qvengine {

namespace {

// What the start completed, so the shut-down undoes exactly that.
struct started_parts {
  bool charset = false;
  bool document_engine = false;
  bool statistics = false;
};

started_parts& started() {
  static started_parts parts;
  return parts;
}

tools::module_wstring decode_utf8(const std::string& bytes) {
  tools::module_u16string text;
  {
    auto utf8 = tools::getUtf8Converter();
    utf8->toUnicode(text, bytes.data(), static_cast<int>(bytes.size()));
  }
  return tools::module_wstring(text.begin(), text.end());
}

bool is_separator(char16_t c) {
  return c == u'/' || c == u'\\';
}

bool is_space(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f';
}

}  // namespace

void EngineInitializationSettings::fill_with_local_paths() {
  const tools::module_std_wstring folder = tools::windows::module_folder();
  user_folder.assign(folder.begin(), folder.end());
  user_folder += u"/qvexec/user";
  temp_folder.assign(folder.begin(), folder.end());
  temp_folder += u"/qvexec/temp";
}

namespace detail {

tools::module_wstring strip_trailing_separators(tools::module_wstring text, int at_most) {
  for (int i = 0; i < at_most && !text.empty() && is_separator(text.back()); ++i) text.pop_back();
  return text;
}

tools::module_wstring first_word(const tools::module_wstring& text) {
  std::size_t begin = 0;
  while (begin < text.size() && is_space(text[begin])) ++begin;
  std::size_t end = begin;
  while (end < text.size() && !is_space(text[end])) ++end;
  return tools::module_wstring(text.begin() + static_cast<std::ptrdiff_t>(begin),
                               text.begin() + static_cast<std::ptrdiff_t>(end));
}

bool read_page_script(const tools::module_wstring& install_folder, tools::module_wstring& script) {
  {
    std::ifstream plain(tools::windows::narrow(install_folder + u"/QV.js"), std::ios::binary);
    if (plain) {
      std::string bytes((std::istreambuf_iterator<char>(plain)), std::istreambuf_iterator<char>());
      // Text mode: every "\r\n" becomes "\n".
      std::string text;
      text.reserve(bytes.size());
      for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
        text.push_back(bytes[i]);
      }
      script = decode_utf8(text);
      return true;
    }
  }
  std::ifstream packed(tools::windows::narrow(install_folder + u"/data/qvres.bin"), std::ios::binary);
  if (!packed) return false;
  std::ostringstream bytes;
  tools::read_scrambled_stream(kPageScriptKey, packed, bytes);
  script = decode_utf8(bytes.str());
  return true;
}

bool uniform_engine_initialization(const engine_start_environment& environment,
                                   EngineInitializationSettings settings,
                                   const StatisticsInformation& information) {
  try {
    // The C library's random numbers: nothing here draws from them any more
    // (channel names are unique by construction), but plugins in this
    // process may.
    std::srand(static_cast<unsigned>(std::time(nullptr)));

    // The folders without trailing separators.
    settings.user_folder = strip_trailing_separators(settings.user_folder, 1);
    settings.temp_folder = strip_trailing_separators(settings.temp_folder, 2);

    // The application settings every host gets: the folders, the language
    // and the localisation file.
    ApplicationSettings& app = get_global_application_settings();
    app.user_folder = settings.user_folder;
    if (environment.install_folder.empty()) {
      const tools::module_std_wstring folder = tools::windows::module_folder();
      app.install_folder.assign(folder.begin(), folder.end());
    } else {
      app.install_folder = environment.install_folder;
    }
    app.language = u"EN";
    app.data_folder = app.install_folder + u"/data";
    app.localisation_file = app.data_folder + u"/halcyneloc.dat";
    app.plugins_folder = app.install_folder + u"/plugins";
    app.temp_folder = settings.temp_folder;

    // The charset library.
    if (!started().charset) {
      tools::unicodeLibInitialize();
      started().charset = true;
    }

    // The document engine.
    if (!started().document_engine) {
      halcyne::core::HalcyneInitializationSettings document_engine_start;
      document_engine_start.user_folder = settings.user_folder;
      document_engine_start.temp_folder = settings.temp_folder;
      halcyne::core::initialize_engine(document_engine_start);
      started().document_engine = true;
    }

    // The page script, from the installed folder.
    read_page_script(app.install_folder, app.page_script);

    // Usage statistics.
    statistics_manager& statistics = statistics_manager::instance();
    statistics.start(settings.user_folder, information.statistics_address);
    started().statistics = true;

    // The version counters: this version, and the first version seen.
    {
      auto first = get_statistics_value(u"first_version_p");
      auto version = get_statistics_value(u"application_version_s");
      if (first.empty()) {
        if (version.empty()) {
          first = information.application_version;
        } else {
          first = first_word(static_cast<tools::module_wstring>(version));
        }
      }
      tools::module_wstring text = information.application_version;
      text += u" (";
      text += static_cast<tools::module_wstring>(first);
      text += u")";
      version = text;
    }
    // One more run.
    ++get_statistics_value(u"application_runs_n");
    // A run that did not end in a shut-down counts as a crash; this run is
    // taken as one until its shut-down says otherwise.
    {
      auto terminated_ok = get_statistics_value(u"application_terminated_ok_p");
      if (statistics_value_equals(terminated_ok, u"false")) ++get_statistics_value(u"application_crashes_n");
      terminated_ok = u"false";
    }

    // The upload, when due, on a thread the document engine's sink joins.
    boost::thread sender([&statistics] {
      try {
        send_statistics_if_due(statistics);
      } catch (...) {
      }
    });
    halcyne::core::halcyne_thread_sink().add(false, tools::make_shared_thread(std::move(sender)));

    // The window class of the embedding windows.
    register_embedding_window_class();
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace detail

bool uniform_engine_initialization(EngineInitializationSettings settings, StatisticsInformation information) {
  return detail::uniform_engine_initialization(detail::engine_start_environment(), settings, information);
}

void uniform_engine_shutdown() {
  try {
    if (started().statistics) {
      statistics_manager& statistics = statistics_manager::instance();
      get_statistics_value(u"application_terminated_ok_p") = u"true";
      statistics.stop();
      started().statistics = false;
    }
    if (started().document_engine) {
      halcyne::core::deinitialize_engine();
      started().document_engine = false;
    }
    if (started().charset) {
      tools::unicodeLibShutdown();
      started().charset = false;
    }
  } catch (...) {
    // Nothing is reported; the remaining steps are skipped.
  }
}

}  // namespace qvengine
