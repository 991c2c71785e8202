// The test engine plugin: every entry point of the plugin interface, over a
// deterministic model of each browser (page_model.h), reporting on its own
// thread (event_pump.h), steered by its initialisation parameters
// (engine_options.h).
//
// Reports of one browser come in a fixed order: OnBrowserReady after
// CreateBrowser; for each load OnNavigateOfLoad(url, n), OnConsoleMessage(
// "testengine: loaded " + url), OnDocumentCompleteOfLoad(n) (with
// complete_after_injections, after the answer of that injection instead;
// with late_completion, after the next load's navigation), where n numbers
// the browser's loads from 1 (LoadUri and Reload each begin one; unnumbered
// reports through OnNavigate and OnDocumentComplete instead); answers to
// scripts and page sizes in the order asked. With delay_ms each comes that
// much later. A "javascript:" address is no load: the page stays and nothing
// is reported; a pageless load reports only its completion. Stop is only
// journalled.
//
// Queries: 1001 (float) ie_version; 1002 (bool, float) whether ie_version is
// above 0, as false/true or 0/1; 1003 (bool)
// wait_for_document; 1004 (bool) false; 1006 (bool) page_size_query; 1007 (bool) hook_click; 1008 (int)
// ping_miss_limit. For tests: 9001 (string) the journal of calls, one per
// line ("LoadUri 101 http://a/"; each injection of the page script adds
// "Inject 101 <answer>" after its RunJavaScript line), which any QSetString
// of 9001 clears; 9002
// (string) the settings given by SetEnvironmentVariables joined by "|";
// keys from 10000 up keep what is set and answer it back.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include <unistd.h>

#include "plugin_api/plugin_description.h"
#include "plugin_api/plugin_interface.h"
#include "plugins/testengine/engine_options.h"
#include "plugins/testengine/engine_view.h"
#include "plugins/testengine/event_pump.h"
#include "plugins/testengine/page_model.h"

#define TESTENGINE_API extern "C" __attribute__((visibility("default")))

namespace testengine {
namespace {

using plugin_api::browser_rect;

struct browser {
  int handle = 0;
  plugin_api::IPluginListenerApi* listener = nullptr;
  page_model page;
  browser_rect rect{0, 0, 0, 0};
  bool focused = false;
  bool complete = false;
  // Loads begun, the number of the page's load, and a load whose completion
  // waits for the next load's first report (0: none).
  unsigned loads = 0;
  unsigned page_load = 0;
  unsigned held_completion = 0;
  std::vector<plugin_api::ScriptResultCallback> kept_scripts;
  std::vector<plugin_api::PageSizeCallback> kept_sizes;
  std::unique_ptr<engine_view> view;

