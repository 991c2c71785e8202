#include "engine/browser_content.h"

#include <condition_variable>
#include <stdexcept>

#include "engine/application_settings.h"
#include "engine/catalogue/catalogue_messages.h"
#include "engine/page_script.h"
#include "engine/plugin_provider.h"
#include "halcyne/halcyne_browser.h"
#include "halcyne/html/condition_target.h"
#include "halcyne/html/html_utils.h"

namespace qvengine {
namespace detail2 {

void request_page_size_of(const std::shared_ptr<BrowserContentData>& d, bool script_only);

namespace {

bool equals_ignoring_case(const tools::module_wstring& text, const char16_t* ascii) {
  std::size_t i = 0;
  for (; ascii[i] != 0; ++i) {
    if (i >= text.size()) return false;
    char16_t a = text[i], b = ascii[i];
    if (a >= u'A' && a <= u'Z') a = static_cast<char16_t>(a - u'A' + u'a');
    if (b >= u'A' && b <= u'Z') b = static_cast<char16_t>(b - u'A' + u'a');
    if (a != b) return false;
  }
  return i == text.size();
}

bool no_page(const tools::module_wstring& url) {
  return url.empty() || equals_ignoring_case(url, u"about:blank");
}

// The answer of a script: the reply's text.
tools::module_wstring read_answer(const tools::ipc::imessage& reply) {
  tools::module_wstring text;
  reply.read_wstring(text);
  return text;
}

}  // namespace

// ---------------------------------------------------------------------------

const html::ConditionTarget& engine_tree_target(const PluginProvider* provider) {
  const html::ConditionTarget* target = provider != nullptr ? provider->condition_target() : nullptr;
  return target != nullptr ? *target : html::UniversalConditionTarget;
}

bool poll_throttle::ready() {
  if (period.count() < 0) throw std::logic_error("Using uninitialized throttle object!");
  const auto now = std::chrono::steady_clock::now();
  if (now - last > period) {
    last = now;
    return true;
  }
  return false;
}

void content_worker_wakeup::wake() {
  boost::lock_guard<boost::mutex> guard(lock_);
  woken_ = true;
  changed_.notify_all();
}

void content_worker_wakeup::wait(std::chrono::milliseconds period) {
  boost::unique_lock<boost::mutex> guard(lock_);
  changed_.wait_for(guard, boost::chrono::milliseconds(period.count()), [this] { return woken_; });
  woken_ = false;
}

BrowserLoadState::BrowserLoadState(const tools::module_wstring& address) : url(address) {
  progress.set_divisor(200.0f);
  progress.restart();
}

// ---------------------------------------------------------------------------
// ServicePluginListener

ServicePluginListener::ServicePluginListener(std::weak_ptr<BrowserContentData> data,
                                             std::shared_ptr<PluginListener> target)
    : ProxyPluginListener(std::move(target)), content_data_(std::move(data)) {}

ServicePluginListener::~ServicePluginListener() = default;

void ServicePluginListener::detach() {
  std::lock_guard<std::mutex> g(guard_);
  content_data_.reset();
}

void ServicePluginListener::OnNavigate(const char16_t* url, bool) {
  report_navigation(url, true, 0);
}

void ServicePluginListener::OnNavigateOfLoad(const char16_t* url, std::uint32_t load) {
  report_navigation(url, true, load);
}

void ServicePluginListener::OnLoadNotSent(const char16_t* url) {
  report_navigation(url, false, 0);
  OnDocumentComplete();
}

void ServicePluginListener::report_navigation(const char16_t* url, bool sent, std::uint32_t load) {
  const tools::module_wstring address = url != nullptr ? url : u"";
  bool same = false;
  std::shared_ptr<BrowserContentData> data;
  auto state = std::make_shared<BrowserLoadState>(address);
  state->load = load;
  if (!sent) {
    // No injection phase: the load start is reported at the worker's next
    // cycle, as for a page that gets no script.
    state->injection_pending = false;
    state->load_start_pending = true;
  }
  {
    std::lock_guard<std::mutex> g(guard_);
    data = content_data_.lock();
    if (!data) return;
    if (sent) {
      data->engine_page_has_script = false;
      data->focus_takes_keys = false;
    } else {
      // The engine still shows the page it had, with the script that page
      // was given: the script stays usable exactly when it was.
      state->script_ready = data->engine_page_has_script.load();
    }
    data->set_load_state(state);
    data->load_pending = false;
    data->replaced_completions = 0;
    if (load > data->newest_load) data->newest_load = load;
    if (data->provider != nullptr) data->provider->set_state(detail::BrowserState::loading, data->browser_id);
    if (data->current_url == address) {
      same = true;
    } else {
      data->current_url = address;
    }
  }
  ProxyPluginListener::OnNavigate(address.c_str(), same);
  state->navigation_reported = true;
  data->worker_wakeup->wake();
}

void ServicePluginListener::OnLoadAsked() {
  std::lock_guard<std::mutex> g(guard_);
  std::shared_ptr<BrowserContentData> data = content_data_.lock();
  if (!data) return;
  std::shared_ptr<BrowserLoadState> state = data->current_load_state();
  // The load under way, asked for or with its page still loading, ends
  // with a completion of its own once the engine takes the new one; a
  // numbered page's completion is known by its number.
  if (data->load_pending || (state && !state->document_complete && state->load == 0))
    ++data->replaced_completions;
  data->load_pending = true;
  data->set_load_state(nullptr);
}

void ServicePluginListener::OnLoadStopped() {
  std::lock_guard<std::mutex> g(guard_);
  std::shared_ptr<BrowserContentData> data = content_data_.lock();
  if (!data || !data->load_pending) return;
  // The engine still ends the stopped load, and each it replaced, with a
  // completion of its own, which may come after the next load was asked:
  // it is not that load's.
  const int owed = data->replaced_completions + 1;
  end_pending_load(*data, false);
  data->replaced_completions = owed;
}

void ServicePluginListener::end_pending_load(BrowserContentData& data, bool report) {
  // The engine keeps the page it had, with the script that page was given;
  // no navigation and no load start are reported for it.
  data.load_pending = false;
  data.replaced_completions = 0;
  auto state = std::make_shared<BrowserLoadState>(data.current_url);
  state->injection_pending = false;
  state->script_ready = data.engine_page_has_script.load();
  state->navigation_reported = true;
  state->load_start_reported = true;
  state->document_complete = true;
  state->completion_reported = !report;
  state->injection_step_due = false;
  // Finished as well: a step of the progress's fiber that read the value
  // before it was set rises to 100 again.
  state->progress.set_finished(true);
  state->progress.set_value(100.0f);
  state->progress_percent = 100;
  data.set_load_state(state);
  if (report) data.worker_wakeup->wake();
}

void ServicePluginListener::OnDocumentComplete() {
  std::lock_guard<std::mutex> g(guard_);
  std::shared_ptr<BrowserContentData> data = content_data_.lock();
  if (!data) return;
  std::shared_ptr<BrowserLoadState> state = data->current_load_state();
  // No page since the load asked for: the end of that load, or of one it
  // replaced. Owed completions (of loads replaced, or of a load stopped
  // before its navigation) go first; a navigation clears the count, so a
  // page's own completion is never taken for one.
  if (!state) {
    end_pageless_load(*data);
    return;
  }
  if (data->replaced_completions > 0) {
    --data->replaced_completions;
    return;
  }
  if (data->provider != nullptr) data->provider->set_state(detail::BrowserState::loaded, data->browser_id);
  state->document_complete = true;
  state->injection_step_due = true;
  data->worker_wakeup->wake();
}

void ServicePluginListener::OnDocumentCompleteOfLoad(std::uint32_t load) {
  if (load == 0) return OnDocumentComplete();
  std::lock_guard<std::mutex> g(guard_);
  std::shared_ptr<BrowserContentData> data = content_data_.lock();
  if (!data) return;
  std::shared_ptr<BrowserLoadState> state = data->current_load_state();
  if (state && state->load == load) {
    if (data->provider != nullptr) data->provider->set_state(detail::BrowserState::loaded, data->browser_id);
    state->document_complete = true;
    state->injection_step_due = true;
    data->worker_wakeup->wake();
    return;
  }
  // A page replaced since (its navigation came before the one shown), or
  // the page the view left for a load asked for.
  if (load <= data->newest_load) return;
  // A load that had no page: the end of the load asked for, when it was
  // not owed to one replaced or stopped. One the page began itself and
  // that ended without a page leaves the page shown as it is.
  end_pageless_load(*data);
}

void ServicePluginListener::end_pageless_load(BrowserContentData& data) {
  if (data.replaced_completions > 0) {
    --data.replaced_completions;
    return;
  }
  // The end of the load asked for without a page (it failed before it had
  // one, or the engine gave it up for a script address).
  if (!data.load_pending) return;
  if (data.provider != nullptr) data.provider->set_state(detail::BrowserState::loaded, data.browser_id);
  end_pending_load(data, true);
}

void ServicePluginListener::OnConsoleMessage(const char16_t* text) {
  std::lock_guard<std::mutex> g(guard_);
  std::shared_ptr<BrowserContentData> data = content_data_.lock();
  if (!data) return;
  const tools::module_wstring line = text != nullptr ? text : u"";
  bool takesKeys = false;
  if (page_script::read_focus_report(line, takesKeys)) {
    data->focus_takes_keys = takesKeys;
    return;
  }
  // Lines of a page that is still being injected are kept too: an engine
  // that reports console output itself reports the lines a page writes
  // while it loads only here.
  if (!data->current_load_state()) return;
  data->console_lines.push_back(line);
  while (data->console_lines.size() > BrowserContent::kConsoleQueueLimit) data->console_lines.pop_front();
  data->worker_wakeup->wake();
}

bool ServicePluginListener::take_console_line(tools::module_wstring& line) {
  std::lock_guard<std::mutex> g(guard_);
  std::shared_ptr<BrowserContentData> data = content_data_.lock();
  if (!data || data->console_lines.empty()) return false;
  line = std::move(data->console_lines.front());
  data->console_lines.pop_front();
  return true;
}

void ServicePluginListener::OnPan(int x, int y) {
  { std::lock_guard<std::mutex> g(guard_); }
  ProxyPluginListener::OnPan(x, y);
}

void ServicePluginListener::OnKeyEvent(std::uint32_t key, std::uint32_t flags) {
  { std::lock_guard<std::mutex> g(guard_); }
  ProxyPluginListener::OnKeyEvent(key, flags);
}

void ServicePluginListener::XOnBrowserReady(void* handle) {
  {
    std::lock_guard<std::mutex> g(guard_);
    std::shared_ptr<BrowserContentData> data = content_data_.lock();
    if (data) {
      data->plugin_window = reinterpret_cast<std::intptr_t>(handle);
      if (data->provider != nullptr)
        data->provider->set_state(detail::BrowserState::loaded, data->browser_id);
    }
  }
  ProxyPluginListener::XOnBrowserReady(handle);
}

// ---------------------------------------------------------------------------
// BrowserContent

BrowserContent::BrowserContent(PluginProvider* provider, std::shared_ptr<PluginListener> listener,
                               content_timing timing) {
  auto data = std::make_shared<BrowserContentData>();
  data->owner = this;
  data->timing = timing;
  data->console_throttle.arm(timing.console_poll);
  data->selection_throttle.arm(timing.selection_poll);
  data->load_status_throttle.arm(timing.load_status_poll);
  data->service_listener = std::make_shared<ServicePluginListener>(data, listener);
  data->listener = std::move(listener);
  data->provider = provider;
  {
    std::lock_guard<std::mutex> g(slot_lock_);
    data_ = data;
  }
  if (provider != nullptr) {
    try {
      std::weak_ptr<BrowserContentData> weak = data;
      data->crash_repaint_fiber = provider->fiber_host().start_fiber([weak] {
        auto d = weak.lock();
        if (!d || d->provider == nullptr) return;
        const process_status::E status = d->provider->process_status();
        if (status == process_status::crashed || status == process_status::hung_terminated)
          d->provider->repaint_embedder(d->browser_id);
      });
    } catch (const std::exception&) {
      // No host process: nothing to repaint.
    }
  }
  data->worker = boost::thread([this] { run_worker(); });
}

BrowserContent::~BrowserContent() {
  std::shared_ptr<BrowserContentData> data = this->data();
  if (!data) return;
  tools::fiber_host::cancel(data->crash_repaint_fiber);
  tools::fiber_host::wait(data->crash_repaint_fiber);
  if (data->provider != nullptr) data->provider->set_state(detail::BrowserState::closing, data->browser_id);
  data->worker.interrupt();
  data->worker.join();
  {
    std::lock_guard<std::mutex> g(slot_lock_);
    data_.reset();
  }
  if (data->provider != nullptr && data->browser_id >= 0) data->provider->destroy_browser(data->browser_id);
  data->service_listener->detach();
}

void BrowserContent::set_instance_id(int id) {
  if (auto d = data()) d->browser_id = id;
}

std::shared_ptr<BrowserContentData> BrowserContent::data() const {
  std::lock_guard<std::mutex> g(slot_lock_);
  return data_;
}

std::shared_ptr<ServicePluginListener> BrowserContent::service_listener() const {
  auto d = data();
  return d ? d->service_listener : nullptr;
}

std::shared_ptr<BrowserLoadState> BrowserContent::load_state() const {
  auto d = data();
  return d ? d->current_load_state() : nullptr;
}

tools::module_wstring BrowserContent::get_plugin_summ() const {
  auto d = data();
  if (!d || d->provider == nullptr) return tools::module_wstring();
  return d->provider->plugin_summary(d->browser_id);
}

bool BrowserContent::CanUseScript() const {
  auto state = load_state();
  return state && state->script_ready;
}

bool BrowserContent::FocusTakesKeys() const {
  auto d = data();
  return d && CanUseScript() && d->focus_takes_keys;
}

void BrowserContent::run_script(const tools::module_wstring& script) const {
  auto d = data();
  if (d && d->provider != nullptr) d->provider->run_javascript(script, d->browser_id, false);
}

struct pending_answer::answer_slot {
  std::mutex lock;
  std::condition_variable done;
  bool answered = false;
  script_answer answer;
};

bool pending_answer::answered() const {
  if (!slot_) return true;
  std::lock_guard<std::mutex> g(slot_->lock);
  return slot_->answered;
}

tools::module_wstring pending_answer::wait() const {
  script_answer answer = wait_answer();
  return answer.failed ? tools::module_wstring() : std::move(answer.text);
}

script_answer pending_answer::wait_answer() const {
  if (!slot_) return script_answer();
  std::unique_lock<std::mutex> g(slot_->lock);
  // Waited in slices: a host known gone answers nothing more.
  while (!slot_->answered) {
    const auto now = data_ ? data_->timing.script_now() : std::chrono::steady_clock::now();
    if (now >= deadline_) break;
    if (data_ && data_->provider != nullptr && !data_->provider->is_process_running() &&
        data_->provider->process_status() != process_status::not_responding)
      break;
    slot_->done.wait_for(
        g, std::min<std::chrono::steady_clock::duration>(deadline_ - now, std::chrono::milliseconds(20)));
  }
  return slot_->answered ? slot_->answer : script_answer();
}

tools::module_wstring BrowserContent::run_script_and_wait(const tools::module_wstring& script) const {
  return start_script(script).wait();
}

pending_answer BrowserContent::start_script(const tools::module_wstring& script) const {
  pending_answer pending;
  auto d = data();
  if (!d || d->provider == nullptr) return pending;
  auto slot = std::make_shared<pending_answer::answer_slot>();
  pending.slot_ = slot;
  pending.data_ = d;
  pending.deadline_ = d->timing.script_now() + d->timing.script_wait;
  d->provider->run_javascript(
      script, tools::ipc::make_cancellable_response_handler([slot](tools::ipc::imessage reply) {
        script_result_reply read;
        read_script_result_reply(reply, read);
        script_answer answer;
        answer.failed = read.failed;
        answer.text = std::move(read.failed ? read.error_text : read.result);
        std::lock_guard<std::mutex> g(slot->lock);
        slot->answer = std::move(answer);
        slot->answered = true;
        slot->done.notify_all();
      }),
      d->browser_id, false);
  return pending;
}

void BrowserContent::run_worker() {
  try {
    for (;;) {
      std::chrono::milliseconds period;
      std::shared_ptr<content_worker_wakeup> wakeup;
      {
        std::shared_ptr<BrowserContentData> d = data();
        if (!d) return;
        period = d->timing.worker_period;
        wakeup = d->worker_wakeup;
        if (d->console_throttle.ready()) poll_console_log();
        if (d->selection_throttle.ready()) poll_selection();
        {
          // A step the period allows, or one a new page or its completion
          // made due; the next try is paced from this one.
          std::shared_ptr<BrowserLoadState> state = d->current_load_state();
          const bool due = state && state->injection_step_due.exchange(false);
          const bool paced = d->load_status_throttle.ready();
          if (due && !paced) d->load_status_throttle.last = std::chrono::steady_clock::now();
          if (due || paced) manageLoadStatus(state);
        }
        std::shared_ptr<BrowserLoadState> state = d->current_load_state();
        if (state && state->load_start_pending && state->navigation_reported) {
          state->load_start_reported = true;
          state->load_start_pending = false;
          d->listener->OnLoadStarted();
        }
        // Lines the page wrote while its injection ran wait for the page's
        // load start, so that they land in the page's console.
        if (!state || state->load_start_reported) {
          tools::module_wstring line;
          for (int i = 0; i < kConsoleLinesPerCycle && d->service_listener->take_console_line(line); ++i)
            d->listener->OnConsoleMessage(line.c_str());
        }
        if (state) {
          if (state->load_start_reported && state->document_complete && !state->completion_reported) {
            state->completion_reported = true;
            d->listener->OnDocumentComplete();
            if (no_page(state->url)) {
              state->progress.set_value(100.0f);
            } else {
              state->progress.set_finished(true);
            }
          }
          state->progress_percent = static_cast<int>(state->progress.value());
        }
      }
      wakeup->wait(period);
    }
  } catch (const boost::thread_interrupted&) {
  }
}

void BrowserContent::manageLoadStatus(const std::shared_ptr<BrowserLoadState>& state) {
  if (!state || !state->injection_pending) return;
  auto d = data();
  if (!d) return;
  auto give_up = [&state] {
    state->injection_pending = false;
    state->load_start_pending = true;
  };
  if (!d->script_enabled) return give_up();
  const process_status::E status =
      d->provider != nullptr ? d->provider->process_status() : process_status::created;
  if (status != process_status::running && status != process_status::not_responding) {
    give_up();
    d->service_listener->OnDocumentComplete();
    return;
  }
  if (no_page(state->url)) return give_up();
  const tools::module_wstring& script = get_global_application_settings().page_script;
  if (!state->document_complete) {
    if (d->provider->flags().script_wait_for_document) return;
    if (equals_ignoring_case(run_script_and_wait(script), u"OK")) {
      state->script_ready = true;
      d->engine_page_has_script = true;
      give_up();
    }
    return;
  }
  if (state->injection_tries >= kInjectionTries) return;
  const int tries = ++state->injection_tries;
  const tools::module_wstring answer = run_script_and_wait(script);
  if (equals_ignoring_case(answer, u"OK")) {
    state->script_ready = true;
    d->engine_page_has_script = true;
    give_up();
  } else if (equals_ignoring_case(answer, u"ERR") || tries >= kInjectionTries) {
    give_up();
  }
}

void BrowserContent::poll_console_log() {
  if (!CanUseScript()) return;
  auto d = data();
  const tools::module_wstring answer = run_script_and_wait(page_script::kConsolePoll);
  for (const auto& line : page_script::console_lines(answer)) {
    bool takesKeys = false;
    if (page_script::read_focus_report(line, takesKeys)) {
      d->focus_takes_keys = takesKeys;
    } else {
      d->listener->OnConsoleMessage(line.c_str());
    }
  }
}

void BrowserContent::poll_selection() {
  auto d = data();
  if (!d || !d->element_marking || !CanUseScript()) return;
  tools::module_wstring answer = run_script_and_wait(page_script::kSelectionPoll);
  if (answer.empty()) return;
  int source = 0;
  if (answer[0] == u'#') {
    answer.erase(0, 1);
    source = 1;
  }
  std::shared_ptr<PluginListener> listener = d->listener;
  std::shared_ptr<halcyne::HalcyneBrowser> document;
  {
    boost::lock_guard<boost::recursive_mutex> g(d->lock);
    document = d->document;
  }
  const html::ConditionTarget& target = engine_tree_target(d->provider);
  // The page's trees held from the start: a newer load may replace them.
  auto keep = std::make_shared<html::MetaTree>(document ? document->get_meta_tree(target) : html::MetaTree());
  const html::HtmlNode* root = keep->root();
  const html::HtmlNode* node = root ? html::utils::get_node_from_path(root, answer, false) : nullptr;
  if (node == nullptr) {
    if (source == 0)
      d->provider->dispatch_asynchronously([listener] { listener->OnElementSelected(nullptr, 3); });
    return;
  }
  d->provider->dispatch_asynchronously([listener, node, source, keep] {
    listener->OnElementSelected(node, source);
    keep->clear();
  });
}

void BrowserContent::request_page_size(bool script_only) const {
  request_page_size_of(data(), script_only);
}

// Made from the data alone: the fallback runs from a reply handler, when the
// content itself may be gone.
void request_page_size_of(const std::shared_ptr<BrowserContentData>& d, bool script_only) {
  if (!d || d->provider == nullptr) return;
  PluginProvider* provider = d->provider;
  std::weak_ptr<BrowserContentData> weak = d;
  const bool mobile = provider->is_mobile_browser();
  auto answer = [weak, mobile](const tools::module_wstring& text) {
    auto data = weak.lock();
    if (!data) return;
    for (const auto& size : page_script::page_size_reports(text, mobile))
      data->listener->OnPageSize(size.first, size.second);
  };
  if (!script_only && provider->flags().page_size_query) {
    const int id = d->browser_id;
    provider->query_page_size(
        tools::ipc::make_cancellable_response_handler([weak](tools::ipc::imessage reply) {
          const std::int32_t width = reply.read<std::int32_t>();
          const std::int32_t height = reply.read<std::int32_t>();
          auto data = weak.lock();
          if (!data) return;
          if (width == 0 && height == 0) {
            // The plugin cannot tell: the page script measures.
            request_page_size_of(data, true);
            return;
          }
          data->listener->OnPageSize(width, height);
        }),
        id);
    return;
  }
  std::shared_ptr<BrowserLoadState> state = d->current_load_state();
  if (!state || !state->script_ready) return;
  answer(tools::module_wstring());
  provider->run_javascript(mobile ? tools::module_wstring(page_script::kFallbackSize)
                                  : tools::module_wstring(page_script::kDocumentSize),
                           tools::ipc::make_cancellable_response_handler(
                               [answer](tools::ipc::imessage reply) { answer(read_answer(reply)); }),
                           d->browser_id, false);
}

}  // namespace detail2
}  // namespace qvengine
