/*
 * Runs a document's page loads on worker threads and tells listeners about them on one event
 * thread. load() numbers each load and starts run_load(), which fetches, decodes, builds trees and
 * publishes them; each stage is queued through post() and delivered by run_events(). The load
 * number together with load_open_ makes a superseded or stopped load's late results bounce off.
 * mutex_ guards the shared state, while call_mutex_ is held around each listener call and is taken
 * first when both are needed. Replaced trees live on for a while in retired_, and shut_down() ends
 * it all.
 */
#include "halcyne/document.h"

#include <boost/make_shared.hpp>

#include <algorithm>
#include <cstdio>
#include <set>

#include "halcyne/core.h"
#include "halcyne/html/tree_set_builder.h"
#include "halcyne/settings.h"
#include "halcyne/text_decoding.h"
#include "tools/utf_conversion.h"

namespace halcyne {

void HalcyneEventListener::on_load_started(const tools::module_wstring&) {}
void HalcyneEventListener::on_response_received() {}
void HalcyneEventListener::on_content_loaded() {}
void HalcyneEventListener::on_trees_ready() {}
void HalcyneEventListener::on_load_finished() {}
void HalcyneEventListener::on_load_failed(const tools::module_wstring&) {}
void HalcyneEventListener::on_css_changed() {}
HalcyneEventListener::~HalcyneEventListener() = default;

namespace detail {

namespace {

// How long trees replaced by a newer load stay readable through raw node
// pointers: far longer than a reader's walk from the root to a node and its
// meta_tree() takes, and short enough that a page the user has left is let
// go at once as a person sees it.
constexpr std::chrono::milliseconds kRetiredTreeLife{1000};

std::mutex g_live_mutex;
DocumentCore::AfterTreesStep g_after_trees_step;  // guarded by g_live_mutex
// Read and changed only with g_live_mutex held. The pointers are weak, so being listed keeps no
// document alive; create() prunes the expired ones.
std::vector<std::weak_ptr<DocumentCore>>& live_documents() {
  static std::vector<std::weak_ptr<DocumentCore>> all;
  return all;
}

tools::module_wstring wide(const std::string& utf8) {
  return tools::windows::utf8_to_utf16(utf8);
}

bool is_space(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

// The address as the engine loads it: white space around it dropped, an
// absolute path made a file:// address.
std::string normalise_address(const tools::module_wstring& uri) {
  // For the four units " /a " begin ends at 1 and end at 3, so two units are converted. Text that
  // is all white space leaves begin equal to end and gives an empty address, which is not treated
  // as a path.
  std::size_t begin = 0, end = uri.size();
  while (begin < end && is_space(uri[begin])) ++begin;
  while (end > begin && is_space(uri[end - 1])) --end;
  std::string address = tools::windows::utf16_to_utf8(uri.data() + begin, end - begin);
  if (!address.empty() && address[0] == '/') return file_uri_from_path(address);
  return address;
}

}  // namespace

std::shared_ptr<DocumentCore> DocumentCore::create() {
  std::shared_ptr<DocumentCore> core(new DocumentCore());
  std::lock_guard<std::mutex> lock(g_live_mutex);
  auto& all = live_documents();
  all.erase(std::remove_if(all.begin(), all.end(),
                           [](const std::weak_ptr<DocumentCore>& d) { return d.expired(); }),
            all.end());
  all.push_back(core);
  return core;
}

// Joins nothing. A running worker and the event thread each hold a shared_ptr to the core, so this
// is not reached while they run; once the event thread has started, only shut_down() makes it
// leave its loop and drop that pointer.
DocumentCore::~DocumentCore() = default;

// Takes strong pointers under g_live_mutex and stops the documents after letting it go, so that
// g_live_mutex and a document's mutex_ are not held together. Returns without waiting for the
// workers to end.
void DocumentCore::stop_all() {
  std::vector<std::shared_ptr<DocumentCore>> alive;
  {
    std::lock_guard<std::mutex> lock(g_live_mutex);
    for (const auto& d : live_documents())
      if (auto core = d.lock()) alive.push_back(core);
  }
  for (const auto& core : alive) core->stop(false);
}

void DocumentCore::set_after_trees_step(AfterTreesStep step) {
  std::lock_guard<std::mutex> lock(g_live_mutex);
  g_after_trees_step = std::move(step);
}

// Turns false as soon as the load has finished, failed or been stopped, not only when a newer one
// starts. The answer can be out of date on return, so publish() and post_locked() test again under
// their own lock.
bool DocumentCore::is_current(std::uint64_t load) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return !shutting_down_ && load == load_ && load_open_;
}

// A null listener is not stored and gets 0. One added twice gets two ids and is called twice for
// each event. run_events() collects ids when it takes an event off the queue, so a new listener
// may hear an event queued before it was added.
std::uint64_t DocumentCore::add_listener(boost::shared_ptr<HalcyneEventListener> listener) {
  if (!listener) return 0;
  std::lock_guard<std::mutex> lock(mutex_);
  std::uint64_t id = next_listener_++;
  listeners_.emplace_back(id, std::move(listener));
  return id;
}

// Once this returns on another thread, the listener is not in a call and gets no more. That caller
// may block until the call in progress ends, even another listener's, so it must not hold a lock
// which a listener needs. On the event thread the same wait would deadlock, since run_events()
// holds call_mutex_ around the call.
void DocumentCore::remove_listener(std::uint64_t id) {
  boost::shared_ptr<HalcyneEventListener> released;
  bool on_event_thread = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = listeners_.begin(); it != listeners_.end(); ++it)
      if (it->first == id) {
        released = std::move(it->second);
        listeners_.erase(it);
        break;
      }
    on_event_thread = boost::this_thread::get_id() == event_thread_id_;
  }
  if (on_event_thread) {
    // Called by a listener: the call in progress may be its own, so the
    // event thread releases it once the call has returned.
    std::lock_guard<std::mutex> lock(mutex_);
    released_on_event_thread_.push_back(std::move(released));
    return;
  }
  // A call that started before the removal ends before this returns.
  std::lock_guard<std::mutex> wait_for_call(call_mutex_);
  released.reset();
}

