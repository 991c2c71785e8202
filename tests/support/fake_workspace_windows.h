#pragma once

// Stand-ins for the windows of a workspace, for tests of the workspace
// records and window lists without a display: a frame, a page view and a
// browser view that implement the interfaces of app/workspaces/ and write
// every call down in a shared log, in order.
//
//   qv_test::call_log log;
//   qv_test::fake_browser_view a("a", log, {0, kWorkspaceModeDesign});
//   a.created = true;
//   GetViewLists(a.key)->browserViews.Add(&a);
//   GetViewLists(a.key)->views.Add(&a);
//   GetViewLists(a.key)->views.SyncScrollY(40);
//   EXPECT_EQ(log.lines(), (std::vector<std::string>{"a SetScrollY 40"}));
//
// A browser view holds a real qvengine::Browser: empty (not valid) unless a
// test fills it through PluginProvider::create_browser. The fakes' messages
// go to a recording_target of their own. A test may hang a hook on every
// call (during), run inside the call with the list's lock held.
//
// Threads: the user-interface thread, as the real windows.

#include <wx/event.h>
#include <wx/string.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/utl/module_text.h"
#include "app/utl/private_message.h"
#include "app/workspaces/browser_view_interface.h"
#include "app/workspaces/context.h"
#include "app/workspaces/frame_interface.h"
#include "app/workspaces/run_javascript_sync.h"
#include "app/workspaces/view_interface.h"
#include "engine/browser.h"

namespace qv_test {

// Lines "<fake> <call> [<arguments>]" in call order, shared by fakes.
class call_log {
 public:
  void add(const std::string& line) { lines_.push_back(line); }
  const std::vector<std::string>& lines() const { return lines_; }
  // The calls of one fake, without its name.
  std::vector<std::string> of(const std::string& name) const {
    std::vector<std::string> found;
    for (const std::string& line : lines_) {
      if (line.compare(0, name.size() + 1, name + " ") == 0) found.push_back(line.substr(name.size() + 1));
    }
    return found;
  }
  void clear() { lines_.clear(); }

 private:
  std::vector<std::string> lines_;
};

// A message target that keeps every private message it receives.
class recording_target : public wxEvtHandler {
 public:
  struct message {
    unsigned int number;
    utl::WParam wParam;
    utl::LParam lParam;
  };

  recording_target() { Bind(utl::EVT_PRIVATE_MESSAGE, &recording_target::OnMessage, this); }

  const std::vector<message>& messages() const { return messages_; }
  std::vector<unsigned int> numbers() const {
    std::vector<unsigned int> found;
    for (const message& m : messages_) found.push_back(m.number);
    return found;
  }
  // Runs inside the handler of every message.
  std::function<void(const message&)> during;

 private:
  void OnMessage(utl::PrivateMessageEvent& event) {
    messages_.push_back({event.GetMessage(), event.GetWParam(), event.GetLParam()});
    if (during) during(messages_.back());
    event.SetResult(0);
  }

  std::vector<message> messages_;
};

class fake_frame : public IQVFrame {
 public:
  fake_frame(std::string name, call_log& log) : name_(std::move(name)), log_(log) {}

  void ShowTitleBar(int show) override { log_.add(name_ + " ShowTitleBar " + std::to_string(show)); }
  void ShowToolBar(int show) override { log_.add(name_ + " ShowToolBar " + std::to_string(show)); }

 private:
  std::string name_;
  call_log& log_;
};

// A page view with the scroll model of a real one: positions, limits, client
// and document sizes as the test sets them. Scroll calls move the fake and
// are written down; ScrollToX and ScrollToY spread through the workspace's
// view list when the workspace scrolls synchronized, as a real view does.
class fake_view : public virtual IQVView {
 public:
  fake_view(std::string name, call_log& log, CQVWorkspaceKey key)
      : key(key), name_(std::move(name)), log_(log) {}

  CQVWorkspaceKey GetWorkspaceKey() const override { return key; }
  wxEvtHandler* GetMessageTarget() override { return &target; }

  int GetScrollPosX() const override { return x; }
  int GetScrollPosY() const override { return y; }
  int GetScrollLimitX() const override { return limitX; }
  int GetScrollLimitY() const override { return limitY; }
  wxPoint GetScrollOrigin() const override { return wxPoint(-x, -y); }
  wxSize GetViewClientSize() const override { return client; }
  wxPoint ScreenToViewClient(const wxPoint& screen) const override { return screen - screenOrigin; }
  wxSize GetDocumentSize() const override { return document; }

  void SetScrollX(int value) override {
    call("SetScrollX " + std::to_string(value));
    x = value;
  }
  void SetScrollY(int value) override {
    call("SetScrollY " + std::to_string(value));
    y = value;
  }
  void ScrollToX(int value) override {
    call("ScrollToX " + std::to_string(value));
    if (GetContextData(key)->settings->synchronizedScrolling != 0) {
      GetViewLists(key)->views.SyncScrollX(value);
    } else {
      SetScrollX(value);
    }
  }
  void ScrollToY(int value) override {
    call("ScrollToY " + std::to_string(value));
    if (GetContextData(key)->settings->synchronizedScrolling != 0) {
      GetViewLists(key)->views.SyncScrollY(value);
    } else {
      SetScrollY(value);
    }
  }

  bool HasFocus() const override { return focus; }
  bool IsImageView() const override { return imageView; }
  bool HasImage() const override { return hasImage; }