  browser(int w, int h) : page(w, h) {}
};

struct engine_state {
  std::mutex lock;
  engine_options options;
  plugin_api::ApplicationSettings settings;
  std::map<int, std::shared_ptr<browser>> browsers;
  int next_handle = 101;
  std::u16string journal;
  std::map<unsigned, bool> bools;
  std::map<unsigned, int> ints;
  std::map<unsigned, float> floats;
  std::map<unsigned, std::u16string> strings;
  std::unique_ptr<event_pump> pump;
};

engine_state& state() {
  static engine_state instance;
  return instance;
}

std::chrono::milliseconds delay() {
  return std::chrono::milliseconds(state().options.delay_ms);
}

std::string narrow(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

// Adds one line to the journal. Lock held by the caller.
void note(const std::string& line) {
  if (!state().journal.empty()) state().journal += u'\n';
  state().journal += widen(line);
  if (!state().options.journal_file.empty()) {
    if (std::FILE* file = std::fopen(state().options.journal_file.c_str(), "ae")) {
      std::fputs(line.c_str(), file);
      std::fputc('\n', file);
      std::fclose(file);
    }
  }
}

// The failure modes of the parameters, at the start of the entry point
// named entry.
void misbehave(const char* entry) {
  const engine_options& o = state().options;
  if (o.crash == entry) std::abort();
  if (o.throw_in == entry) throw std::runtime_error(std::string("testengine: ") + entry + " failed");
  if (o.hang == entry) std::this_thread::sleep_for(std::chrono::milliseconds(o.hang_ms));
}

std::shared_ptr<browser> find(int handle) {
  auto found = state().browsers.find(handle);
  return found == state().browsers.end() ? nullptr : found->second;
}

// The options never change once the plugin is initialised: the pump's
// thread reads them without the lock.
void report_navigation(browser& b, const std::u16string& url, unsigned load) {
  if (state().options.unnumbered) {
    b.listener->OnNavigate(url.c_str());
  } else {
    b.listener->OnNavigateOfLoad(url.c_str(), load);
  }
}

void report_completion(browser& b, unsigned load) {
  if (state().options.unnumbered) {
    b.listener->OnDocumentComplete();
  } else {
    b.listener->OnDocumentCompleteOfLoad(load);
  }
}

void complete_document(const std::shared_ptr<browser>& b, unsigned load) {
  {
    std::lock_guard<std::mutex> guard(state().lock);
    if (b->page_load == load) b->complete = true;
  }
  report_completion(*b, load);
}

// Whether the option's text (when not empty) is part of the address.
bool names(const std::string& text, const std::u16string& url) {
  return !text.empty() && narrow(url).find(text) != std::string::npos;
}

void start_load(int handle, const std::u16string& url) {
  std::shared_ptr<browser> b = find(handle);
  if (!b) return;
  const unsigned load = ++b->loads;
  // The completion of the load this one replaced, held until now.
  const unsigned owed = b->held_completion;
  b->held_completion = 0;
  if (names(state().options.pageless, url)) {
    // Ends before its page: the page shown stays, complete.
    state().pump->post(handle, delay(), [b, load, owed] {
      report_completion(*b, load);
      if (owed != 0) complete_document(b, owed);
    });
    return;
  }
  b->page.navigate(url);
  b->complete = false;
  b->page_load = load;
  if (b->view) b->view->redraw();
  const bool complete_now = state().options.complete_after_injections <= 0;
  const bool late = complete_now && names(state().options.late_completion, url);
  if (late) b->held_completion = load;
  state().pump->post(handle, delay(), [b, url, load, owed, complete_now, late] {
    report_navigation(*b, url, load);
    if (owed != 0) complete_document(b, owed);
    const std::u16string line = u"testengine: loaded " + url;
    b->listener->OnConsoleMessage(line.c_str());
    if (complete_now && !late) complete_document(b, load);
  });
}

// A "javascript:" address (any case).
bool is_script_address(const std::u16string& url) {
  static const std::u16string scheme = u"javascript:";
  if (url.size() < scheme.size()) return false;
  for (std::size_t i = 0; i < scheme.size(); ++i) {
    char16_t c = url[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != scheme[i]) return false;
  }
  return true;
}

std::string rect_text(const browser_rect& r) {
  return std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.width) + " " +
         std::to_string(r.height);
}

}  // namespace
}  // namespace testengine

using namespace testengine;

TESTENGINE_API void LoadPluginIpcInfo(plugin_api::plugin_ipc_info* info) {
  info->name = u"Test Engine";
  info->description = u"Deterministic engine for tests";
  info->folder_mode = 1;
  // QV_TESTENGINE_PARAMETERS lists the browser entries' parameters, entries
  // separated by a line "---"; without it there is one entry with none.
  const char* listed = std::getenv("QV_TESTENGINE_PARAMETERS");
  std::string all = listed ? listed : "";
  std::vector<std::string> entries(1);
  std::istringstream lines(all);
  std::string line;
  while (std::getline(lines, line)) {
    if (line == "---") {
      entries.emplace_back();
    } else {
      entries.back() += line + "\n";
    }
  }
  for (const std::string& parameters : entries) {
    plugin_api::browser_entry entry;
    entry.init_parameters.assign(parameters.begin(), parameters.end());
    info->browsers.push_back(entry);
  }
}