bool DocumentCore::valid() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return valid_;
}

// The address as given to load(), before trimming and before the fetch; the fetch's final address
// is kept in the tree set instead.
tools::module_wstring DocumentCore::uri() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return uri_;
}

std::string DocumentCore::charset() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return charset_;
}

std::shared_ptr<const html::detail::TreeSet> DocumentCore::published() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return published_;
}

// The raw pointer keeps nothing alive: it lasts while its set is published and for
// kRetiredTreeLife after that, or less if shut_down() comes first. Hold published() to keep the
// trees longer.
const html::HtmlNode* DocumentCore::tree(const html::ConditionTarget& target) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!published_) return nullptr;
  const html::detail::Tree* tree = published_->tree_for(target);
  return tree != nullptr ? tree->root() : nullptr;
}

html::MetaTree DocumentCore::meta_tree(const html::ConditionTarget& target) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!published_) return html::MetaTree();
  return html::MetaTree(published_, published_->tree_for(target));
}

void DocumentCore::set_clock_for_testing(Clock clock) {
  std::lock_guard<std::mutex> lock(mutex_);
  clock_ = std::move(clock);
}

std::size_t DocumentCore::retired_count_for_testing() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return retired_.size();
}

std::shared_ptr<css::CssDocumentStyles> DocumentCore::css_side() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return css_side_;
}

// Keeps two generations. With A current and B retired, publishing C frees B, retires A and makes C
// current. load() leaves both in place, so the earlier load's styles stay readable until the new
// ones come. The viewport is set before the swap, so readers do not get styles without it.
bool DocumentCore::publish_css_side(std::uint64_t load, std::shared_ptr<css::CssDocumentStyles> styles) {
  std::shared_ptr<css::CssDocumentStyles> released;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (shutting_down_ || load != load_ || !load_open_) return false;
    if (styles) styles->set_viewport(viewport_);
    released = std::move(retired_css_side_);
    retired_css_side_ = std::move(css_side_);
    css_side_ = std::move(styles);
  }
  // The oldest read goes outside the lock: its sheets may be large.
  released.reset();
  return true;
}