  // Takes the size of its content as its document size.
  void RefreshDocumentSize() override {
    call("RefreshDocumentSize");
    document = content;
  }
  void SetDocumentSize(const wxSize& size) override {
    call("SetDocumentSize " + text(size));
    document = size;
  }
  void UpdatePositionAndSize() override { call("UpdatePositionAndSize"); }
  void RedrawParentAreas(const wxRect areas[3]) override {
    call("RedrawParentAreas " + std::to_string(areas[0].x) + " " + std::to_string(areas[1].x) + " " +
         std::to_string(areas[2].x));
  }
  void SetRulersSize(int idealSize, int minimumSize) override {
    call("SetRulersSize " + std::to_string(idealSize) + " " + std::to_string(minimumSize));
  }
  void InsertGuideFromVerticalRuler(int position) override {
    call("InsertGuideFromVerticalRuler " + std::to_string(position));
  }
  void InsertGuideFromHorizontalRuler(int position) override {
    call("InsertGuideFromHorizontalRuler " + std::to_string(position));
  }

  static std::string text(const wxSize& size) {
    return std::to_string(size.x) + " " + std::to_string(size.y);
  }

  CQVWorkspaceKey key;
  int x = 0;
  int y = 0;
  int limitX = 0;
  int limitY = 0;
  wxSize client{800, 600};
  wxSize document{0, 0};
  // What RefreshDocumentSize takes as the document size.
  wxSize content{0, 0};
  // The client area's top left corner on the screen.
  wxPoint screenOrigin{0, 0};
  bool focus = false;
  bool imageView = false;
  bool hasImage = false;
  recording_target target;
  // Runs at the start of every written-down call.
  std::function<void(const std::string& call)> during;

 protected:
  void call(const std::string& what) {
    log_.add(name_ + " " + what);
    if (during) during(what);
  }

  std::string name_;
  call_log& log_;
};

// A browser view: the flags and records a real one keeps, a real facade, and
// an engine name and answer for scripts.
class fake_browser_view : public fake_view, public IQVBrowserView {
 public:
  fake_browser_view(std::string name, call_log& log, CQVWorkspaceKey key)
      : fake_view(std::move(name), log, key) {}

  bool IsBrowserCreated() const override { return created; }
  qvengine::Browser& GetBrowser() override { return browser; }
  bool IsPageLoaded() const override { return pageLoaded; }
  bool IsLoadStarted() const override { return loadStarted; }

  const wxSize* GetPageSizeRecord() const override { return pageSize ? &*pageSize : nullptr; }
  void FreePageSizeRecord() override {
    call("FreePageSizeRecord");
    pageSize.reset();
  }
  void FreeLayoutRecord() override {
    call("FreeLayoutRecord");
    hasLayoutRecord = false;
  }
  void SetBrowserSize(const wxSize& size) override {
    call("SetBrowserSize " + text(size));
    browserSize = size;
  }

  wxString GetBrowserName() const override { return created ? engineName : wxString(); }
  // The answer the test set, when the browser is created; with
  // engineScripts, the answer of the facade's engine, as a real view gives.
  wxString RunJavaScript(const wxString& script) override {
    call("RunJavaScript " + script.ToStdString());
    if (engineScripts) return utl::ToWxString(StartEngineScript(script).Wait());
    return created ? answer : wxString();
  }
  // Logs the start, and the Wait of the answer when it comes; the canned
  // answer is a failure with that message when answerFails.
  std::unique_ptr<IQVScriptAnswer> StartJavaScript(const wxString& script) override {
    call("StartJavaScript " + script.ToStdString());
    if (engineScripts)
      return std::make_unique<logged_answer>(*this, StartEngineScript(script), CQVScriptAnswer());
    return std::make_unique<logged_answer>(
        *this, PendingJavaScript(), created ? CQVScriptAnswer{answer, answerFails} : CQVScriptAnswer());
  }
  void EnableGuidePainting(bool on) override {
    call(std::string("EnableGuidePainting ") + (on ? "on" : "off"));
    guidePainting = on;
  }

  bool created = false;
  qvengine::Browser browser;
  bool pageLoaded = false;
  bool loadStarted = false;
  std::optional<wxSize> pageSize;
  bool hasLayoutRecord = false;
  wxSize browserSize{0, 0};
  wxString engineName;
  wxString answer;
  bool answerFails = false;
  bool engineScripts = false;
  bool guidePainting = false;

 private:
  // The engine's answer with engineScripts, else the canned one.
  class logged_answer : public IQVScriptAnswer {
   public:
    logged_answer(fake_browser_view& view, PendingJavaScript pending, CQVScriptAnswer canned)
        : view_(view), pending_(std::move(pending)), canned_(std::move(canned)) {}
    CQVScriptAnswer Wait() override {
      view_.call("WaitJavaScript");
      if (!view_.engineScripts) return canned_;
      const qvengine::detail2::script_answer answer = pending_.WaitAnswer();
      return {utl::ToWxString(answer.text), answer.failed};
    }

   private:
    fake_browser_view& view_;
    PendingJavaScript pending_;
    CQVScriptAnswer canned_;
  };
  PendingJavaScript StartEngineScript(const wxString& script) {
    if (!created || !browser.IsValid()) return PendingJavaScript();
    return StartJavaScriptSync(browser, utl::ToUtf16As<tools::module_wstring>(script));
  }
};

}  // namespace qv_test