TESTENGINE_API void SetEnvironmentVariables(const plugin_api::ApplicationSettings* settings) {
  std::lock_guard<std::mutex> guard(state().lock);
  state().settings = *settings;
  note("SetEnvironmentVariables");
}

TESTENGINE_API bool InitializePlugin(std::istream& parameters, tools::module_wstring& errorText) {
  std::lock_guard<std::mutex> guard(state().lock);
  state().options = read_engine_options(parameters);
  misbehave("InitializePlugin");
  if (state().options.fail_init) {
    const std::u16string text = widen(state().options.fail_text);
    errorText.assign(text.begin(), text.end());
    return false;
  }
  if (!state().pump) {
    event_pump::hold_test held;
    if (!state().options.hold_file.empty())
      held = [path = state().options.hold_file] { return ::access(path.c_str(), F_OK) == 0; };
    state().pump = std::make_unique<event_pump>(std::move(held));
  }
  note("InitializePlugin");
  return true;
}

TESTENGINE_API void DeinitializePlugin() {
  misbehave("DeinitializePlugin");
  std::unique_ptr<event_pump> pump;
  std::map<int, std::shared_ptr<browser>> left;
  {
    std::lock_guard<std::mutex> guard(state().lock);
    pump = std::move(state().pump);
    left.swap(state().browsers);
  }
  if (pump) pump->stop();
  // Views and kept answers of browsers never destroyed go here.
}

TESTENGINE_API void LoadPluginVersionSummary(plugin_api::PluginVersionSummary* summary) {
  std::lock_guard<std::mutex> guard(state().lock);
  misbehave("LoadPluginVersionSummary");
  const engine_options& o = state().options;
  const std::u16string name = widen(o.name), short_name = widen(o.short_name);
  summary->browser_name.assign(name.begin(), name.end());
  summary->short_browser_name.assign(short_name.begin(), short_name.end());
  summary->third_name = u"testengine";
  summary->statistics_name = u"test_engine";
  summary->mobile = o.mobile;
  summary->icon_id_16 = 16;
  summary->icon_id_32 = 32;
}

TESTENGINE_API bool CreateBrowser(_GtkWidget* embedder, browser_rect rect,
                                  plugin_api::IPluginListenerApi* listener,
                                  plugin_api::IBrowserIdListener* idListener) {
  misbehave("CreateBrowser");
  std::shared_ptr<browser> b;
  {
    std::lock_guard<std::mutex> guard(state().lock);
    if (!state().pump) return false;
    b = std::make_shared<browser>(state().options.page_width, state().options.page_height);
    b->page.set_injection(state().options.inject_answer, state().options.inject_fail);
    b->handle = state().next_handle++;
    b->listener = listener;
    b->rect = rect;
    state().browsers[b->handle] = b;
    note("CreateBrowser " + std::to_string(b->handle) + " " + rect_text(rect));
  }
  idListener->set_instance_id(b->handle);
  int windowId = 0;
  if (embedder) {
    browser* raw = b.get();
    b->view = std::make_unique<engine_view>(embedder, rect, [raw] {
      std::lock_guard<std::mutex> guard(state().lock);
      return narrow(raw->page.url()) + "  zoom " + std::to_string(raw->page.zoom());
    });
    windowId = b->view->window_id();
  }
  std::lock_guard<std::mutex> guard(state().lock);
  if (!state().options.never_ready) {
    state().pump->post(b->handle, delay(), [b, windowId] { b->listener->OnBrowserReady(windowId); });
  }
  return true;
}