// An unusable viewport is ignored and the last good one stays. The retired styles are updated as
// well, because readers may still hold them.
void DocumentCore::set_viewport(const css::CssViewport& viewport) {
  if (!viewport.usable()) return;
  std::lock_guard<std::mutex> lock(mutex_);
  viewport_ = viewport;
  for (const auto& styles : {css_side_, retired_css_side_})
    if (styles) styles->set_viewport(viewport);
}

css::CssViewport DocumentCore::viewport() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return viewport_;
}

// Does not ask for an open load, unlike post_locked(), so a style change is also heard after the
// load has finished.
void DocumentCore::notify_css_changed() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (shutting_down_) return;
  ensure_event_thread_locked();
  queue_.push_back(Event{kCss, load_, tools::module_wstring()});
  wake_.notify_one();
}

// The one gate for load events. The first kFinished or kFailed closes the load, so whatever its
// worker posts later is refused and listeners hear at most one ending. Events already queued are
// not withdrawn: load(A) followed at once by load(B) delivers A's start, A's failure, then B's
// start.
bool DocumentCore::post_locked(std::uint64_t load, int slot, tools::module_wstring text) {
  if (shutting_down_ || load != load_ || !load_open_) return false;
  if (slot == kFinished || slot == kFailed) {
    load_open_ = false;
    progress_ = 100;
  }
  ensure_event_thread_locked();
  queue_.push_back(Event{slot, load, std::move(text)});
  wake_.notify_one();
  return true;
}

bool DocumentCore::post(std::uint64_t load, int slot, tools::module_wstring text) {
  std::lock_guard<std::mutex> lock(mutex_);
  return post_locked(load, slot, std::move(text));
}

// Must run before load_ moves on and before cancel_ is replaced, or the failure and the
// cancellation would go to the new load. A load that has already ended gets no second event.
void DocumentCore::end_current_locked(const char* reason) {
  if (load_open_) post_locked(load_, kFailed, wide(reason));
  if (cancel_) cancel_->cancel();
}

// Trees retired at 5000 ms are still kept at 5900 and may go from 6000 on. Both load() and
// publish() call this; usually load() has already moved the old trees out, and publish() then
// finds none to retire.
void DocumentCore::retire_locked() {
  auto now = clock_ ? clock_() : std::chrono::steady_clock::now();
  retired_.erase(std::remove_if(retired_.begin(), retired_.end(),
                                [&](const auto& entry) { return now - entry.first >= kRetiredTreeLife; }),
                 retired_.end());
  if (published_) {
    retired_.emplace_back(now, std::move(published_));
    // The event thread lets the trees go when their time is up, also when
    // no newer load comes.
    wake_.notify_all();
  }
  published_.reset();
}

// With entries retired at 100, 600 and 1300 ms and the clock at 1650, the first two go and the
// third stays. True means the lock was dropped for a while, so the caller must look at the queue
// and shutting_down_ again.
bool DocumentCore::release_expired_locked(std::unique_lock<std::mutex>& lock) {
  auto now = clock_ ? clock_() : std::chrono::steady_clock::now();
  // Retired in order: the expired ones come first.
  auto kept = std::find_if(retired_.begin(), retired_.end(),
                           [&](const auto& entry) { return now - entry.first < kRetiredTreeLife; });
  if (kept == retired_.begin()) return false;
  std::vector<std::shared_ptr<const html::detail::TreeSet>> released;
  for (auto it = retired_.begin(); it != kept; ++it) released.push_back(std::move(it->second));
  retired_.erase(retired_.begin(), kept);
  // A large page's trees take a while to free: not under the lock.
  lock.unlock();
  released.clear();
  lock.lock();
  return true;
}

