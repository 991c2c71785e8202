#pragma once

// The bridge from an engine browser's events to the view that owns it.
//
// CQVBrowserListener is the PluginListener the program hands to
// PluginProvider::create_browser. Each callback copies what it was given
// into a record and turns it into a private message (the numbers below) to
// the view, which handles it on the user-interface thread:
//
//   // In the view (user-interface thread):
//   CQVEngineEventTarget target_{this};                       // a member
//   Bind(utl::EVT_PRIVATE_MESSAGE, &View::OnNavigate, this, WM_QV_ENGINE_NAVIGATE);
//   auto listener = std::make_shared<CQVBrowserListener>(target_.id());
//   lastListener_ = listener.get();                           // identity only
//   provider->create_browser(container, rect, listener, browser_);
//
//   void View::OnNavigate(utl::PrivateMessageEvent& message) {
//     const auto* record = message.LParamAs<CQVNavigateRecord>();
//     if (message.GetWParam() == reinterpret_cast<utl::WParam>(lastListener_)) ...
//   }
//
// Every message carries the listener's own address as wParam and its record
// (given with utl::CopyOf) as lParam; the record lives until the handler has
// returned, and a handler copies what it keeps (a page size or a layout
// record is kept by copying it). A record is freed by the message on every
// path: after the handler, or when the message is dropped.
//
// The listener holds no window. It addresses its view by the identity of a
// CQVEngineEventTarget and every message goes first to one dispatcher on the
// user-interface thread, which resolves the identity there: an event for a
// view that has gone (its target destroyed) is dropped, its record freed,
// and no handler runs. Events already queued may still arrive after
// Browser::DestroyBrowser returns, since the engine's tasks hold the
// listener; they go the same way.
//
// Posted messages (0x700, 0x710, 0x720, 0x735, 0x740, 0x750, 0x760, 0x770,
// 0x790, 0x800) return at once. Sent messages (0x730, 0x780, 0x810, 0x820,
// 0x830) run the handler before the callback returns when the callback is
// made on the user-interface thread; from any other thread they wait for the
// handler at most kEngineEventSendBound and then return, and the message is
// still handled once, later.
//
// Threads: the callbacks come on any thread of the engine library (the
// notification thread, a content's worker, a provider's receive thread, the
// GTK thread) or on the user-interface thread itself; each works from all
// of them. CQVEngineEventTarget is made and destroyed on the user-interface
// thread.

#include <atomic>
#include <chrono>
#include <cstdint>

#include <wx/string.h>

#include "app/utl/private_message.h"
#include "engine/plugin_listener.h"
#include "halcyne/html/meta_tree.h"

class wxEvtHandler;

// Engine-event messages. wParam is always the sending listener's address.
// lParam: a navigation record.
constexpr unsigned int WM_QV_ENGINE_NAVIGATE = 0x700;
// lParam 0.
constexpr unsigned int WM_QV_ENGINE_DOCUMENTCOMPLETE = 0x710;
// lParam 0.
constexpr unsigned int WM_QV_ENGINE_LOADSTARTED = 0x720;
// Sent; lParam a point (the release's client position).
constexpr unsigned int WM_QV_ENGINE_CONTEXTMENU = 0x730;
// lParam 0. Any press, and any key: an open menu closes.
constexpr unsigned int WM_QV_ENGINE_ENDMENU = 0x735;
// lParam 0.
constexpr unsigned int WM_QV_ENGINE_LEFTCLICK = 0x740;
// lParam 0. Also when the creation failed.
constexpr unsigned int WM_QV_ENGINE_BROWSERREADY = 0x750;
// lParam 0; answered with 0.
constexpr unsigned int WM_QV_ENGINE_BROWSERDESTROYED = 0x760;
// lParam a console text.
constexpr unsigned int WM_QV_ENGINE_CONSOLEMESSAGE = 0x770;
// Sent; lParam an element selection.
constexpr unsigned int WM_QV_ENGINE_ELEMENTSELECTED = 0x780;
// lParam a page size.
constexpr unsigned int WM_QV_ENGINE_PAGESIZE = 0x790;
// lParam a layout record (qvengine::box_model).
constexpr unsigned int WM_QV_ENGINE_LAYOUTINFO = 0x800;
// Sent; lParam a wheel value.
constexpr unsigned int WM_QV_ENGINE_MOUSEWHEEL = 0x810;
// Sent; lParam a point.
constexpr unsigned int WM_QV_ENGINE_PAN = 0x820;
// Sent after a WM_QV_ENGINE_ENDMENU post; lParam a key event.
constexpr unsigned int WM_QV_ENGINE_KEYEVENT = 0x830;