TESTENGINE_API void DestroyBrowser(int handle) {
  misbehave("DestroyBrowser");
  std::shared_ptr<browser> b;
  {
    std::lock_guard<std::mutex> guard(state().lock);
    b = find(handle);
    if (!b) return;
    state().browsers.erase(handle);
    note("DestroyBrowser " + std::to_string(handle));
  }
  if (state().pump) state().pump->cancel(handle);
  b->view.reset();
  b->listener->OnBrowserDestroyed();
  // The kept answers go with the browser; the host answers them empty.
  b->kept_scripts.clear();
  b->kept_sizes.clear();
}

TESTENGINE_API void LoadUri(int handle, const char16_t* url) {
  misbehave("LoadUri");
  std::lock_guard<std::mutex> guard(state().lock);
  const std::u16string address = url ? url : u"";
  note("LoadUri " + std::to_string(handle) + " " + narrow(address));
  // A script address runs in the page shown, as in a real engine: the page
  // stays, and nothing is reported.
  if (is_script_address(address)) return;
  start_load(handle, address);
}

TESTENGINE_API void Reload(int handle, bool flag) {
  misbehave("Reload");
  std::lock_guard<std::mutex> guard(state().lock);
  note("Reload " + std::to_string(handle) + " " + (flag ? "1" : "0"));
  if (std::shared_ptr<browser> b = find(handle)) start_load(handle, b->page.url());
}

TESTENGINE_API void Stop(int handle) {
  misbehave("Stop");
  std::lock_guard<std::mutex> guard(state().lock);
  note("Stop " + std::to_string(handle));
}

TESTENGINE_API void SetPositionAndSize(int handle, browser_rect rect, int reserved) {
  misbehave("SetPositionAndSize");
  std::lock_guard<std::mutex> guard(state().lock);
  note("SetPositionAndSize " + std::to_string(handle) + " " + rect_text(rect) + " " +
       std::to_string(reserved));
  if (std::shared_ptr<browser> b = find(handle)) {
    b->rect = rect;
    if (b->view) b->view->move(rect);
  }
}

TESTENGINE_API void Redraw(int handle) {
  misbehave("Redraw");
  std::lock_guard<std::mutex> guard(state().lock);
  note("Redraw " + std::to_string(handle));
  if (std::shared_ptr<browser> b = find(handle)) {
    if (b->view) b->view->redraw();
  }
}

TESTENGINE_API void SetZoomLevel(int handle, float zoom) {
  misbehave("SetZoomLevel");
  std::lock_guard<std::mutex> guard(state().lock);
  std::ostringstream text;
  text << "SetZoomLevel " << handle << " " << zoom;
  note(text.str());
  if (std::shared_ptr<browser> b = find(handle)) {
    b->page.set_zoom(zoom);
    if (b->view) b->view->redraw();
  }
}

TESTENGINE_API void RunJavaScript(int handle, const char16_t* script,
                                  plugin_api::ScriptResultCallback* callback) {
  misbehave("RunJavaScript");
  std::lock_guard<std::mutex> guard(state().lock);
  const std::u16string statement = script ? script : u"";
  note("RunJavaScript " + std::to_string(handle) + " " + narrow(statement));
  std::shared_ptr<browser> b = find(handle);
  if (!b) return;  // the callback goes unanswered: the host answers empty
  const int injections = b->page.injections();
  const testengine::page_model::answer_text answer = b->page.answer(statement);
  bool completes = false;
  if (b->page.injections() != injections) {
    note("Inject " + std::to_string(handle) + " " + narrow(answer.text));
    completes = b->page.injections() == state().options.complete_after_injections;
  }
  if (b->page.take_close_request()) {
    // The browser ends by itself: reported destroyed, forgotten, and never
    // called again (a later DestroyBrowser finds nothing).
    state().browsers.erase(handle);
    b->view.reset();  // on this, the GTK thread
    state().pump->post(handle, delay(), [b] { b->listener->OnBrowserDestroyed(); });
  }
  if (callback && callback->wantResult) {
    if (state().options.no_answer) {
      b->kept_scripts.push_back(*callback);
    } else {
      plugin_api::ScriptResultCallback kept = *callback;
      state().pump->post(handle, delay(), [kept, answer] {
        if (answer.failed) {
          kept.fail(answer.text.c_str());
        } else {
          kept(answer.text.c_str());
        }
      });
    }
  }
  if (completes)
    state().pump->post(handle, delay(), [b, load = b->page_load] { complete_document(b, load); });
}