void DocumentCore::ensure_event_thread_locked() {
  if (event_thread_ || shutting_down_) return;
  auto self = shared_from_this();
  event_thread_ = std::make_shared<boost::thread>([self] { self->run_events(); });
  event_thread_id_ = event_thread_->get_id();
}

void DocumentCore::run_events() {
  while (true) {
    Event event;
    std::vector<std::uint64_t> ids;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      while (!shutting_down_ && queue_.empty()) {
        if (release_expired_locked(lock)) continue;
        if (retired_.empty()) {
          wake_.wait(lock);
        } else {
          // Until the oldest replaced trees' time is up (measured by the
          // document's clock, waited by the steady one).
          auto now = clock_ ? clock_() : std::chrono::steady_clock::now();
          auto left = std::chrono::duration_cast<std::chrono::steady_clock::duration>(kRetiredTreeLife) -
                      (now - retired_.front().first);
          // Trees retired at 5000 ms and seen at 5300 give a wait of 700 ms. The floor of 1 ms
          // keeps a zero or negative remainder from turning the loop into a busy spin.
          wake_.wait_for(lock,
                         std::max(left, std::chrono::steady_clock::duration(std::chrono::milliseconds(1))));
        }
      }
      // Events still queued at shutdown are dropped, not delivered.
      if (shutting_down_) {
        queue_.clear();
        return;
      }
      event = std::move(queue_.front());
      queue_.pop_front();
      for (const auto& entry : listeners_) ids.push_back(entry.first);
    }
    for (std::uint64_t id : ids) {
      std::vector<boost::shared_ptr<HalcyneEventListener>> released;
      {
        std::lock_guard<std::mutex> call(call_mutex_);
        // The listener is looked up at the call: one removed meanwhile is not
        // called, and its owner waits for call_mutex_ before releasing it.
        HalcyneEventListener* listener = nullptr;
        {
          std::lock_guard<std::mutex> lock(mutex_);
          if (!shutting_down_)
            for (const auto& registered : listeners_)
              if (registered.first == id) listener = registered.second.get();
        }
        // mutex_ is free during the call, so a listener may call load(), stop() or
        // remove_listener(). The raw pointer stays good because call_mutex_ is held: removal on
        // another thread waits for it, and removal on this one parks the pointer in
        // released_on_event_thread_.
        if (listener != nullptr) {
          try {
            switch (event.slot) {
              case kStarted:
                listener->on_load_started(event.text);
                break;
              case kResponse:
                listener->on_response_received();
                break;
              case kContent:
                listener->on_content_loaded();
                break;
              case kTrees:
                listener->on_trees_ready();
                break;
              case kFinished:
                listener->on_load_finished();
                break;
              case kFailed:
                listener->on_load_failed(event.text);
                break;
              case kCss:
                listener->on_css_changed();
                break;
            }
          } catch (...) {
            // A listener's failure is its own; the other listeners still hear.
          }
        }
        // Listeners removed by a call on this thread go after the call.
        std::lock_guard<std::mutex> lock(mutex_);
        released.swap(released_on_event_thread_);
      }
      // Runs with both mutexes released, so a listener's destructor may call back into the
      // document.
      released.clear();
    }
  }
}

void DocumentCore::load(const tools::module_wstring& uri) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (shutting_down_) return;
  end_current_locked("Superseded by a newer load");
  // Reap the workers of earlier loads that have ended.
  if (worker_.thread) old_workers_.push_back(std::move(worker_));
  worker_ = Worker();
  for (auto it = old_workers_.begin(); it != old_workers_.end();) {
    // Joining under mutex_ cannot deadlock here: done is set after run_load() has returned, when
    // the worker no longer needs that lock. Workers still running stay listed so that shut_down()
    // can pass them on.
    if (it->done->load()) {
      if (it->thread->joinable()) it->thread->join();
      it = old_workers_.erase(it);
    } else {
      ++it;
    }
  }
  ++load_;
  // Has to be set before kStarted is posted, since post_locked() refuses events for a closed load.
  load_open_ = true;
  valid_ = true;
  progress_ = 0;
  uri_ = uri;
  charset_.clear();
  retire_locked();
  post_locked(load_, kStarted, uri);
  // Each load has its own flag, so cancelling an old one cannot touch its successor.
  cancel_ = std::make_shared<FetchCancel>();
  auto self = shared_from_this();
  auto done = std::make_shared<std::atomic<bool>>(false);
  std::uint64_t load = load_;
  auto cancel = cancel_;
  worker_.done = done;
  worker_.thread = std::make_shared<boost::thread>([self, load, uri, cancel, done] {
    self->run_load(load, uri, cancel);
    *done = true;
  });
}

