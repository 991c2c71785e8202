/*
 * Keeps a locked table of named text values, saves it to disk and posts it to a URL. start fills a
 * fresh shared state before it launches the background thread, which then loops over save, wait,
 * minute count and upload. stop ends that thread first and then makes a last upload attempt and
 * save itself. Callers change values through handles that carry the recursive lock, while an
 * upload releases the lock for the time of the request. An answer with status 200 moves the last
 * upload time, on which the interval checks rest.
 */
#include "engine/statistics/statistics_manager.h"

#include <unistd.h>

#include <atomic>
#include <stdexcept>
#include <utility>

#include <boost/date_time/gregorian/gregorian.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/thread/lock_guard.hpp>

#include "engine/statistics/machine_identifier.h"
#include "engine/statistics/statistics_manager_impl.h"
#include "engine/statistics/text_conversions.h"
#include "tools/utf_conversion.h"

namespace qvengine {

namespace pt = boost::posix_time;
namespace gr = boost::gregorian;

namespace {

// Percent-encodes the units that frame the upload body, so a text cannot add
// or split fields. Everything else goes as it is.
void append_field(std::u16string& body, const tools::module_wstring& text) {
  for (char16_t unit : text) {
    switch (unit) {
      case u'&':
        body += u"%26";
        break;
      case u'=':
        body += u"%3D";
        break;
      case u'%':
        body += u"%25";
        break;
      case u'+':
        body += u"%2B";
        break;
      case u'\r':
        body += u"%0D";
        break;
      case u'\n':
        body += u"%0A";
        break;
      default:
        body.push_back(unit);
    }
  }
}

std::u16string decimal(unsigned number) {
  const tools::module_wstring text = detail::to_decimal_wstring(number);
  return std::u16string(text.begin(), text.end());
}

// Ends the statistics thread of state, if it runs, and lets go of its handle
// (which holds the thread's shared reference to state).
void end_thread(statistics_manager::impl& state) {
  // join can itself throw, for example when the calling thread is interrupted. The thread is then
  // detached below and keeps the state alive through its own reference.
  try {
    if (state.thread.joinable()) {
      state.thread.interrupt();
      state.thread.join();
    }
  } catch (...) {
  }
  if (state.thread.joinable()) state.thread.detach();
  state.thread = boost::thread();
}

std::atomic<bool> g_instance_destroyed{false};

// The destructor body runs before the manager member is destroyed, so instance() already throws
// while the manager is being torn down.
struct instance_holder {
  ~instance_holder() { g_instance_destroyed = true; }
  statistics_manager manager;
};

}  // namespace

// 1400 is the earliest year a Boost gregorian date accepts, so the time since this value exceeds
// any realistic interval and an upload counts as due.
pt::ptime never_sent() {
  return pt::ptime(gr::date(1400, gr::Jan, 1));
}

statistics_environment::statistics_environment()
    : now([] { return pt::second_clock::local_time(); }),
      wait([](pt::time_duration interval) {
        boost::this_thread::sleep_for(boost::chrono::milliseconds(interval.total_milliseconds()));
      }),
      cycle(pt::seconds(63)),
      daily_interval(pt::hours(24)),
      window_resend(pt::minutes(5)),
      machine_id_file("/etc/machine-id"),
      user_id(static_cast<std::uint32_t>(::getuid())) {}

// ---------------------------------------------------------------------------
// State

statistics_manager::impl::impl(const statistics_environment& settings)
    : last_send(never_sent()), environment(settings) {}

statistics_manager::impl::~impl() {
  // Normally ended by stop; a thread left running must not end the process.
  if (thread.joinable()) thread.detach();
}

pt::ptime statistics_manager::impl::now() const {
  const pt::ptime time = environment.now();
  // Fractions are cut off because to_simple_string would otherwise write them into the store's
  // time line.
  return pt::ptime(time.date(), pt::seconds(time.time_of_day().total_seconds()));
}

tools::module_wstring statistics_manager::impl::store_path() const {
  boost::lock_guard<boost::recursive_mutex> guard(lock);
  return folder + u"/stats.dat";
}

tools::module_wstring statistics_manager::impl::machine_id() const {
  return detail::machine_id(environment.machine_id_file, environment.user_id);
}

void statistics_manager::impl::first_run() {
  boost::lock_guard<boost::recursive_mutex> guard(lock);
  identifier = machine_id();
  last_send = never_sent();
  // On 5 March 2024 installed_on_s becomes "5.3.2024" and first_run_p "2024-Mar-05", the form
  // send_in_first_run_window parses back.
  const gr::date today = now().date();
  const std::u16string installed = decimal(today.day()) + u"." + decimal(today.month()) + u"." +
                                   decimal(static_cast<unsigned>(today.year()));
  values[u"installed_on_s"] = tools::module_wstring(installed.data(), installed.size());
  const std::u16string first = utf8_to_std_wstring(gr::to_simple_string(today));
  values[u"first_run_p"] = tools::module_wstring(first.data(), first.size());
}

detail::statistics_value statistics_manager::impl::value(const tools::module_wstring& key) {
  // The lock is taken before the lookup, which may insert, and moves into the handle along with
  // the reference to the text. Other threads wait while a handle lives, so keep handles
  // short-lived.
  tools::detail::unique_sentry<boost::recursive_mutex> sentry(lock);
  tools::module_wstring& text = values[key];
  return detail::statistics_value(std::move(sentry), text, key);
}

std::u16string statistics_manager::impl::upload_text() const {
  boost::lock_guard<boost::recursive_mutex> guard(lock);
  // Identifier 12-34 and zoom_n 3 give "id=12-34&zoom_n=3&".
  std::u16string body = u"id=";
  append_field(body, identifier);
  body += u"&";
  for (const auto& entry : values) {
    if (!entry.first.empty() && entry.first.back() == u'p') continue;
    append_field(body, entry.first);
    body += u"=";
    append_field(body, entry.second);
    body += u"&";
  }
  return body;
}

bool statistics_manager::impl::send() {
  http_request request;
  {
    boost::lock_guard<boost::recursive_mutex> guard(lock);
    if (url.empty()) return false;
    std::string bytes = std_wstring_to_utf8(upload_text());
    bytes.pop_back();  // the final "&"
    byte_buffer body;
    body.append(bytes.data(), bytes.size());
    request.method = "POST";
    try {
      parse_http_uri(request, tools::windows::utf16_to_utf8(url));
    } catch (const std::exception&) {
      return false;
    }
    set_body(std::move(body), request);
  }

  // The request runs without the lock, so value handles are not held up by
  // the network.
  http_response response;
  try {
    if (!send_http_request(response, request, environment.http_limits)) return false;
  } catch (const std::exception&) {
    return false;
  }

  // Locked again because last_send is shared. A failed request leaves it unchanged, so the upload
  // stays due.
  boost::lock_guard<boost::recursive_mutex> guard(lock);
  if (response.status_code != 200) return false;
  last_send = now();
  return true;
}

bool statistics_manager::impl::send_in_first_run_window(bool force) {
  {
    boost::lock_guard<boost::recursive_mutex> guard(lock);
    const tools::module_wstring& first = values[u"first_run_p"];
    if (first.empty()) return false;
    gr::date first_day;
    try {
      first_day = gr::from_simple_string(tools::windows::utf16_to_utf8(first.data(), first.size()));
    } catch (const std::exception&) {
      return false;
    }
    if (first_day.is_special()) return false;
    const pt::ptime current = now();
    // A first run on 10 March matches on 10 and 11 March, at 0 and 1 days; on 12 March the
    // difference is 2 and the window is over. A clock set back gives a negative difference, which
    // passes.
    if ((current.date() - first_day).days() > 1) return false;
    if (!force && current - last_send < environment.window_resend) return false;
  }
  return send();
}

void statistics_manager::impl::run() {
  try {
    for (;;) {
      try {
        save();
      } catch (const std::exception&) {
      }
      // An interruption here leaves the loop: boost::thread_interrupted is not a std::exception,
      // so the inner handlers let it through to the one outside.
      environment.wait(environment.cycle);
      value(u"minutes_running_n") += 1;
      // After an upload here, the save at the top of the loop stores its time. False can mean
      // outside the window, too soon or failed, and the daily check follows in each case.
      if (send_in_first_run_window(false)) continue;
      bool due = false;
      {
        boost::lock_guard<boost::recursive_mutex> guard(lock);
        due = now() - last_send >= environment.daily_interval;
      }
      if (due && send()) {
        try {
          save();
        } catch (const std::exception&) {
        }
      }
    }
  } catch (const boost::thread_interrupted&) {
    // stop: the normal end.
  } catch (const std::exception&) {
    // Nothing to report to; the next start runs a new thread.
  }
}

// ---------------------------------------------------------------------------
// Manager

statistics_manager::statistics_manager(statistics_environment environment)
    : environment_(std::move(environment)) {}

statistics_manager::~statistics_manager() {
  stop();
}

statistics_manager& statistics_manager::instance() {
  if (g_instance_destroyed) throw std::logic_error("Dead Reference Detected");
  static instance_holder holder;
  return holder.manager;
}

void statistics_manager::start(const tools::module_wstring& folder, const tools::module_wstring& url) {
  if (impl_) end_thread(*impl_);
  const std::shared_ptr<impl> state = std::make_shared<impl>(environment_);
  impl_ = state;
  {
    boost::lock_guard<boost::recursive_mutex> guard(state->lock);
    state->folder = folder;
    state->url = url;
  }
  if (!state->load()) {
    try {
      state->save();
    } catch (const std::exception&) {
    }
  }
  // Started last, once the state is filled. The lambda copies the shared pointer, so the thread
  // keeps its state even when a later start replaces impl_.
  state->thread = boost::thread([state] { state->run(); });
}

void statistics_manager::stop() {
  const std::shared_ptr<impl> state = impl_;
  if (!state) return;
  // The thread is ended first so that its uploads and saves do not mix with the final ones here.
  // These have separate handlers, so a failed upload does not prevent the save.
  end_thread(*state);
  try {
    state->send_in_first_run_window(true);
  } catch (...) {
  }
  try {
    state->save();
  } catch (...) {
  }
}

detail::statistics_value statistics_manager::get_value(const tools::module_wstring& key) {
  const std::shared_ptr<impl> state = impl_;
  if (!state) throw std::logic_error("statistics system is not yet initialized!");
  return state->value(key);
}

void send_statistics_if_due(statistics_manager& manager) {
  const std::shared_ptr<statistics_manager::impl> state = manager.impl_;
  if (!state) return;
  bool due = false;
  {
    boost::lock_guard<boost::recursive_mutex> guard(state->lock);
    // An age of exactly the interval is not due here, though it is in run. The guard must end
    // before send: the mutex is recursive, so an outer hold would keep it locked throughout the
    // request.
    due = state->now() - state->last_send > state->environment.daily_interval;
  }
  if (due && state->send()) {
    try {
      state->save();
    } catch (const std::exception&) {
    }
  }
}

}  // namespace qvengine