TESTENGINE_API void ClipboardAction(int handle, int action) {
  misbehave("ClipboardAction");
  std::lock_guard<std::mutex> guard(state().lock);
  note("ClipboardAction " + std::to_string(handle) + " " + std::to_string(action));
}

TESTENGINE_API int GetLoadProgress(int handle) {
  std::lock_guard<std::mutex> guard(state().lock);
  std::shared_ptr<browser> b = find(handle);
  return b && b->complete ? 100 : 0;
}

TESTENGINE_API void QueryPageSize(int handle, plugin_api::PageSizeCallback* callback) {
  misbehave("QueryPageSize");
  std::lock_guard<std::mutex> guard(state().lock);
  note("QueryPageSize " + std::to_string(handle));
  std::shared_ptr<browser> b = find(handle);
  if (!b || !callback) return;
  if (state().options.no_answer) {
    b->kept_sizes.push_back(*callback);
    return;
  }
  const bool measures = state().options.page_size_query;
  const int width = measures ? b->page.width() : 0, height = measures ? b->page.height() : 0;
  plugin_api::PageSizeCallback kept = *callback;
  state().pump->post(handle, delay(), [kept, width, height] { kept(width, height); });
}

TESTENGINE_API bool PreTranslateMessage(_GdkEvent*) {
  return false;
}

TESTENGINE_API void EnableBrowserFocus(int handle, bool enable) {
  misbehave("EnableBrowserFocus");
  std::lock_guard<std::mutex> guard(state().lock);
  std::shared_ptr<browser> b = find(handle);
  if (!b || b->focused == enable) return;
  b->focused = enable;
  note("EnableBrowserFocus " + std::to_string(handle) + " " + (enable ? "1" : "0"));
}

TESTENGINE_API bool QGetBool(unsigned key, bool* ok) {
  std::lock_guard<std::mutex> guard(state().lock);
  const engine_options& o = state().options;
  *ok = true;
  switch (key) {
    case 1002:
      return o.ie_version > 0.0f;
    case 1004:
      return false;
    case 1003:
      return o.wait_for_document;
    case 1006:
      return o.page_size_query;
    case 1007:
      *ok = o.hook_click >= 0;
      return o.hook_click == 1;
    default:
      break;
  }
  auto found = state().bools.find(key);
  *ok = found != state().bools.end();
  return *ok && found->second;
}

TESTENGINE_API int QGetInt(unsigned key, bool* ok) {
  std::lock_guard<std::mutex> guard(state().lock);
  *ok = true;
  if (key == 1008) return state().options.ping_miss_limit;
  auto found = state().ints.find(key);
  *ok = found != state().ints.end();
  return *ok ? found->second : 0;
}

TESTENGINE_API float QGetFloat(unsigned key, bool* ok) {
  std::lock_guard<std::mutex> guard(state().lock);
  *ok = true;
  if (key == 1001) return state().options.ie_version;
  if (key == 1002) return state().options.ie_version > 0.0f ? 1.0f : 0.0f;
  auto found = state().floats.find(key);
  *ok = found != state().floats.end();
  return *ok ? found->second : 0.0f;
}