// The worker is copied out and joined without mutex_, which it needs for its own posts. A call
// from the worker itself skips the join, as a thread cannot wait for its own end.
void DocumentCore::stop(bool wait) {
  Worker worker;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    end_current_locked("Stopped");
    worker = worker_;
  }
  if (wait && worker.thread && worker.thread->get_id() != boost::this_thread::get_id() &&
      worker.thread->joinable())
    worker.thread->join();
}

void DocumentCore::shut_down() {
  std::vector<tools::shared_thread> threads;
  std::vector<std::pair<std::uint64_t, boost::shared_ptr<HalcyneEventListener>>> listeners;
  std::shared_ptr<css::CssDocumentStyles> css_side, retired_css_side;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (shutting_down_) return;
    css_side = std::move(css_side_);
    retired_css_side = std::move(retired_css_side_);
    if (cancel_) cancel_->cancel();
    // Closes the load without an event, so listeners hear no failure for a load cut off by
    // shutdown.
    load_open_ = false;
    shutting_down_ = true;
    wake_.notify_all();
    listeners.swap(listeners_);
    if (event_thread_) threads.push_back(event_thread_);
    if (worker_.thread) threads.push_back(worker_.thread);
    for (auto& w : old_workers_) threads.push_back(w.thread);
    old_workers_.clear();
    worker_ = Worker();
    // event_thread_id_ keeps its value, as the test below and remove_listener() still compare
    // against it.
    event_thread_.reset();
    published_.reset();
    retired_.clear();
  }
  if (boost::this_thread::get_id() == event_thread_id_) {
    // The last handle went inside a listener call: the event thread
    // releases the listeners after that call, then ends.
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& entry : listeners) released_on_event_thread_.push_back(std::move(entry.second));
  } else {
    // A call in progress ends before the listeners are released here.
    std::lock_guard<std::mutex> wait_for_call(call_mutex_);
    listeners.clear();
  }
  // Handed over, not joined, since this may itself be running on one of these threads.
  for (auto& thread : threads) core::halcyne_thread_sink().add(true, thread);
}

// The test, the swap and the queueing share one lock, so no newer load can slip in between, and
// the trees are readable before kTrees can be delivered.
bool DocumentCore::publish(std::uint64_t load, std::shared_ptr<const html::detail::TreeSet> set,
                           const std::string& charset, const tools::module_wstring& final_uri) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (shutting_down_ || load != load_ || !load_open_) return false;
  retire_locked();
  published_ = std::move(set);
  charset_ = charset;
  (void)final_uri;
  return post_locked(load, kTrees);
}