// How long a sent engine event from another thread waits for its handler.
// Well under the synchronous-script wait (2 s): while the provider's receive
// thread waits here (0x780) it reads no replies, and a script waiting at the
// same moment must still get its answer.
constexpr std::chrono::milliseconds kEngineEventSendBound{250};

// Counts the copies of one record type made so far and those still alive,
// from any thread: the hook by which the tests prove that a record is freed
// on every path its message can take (handled, ignored as stale, or dropped
// with a view that went). A record type holds one as its last member, so
// that the record stays an aggregate.
template <class Record>
class CQVRecordCounter {
 public:
  CQVRecordCounter() noexcept { Count(); }
  CQVRecordCounter(const CQVRecordCounter&) noexcept { Count(); }
  CQVRecordCounter& operator=(const CQVRecordCounter&) noexcept { return *this; }
  ~CQVRecordCounter() { live_.fetch_sub(1, std::memory_order_relaxed); }

  static long Made() { return made_.load(std::memory_order_relaxed); }
  static long Live() { return live_.load(std::memory_order_relaxed); }

 private:
  static void Count() {
    made_.fetch_add(1, std::memory_order_relaxed);
    live_.fetch_add(1, std::memory_order_relaxed);
  }

  static inline std::atomic<long> made_{0};
  static inline std::atomic<long> live_{0};
};

// 0x700: urlChanged is 1 when the browser did not already show the address.
struct CQVNavigateRecord {
  int urlChanged = 0;
  wxString url;
  CQVRecordCounter<CQVNavigateRecord> counted{};
};
// 0x770.
struct CQVConsoleText {
  wxString text;
};
// 0x790.
struct CQVPageSize {
  int width = 0;
  int height = 0;
};
// 0x730, 0x820.
struct CQVEnginePoint {
  int x = 0;
  int y = 0;
};
// 0x780: the node stays valid while the record (its tree handle) lives;
// node is null for source 3.
struct CQVElementSelection {
  const html::HtmlNode* node = nullptr;
  int source = 0;
  html::MetaTree tree;
};
// 0x810: the low 16 bits of the wheel value, zero-extended (-1 is 65535).
struct CQVWheelValue {
  int value = 0;
};
// 0x830: the flag word of PluginListener::OnKeyEvent.
struct CQVKeyEvent {
  int virtualKey = 0;
  int flags = 0;
};

// The identity under which a window receives engine events; 0 is no window.
using CQVEngineEventTargetId = std::uint64_t;

// Registers a window (or any event handler) as a receiver of engine events
// for its own lifetime. Make it a member of the window, so that it goes
// before the window does. User-interface thread.
class CQVEngineEventTarget {
 public:
  explicit CQVEngineEventTarget(wxEvtHandler* window);
  ~CQVEngineEventTarget();
  CQVEngineEventTarget(const CQVEngineEventTarget&) = delete;
  CQVEngineEventTarget& operator=(const CQVEngineEventTarget&) = delete;

  CQVEngineEventTargetId id() const { return id_; }

 private:
  CQVEngineEventTargetId id_;
};

class CQVBrowserListener : public qvengine::PluginListener {
 public:
  // view: the identity of the receiving window, fixed for the listener's
  // life.
  explicit CQVBrowserListener(CQVEngineEventTargetId view);

  void OnNavigate(const char16_t* url, bool sameUrl) override;
  void OnDocumentComplete() override;
  void OnLoadStarted() override;
  void OnMouseButton(int button, int action, int x, int y) override;
  void OnBrowserReady() override;
  void OnBrowserDestroyed() override;
  void OnConsoleMessage(const char16_t* text) override;
  void OnElementSelected(const html::HtmlNode* node, int source) override;
  void OnPageSize(int width, int height) override;
  void OnLayoutInfo(const qvengine::box_model* layout) override;
  void OnMouseWheel(int notches) override;
  void OnPan(int x, int y) override;
  void OnKeyEvent(std::uint32_t virtualKey, std::uint32_t flags) override;

  CQVEngineEventTargetId view() const { return view_; }

 private:
  void Post(unsigned int message, utl::MessageArg record = 0) const;
  void Send(unsigned int message, utl::MessageArg record) const;

  const CQVEngineEventTargetId view_;
};