// The entry returns a module string, a C++ type: its C linkage only gives it
// the unmangled name plugrun binds by, and both sides are C++ of one compiler.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wreturn-type-c-linkage"
#endif
TESTENGINE_API tools::module_wstring QGetString(unsigned key, bool* ok) {
  std::lock_guard<std::mutex> guard(state().lock);
  *ok = true;
  std::u16string value;
  if (key == 9001) {
    value = state().journal;
  } else if (key == 9002) {
    const plugin_api::ApplicationSettings& s = state().settings;
    for (const auto* text : {&s.install_folder, &s.plugins_folder, &s.temp_folder, &s.user_folder,
                             &s.data_folder, &s.localisation_file, &s.language}) {
      value.append(text->begin(), text->end());
      value += u'|';
    }
    value += s.flag ? u'1' : u'0';
  } else {
    auto found = state().strings.find(key);
    *ok = found != state().strings.end();
    if (*ok) value = found->second;
  }
  return tools::module_wstring(value.begin(), value.end());
}
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

TESTENGINE_API void* QGetPtr(unsigned, bool* ok) {
  *ok = false;
  return nullptr;
}

TESTENGINE_API void QSetBool(unsigned key, bool value, bool* ok) {
  std::lock_guard<std::mutex> guard(state().lock);
  *ok = key >= 10000;
  if (*ok) state().bools[key] = value;
}

TESTENGINE_API void QSetInt(unsigned key, int value, bool* ok) {
  std::lock_guard<std::mutex> guard(state().lock);
  *ok = key >= 10000;
  if (*ok) state().ints[key] = value;
}

TESTENGINE_API void QSetFloat(unsigned key, float value, bool* ok) {
  std::lock_guard<std::mutex> guard(state().lock);
  *ok = key >= 10000;
  if (*ok) state().floats[key] = value;
}

TESTENGINE_API void QSetString(unsigned key, tools::module_wstring value, bool* ok) {
  std::lock_guard<std::mutex> guard(state().lock);
  *ok = key >= 10000 || key == 9001;
  if (key == 9001) {
    state().journal.clear();
  } else if (*ok) {
    state().strings[key] = std::u16string(value.begin(), value.end());
  }
}

TESTENGINE_API void QSetPtr(unsigned, void*, bool* ok) {
  *ok = false;
}

// The definitions must match the interface's declared types.
#define TESTENGINE_CHECK(name) \
  static_assert(std::is_same<decltype(&name), plugin_api::name##_fn>::value, #name)
TESTENGINE_CHECK(SetEnvironmentVariables);
TESTENGINE_CHECK(InitializePlugin);
TESTENGINE_CHECK(DeinitializePlugin);
TESTENGINE_CHECK(LoadPluginVersionSummary);
TESTENGINE_CHECK(CreateBrowser);
TESTENGINE_CHECK(DestroyBrowser);
TESTENGINE_CHECK(LoadUri);
TESTENGINE_CHECK(Reload);
TESTENGINE_CHECK(Stop);
TESTENGINE_CHECK(SetPositionAndSize);
TESTENGINE_CHECK(Redraw);
TESTENGINE_CHECK(SetZoomLevel);
TESTENGINE_CHECK(RunJavaScript);
TESTENGINE_CHECK(ClipboardAction);
TESTENGINE_CHECK(GetLoadProgress);
TESTENGINE_CHECK(QueryPageSize);
TESTENGINE_CHECK(PreTranslateMessage);
TESTENGINE_CHECK(EnableBrowserFocus);
TESTENGINE_CHECK(QGetBool);
TESTENGINE_CHECK(QGetInt);
TESTENGINE_CHECK(QGetFloat);
TESTENGINE_CHECK(QGetString);
TESTENGINE_CHECK(QGetPtr);
TESTENGINE_CHECK(QSetBool);
TESTENGINE_CHECK(QSetInt);
TESTENGINE_CHECK(QSetFloat);
TESTENGINE_CHECK(QSetString);
TESTENGINE_CHECK(QSetPtr);
TESTENGINE_CHECK(LoadPluginIpcInfo);