void DocumentCore::run_load(std::uint64_t load, tools::module_wstring uri,
                            std::shared_ptr<FetchCancel> cancel) {
  const auto started = std::chrono::steady_clock::now();
  const EngineLimits limits = current_limits();
  std::string address = normalise_address(uri);
  std::string outcome = "finished";
  std::string charset;
  try {
    FetchResult fetched;
    if (address == "about:blank") {
      // The blank page skips the fetch but takes the same path afterwards with no bytes. No
      // response callback runs for it, so kResponse is posted by hand below.
      fetched.ok = true;
      fetched.final_uri = address;
    } else {
      FetchLimits fetch_limits;
      fetch_limits.max_bytes = limits.max_bytes;
      fetch_limits.total_ms = limits.total_ms;
      fetch_limits.connect_ms = std::min(limits.connect_ms, limits.total_ms);
      FetchCallbacks callbacks;
      callbacks.on_response = [&] {
        progress_ = std::max(progress_.load(), 10);
        post(load, kResponse);
      };
      callbacks.on_progress = [&](std::uint64_t received, std::uint64_t total) {
        // The body moves progress from 10 to 60: 300 of 600 bytes gives 10 + 50 * 300 / 600 = 35.
        // An unknown total, or more bytes than announced, leaves the figure alone.
        if (total > 0 && received <= total)
          progress_ = std::max(progress_.load(), 10 + static_cast<int>(50 * received / total));
      };
      fetched = fetch(address, fetch_limits, *cancel, callbacks);
    }
    if (!fetched.ok) {
      outcome = fetched.error;
      post(load, kFailed, wide(fetched.error));
    } else {
      if (address == "about:blank") post(load, kResponse);
      boost::this_thread::interruption_point();
      CharsetChoice choice = choose_charset(fetched.bytes.data(), fetched.bytes.size(),
                                            charset_from_content_type(fetched.content_type));
      charset = choice.charset;
      // The byte order mark is skipped so that it does not become part of the text.
      std::u16string text = decode_to_utf16(fetched.bytes.data() + choice.bom_length,
                                            fetched.bytes.size() - choice.bom_length, choice.charset);
      // A NUL reads as U+FFFD everywhere, as the engines read it, never
      // dropped: a text that held one keeps showing that it did.
      std::replace(text.begin(), text.end(), u'\0', u'\uFFFD');
      std::string utf8 = tools::windows::utf16_to_utf8(text.data(), text.size());
      progress_ = std::max(progress_.load(), 65);
      // A refusal means the load is already closed, so the costly tree building is skipped.
      if (post(load, kContent)) {
        html::detail::TreeSetOptions options;
        options.evaluate_conditions = limits.evaluate_conditions;
        options.cancelled = [&] { return cancel->cancelled(); };
        // The targets are asked here, on this worker, with no lock held.
        std::shared_ptr<html::detail::TreeSet> set =
            html::detail::build_tree_set(utf8, registered_targets(), options);
        if (set) {
          // Filled in before publish(), because from then on other threads may read the set.
          set->address = fetched.final_uri;
          set->charset = charset;
          set->source = std::move(utf8);
          progress_ = std::max(progress_.load(), 90);
          std::shared_ptr<const html::detail::TreeSet> trees = set;
          if (publish(load, trees, charset, wide(fetched.final_uri))) {
            AfterTreesStep step;
            {
              std::lock_guard<std::mutex> lock(g_live_mutex);
              step = g_after_trees_step;
            }
            // Runs on a copy with no lock held, so a slow step blocks neither other documents nor
            // set_after_trees_step(). kFinished waits until it returns.
            if (step) step(shared_from_this(), load, trees, *cancel);
            // When stop(), load() or shut_down() set the flag, the load is already closed: the
            // failure posted by the handler below is refused, and the text only reaches the log.
            if (cancel->cancelled()) throw std::runtime_error("Stopped");
            post(load, kFinished);
          }
        }
      }
    }
  } catch (const boost::thread_interrupted&) {
    outcome = "interrupted";
    post(load, kFailed, wide("Stopped"));
  } catch (const std::exception& error) {
    outcome = error.what();
    post(load, kFailed, wide(error.what()));
  } catch (...) {
    outcome = "unknown error";
    post(load, kFailed, wide("The page could not be loaded"));
  }
  if (limits.log_loads) {
    auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started)
            .count();
    std::fprintf(stderr, "halcyne: load %s: %s, charset %s, %lld ms\n", address.c_str(), outcome.c_str(),
                 charset.empty() ? "-" : charset.c_str(), static_cast<long long>(ms));
  }
}

}  // namespace detail
}  // namespace halcyne
