#pragma once

// Internal: the state of one document, shared by its handles' owner object
// and its threads (the event thread and one worker per load).
//
// Threads: load(), stop(), the listener registry and the readers may be
// called on any thread. The worker of a load fetches, decodes, asks the
// condition targets and builds the trees without holding the state lock; it
// takes the lock only to post events and to publish. Listener calls run on
// the event thread under call_mutex_ only, so that removing a listener can
// wait for a call in progress.

#include <boost/shared_ptr.hpp>
#include <boost/thread/thread.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "halcyne/css/css_document_styles.h"
#include "halcyne/halcyne_event_listener.h"
#include "halcyne/html/condition_target.h"
#include "halcyne/html/meta_tree.h"
#include "halcyne/html/tree_set.h"
#include "halcyne/resource_loader.h"
#include "tools/thread_sink.h"

namespace halcyne {
namespace detail {

class DocumentCore : public std::enable_shared_from_this<DocumentCore> {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  static std::shared_ptr<DocumentCore> create();
  ~DocumentCore();

  std::uint64_t add_listener(boost::shared_ptr<HalcyneEventListener> listener);
  // After it returns no call of that listener runs or will start (unless it
  // is called by the listener itself on the event thread: then the running
  // call ends by itself).
  void remove_listener(std::uint64_t id);

  void load(const tools::module_wstring& uri);
  // Ends the load in progress (reported as failed "Stopped"); with wait set,
  // also waits for its worker to end.
  void stop(bool wait);
  // The document is going: stops the load, drops the listeners and hands the
  // threads to the engine's thread sink.
  void shut_down();

  bool valid() const;
  int progress() const { return progress_.load(); }
  tools::module_wstring uri() const;
  std::string charset() const;
  std::shared_ptr<const html::detail::TreeSet> published() const;
  const html::HtmlNode* tree(const html::ConditionTarget& target) const;
  html::MetaTree meta_tree(const html::ConditionTarget& target) const;
  void notify_css_changed();

  // The document's CSS side: the style sheets and inline styles of its last
  // load whose sheets were read (see halcyne/css/document_css.h), or null
  // before the first. Publishing a newer one keeps the one before alive as
  // well, since the tools may still hold its sheets; the document lets both
  // go when it shuts down.
  std::shared_ptr<css::CssDocumentStyles> css_side() const;
  // Publishes styles when load is still the current load, with the
  // document's viewport; returns whether it did.
  bool publish_css_side(std::uint64_t load, std::shared_ptr<css::CssDocumentStyles> styles);

  // The viewport of the document's CSS side: given to the published sides
  // at once and to every later one (an unusable size is ignored).
  void set_viewport(const css::CssViewport& viewport);
  css::CssViewport viewport() const;

  // Trees replaced by a newer load stay for a second, so that raw node
  // pointers read just before the replacement stay valid; the event thread
  // lets them go then, whether or not another load comes. Hold a MetaTree
  // to keep a tree longer.
  void set_clock_for_testing(Clock clock);
  std::size_t retired_count_for_testing() const;

  // Every live document's load is stopped (engine shut-down).
  static void stop_all();

  // A step of every load that runs on the load's worker after the trees are
  // published and before the load finishes (the style sheets of the page are
  // loaded there). It may throw: the load then fails with the exception's
  // text. It should give up when cancel is set. One step for the process;
  // set it before documents load.
  using AfterTreesStep =
      std::function<void(const std::shared_ptr<DocumentCore>& document, std::uint64_t load,
                         const std::shared_ptr<const html::detail::TreeSet>& trees, FetchCancel& cancel)>;
  static void set_after_trees_step(AfterTreesStep step);
  // Whether load is still the document's current, unfinished load.
  bool is_current(std::uint64_t load) const;

 private:
  enum Slot { kStarted, kResponse, kContent, kTrees, kFinished, kFailed, kCss };
  struct Event {
    int slot;
    std::uint64_t load;
    tools::module_wstring text;
  };
  struct Worker {
    tools::shared_thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };

  DocumentCore() = default;
  // Under mutex_: queues an event of a load that is still the current one;
  // an ending event closes the load. Returns whether it was queued.
  bool post_locked(std::uint64_t load, int slot, tools::module_wstring text = tools::module_wstring());
  bool post(std::uint64_t load, int slot, tools::module_wstring text = tools::module_wstring());
  void end_current_locked(const char* reason);
  void retire_locked();
  // Under mutex_ (held by lock): lets the replaced trees whose time is up go,
  // freeing them with the lock released; returns whether any went.
  bool release_expired_locked(std::unique_lock<std::mutex>& lock);
  void ensure_event_thread_locked();
  void run_events();
  void run_load(std::uint64_t load, tools::module_wstring uri, std::shared_ptr<FetchCancel> cancel);
  bool publish(std::uint64_t load, std::shared_ptr<const html::detail::TreeSet> set,
               const std::string& charset, const tools::module_wstring& final_uri);

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Event> queue_;
  bool shutting_down_ = false;
  tools::shared_thread event_thread_;
  boost::thread::id event_thread_id_;

  std::uint64_t load_ = 0;
  bool load_open_ = false;
  bool valid_ = false;
  std::shared_ptr<FetchCancel> cancel_;
  Worker worker_;
  std::vector<Worker> old_workers_;
  std::atomic<int> progress_{0};
  tools::module_wstring uri_;
  std::string charset_;
  std::shared_ptr<const html::detail::TreeSet> published_;
  std::shared_ptr<css::CssDocumentStyles> css_side_;
  std::shared_ptr<css::CssDocumentStyles> retired_css_side_;
  css::CssViewport viewport_;
  std::vector<std::pair<std::chrono::steady_clock::time_point, std::shared_ptr<const html::detail::TreeSet>>>
      retired_;
  Clock clock_;

  std::mutex call_mutex_;
  std::uint64_t next_listener_ = 1;
  std::vector<std::pair<std::uint64_t, boost::shared_ptr<HalcyneEventListener>>> listeners_;
  // Removed by code running on the event thread; released after the call.
  std::vector<boost::shared_ptr<HalcyneEventListener>> released_on_event_thread_;
};

}  // namespace detail
}  // namespace halcyne
