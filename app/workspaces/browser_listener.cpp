#include "app/workspaces/browser_listener.h"

#include <wx/event.h>
#include <wx/thread.h>

#include <unordered_map>

#include "app/utl/module_text.h"
#include "halcyne/html/html_node.h"

namespace {

// Where a message goes: the view's identity and the listener that sent it.
struct Route {
  CQVEngineEventTargetId view;
  utl::WParam listener;
};

// The one receiver of every engine event on the user-interface thread: it
// resolves the view's identity there and hands the message on, or drops it
// when the view has gone. Its map is touched on the user-interface thread
// only.
class Dispatcher : public wxEvtHandler {
 public:
  Dispatcher() { Bind(utl::EVT_PRIVATE_MESSAGE, &Dispatcher::OnMessage, this); }

  CQVEngineEventTargetId Add(wxEvtHandler* window) {
    const CQVEngineEventTargetId id = ++lastId_;
    targets_.emplace(id, window);
    return id;
  }
  void Remove(CQVEngineEventTargetId id) { targets_.erase(id); }

 private:
  void OnMessage(utl::PrivateMessageEvent& message) {
    message.SetResult(0);
    const Route* route = message.WParamAs<Route>();
    if (route == nullptr) return;
    const auto found = targets_.find(route->view);
    if (found == targets_.end()) return;  // the view went; the record goes with the message
    // On this thread the send runs the view's handler at once; the record
    // (the lParam) lives as long as this message does.
    const auto result =
        utl::SendPrivateMessage(found->second, message.GetMessage(),
                                static_cast<std::intptr_t>(route->listener), message.GetLParam());
    message.SetResult(result.value_or(0));
  }

  std::unordered_map<CQVEngineEventTargetId, wxEvtHandler*> targets_;
  CQVEngineEventTargetId lastId_ = 0;
};

Dispatcher& GetDispatcher() {
  static Dispatcher dispatcher;
  return dispatcher;
}

wxString CopyText(const char16_t* text) {
  if (text == nullptr) return wxString();
  return utl::ToWxString(std::u16string(text));
}

}  // namespace

CQVEngineEventTarget::CQVEngineEventTarget(wxEvtHandler* window) : id_(GetDispatcher().Add(window)) {}

CQVEngineEventTarget::~CQVEngineEventTarget() {
  GetDispatcher().Remove(id_);
}

CQVBrowserListener::CQVBrowserListener(CQVEngineEventTargetId view) : view_(view) {
  GetDispatcher();  // made before any engine thread can call
}

void CQVBrowserListener::Post(unsigned int message, utl::MessageArg record) const {
  utl::PostPrivateMessage(&GetDispatcher(), message,
                          utl::CopyOf(Route{view_, reinterpret_cast<utl::WParam>(this)}), std::move(record));
  // A view waits for its engine's reports (a load started, a page complete):
  // they are handled at the main loop's next pass, not after its drawing.
  utl::HandlePostedSoon();
}

void CQVBrowserListener::Send(unsigned int message, utl::MessageArg record) const {
  utl::SendPrivateMessage(&GetDispatcher(), message,
                          utl::CopyOf(Route{view_, reinterpret_cast<utl::WParam>(this)}), std::move(record),
                          kEngineEventSendBound);
}

void CQVBrowserListener::OnNavigate(const char16_t* url, bool sameUrl) {
  Post(WM_QV_ENGINE_NAVIGATE, utl::CopyOf(CQVNavigateRecord{sameUrl ? 0 : 1, CopyText(url)}));
}

void CQVBrowserListener::OnDocumentComplete() {
  Post(WM_QV_ENGINE_DOCUMENTCOMPLETE);
}

void CQVBrowserListener::OnLoadStarted() {
  Post(WM_QV_ENGINE_LOADSTARTED);
}

void CQVBrowserListener::OnMouseButton(int button, int action, int x, int y) {
  if (action == 0) {
    Post(WM_QV_ENGINE_ENDMENU);
  } else if (button == 1) {
    Send(WM_QV_ENGINE_CONTEXTMENU, utl::CopyOf(CQVEnginePoint{x, y}));
  } else if (button == 0) {
    Post(WM_QV_ENGINE_LEFTCLICK);
  }
  // The release of any other button reports nothing.
}

void CQVBrowserListener::OnBrowserReady() {
  Post(WM_QV_ENGINE_BROWSERREADY);
}

void CQVBrowserListener::OnBrowserDestroyed() {
  Post(WM_QV_ENGINE_BROWSERDESTROYED);
}

void CQVBrowserListener::OnConsoleMessage(const char16_t* text) {
  Post(WM_QV_ENGINE_CONSOLEMESSAGE, utl::CopyOf(CQVConsoleText{CopyText(text)}));
}

void CQVBrowserListener::OnElementSelected(const html::HtmlNode* node, int source) {
  // The engine keeps the node's tree only until this call returns, and a
  // bounded send may return before the view has read the record: the record
  // holds the tree itself.
  CQVElementSelection selection;
  selection.node = node;
  selection.source = source;
  if (node != nullptr) selection.tree = node->meta_tree();
  Send(WM_QV_ENGINE_ELEMENTSELECTED, utl::CopyOf(selection));
}

void CQVBrowserListener::OnPageSize(int width, int height) {
  Post(WM_QV_ENGINE_PAGESIZE, utl::CopyOf(CQVPageSize{width, height}));
}

void CQVBrowserListener::OnLayoutInfo(const qvengine::box_model* layout) {
  Post(WM_QV_ENGINE_LAYOUTINFO, utl::CopyOf(layout != nullptr ? *layout : qvengine::box_model{}));
}

void CQVBrowserListener::OnMouseWheel(int notches) {
  Send(WM_QV_ENGINE_MOUSEWHEEL,
       utl::CopyOf(CQVWheelValue{static_cast<int>(static_cast<std::uint32_t>(notches) & 0xFFFFu)}));
}

void CQVBrowserListener::OnPan(int x, int y) {
  Send(WM_QV_ENGINE_PAN, utl::CopyOf(CQVEnginePoint{x, y}));
}

void CQVBrowserListener::OnKeyEvent(std::uint32_t virtualKey, std::uint32_t flags) {
  Post(WM_QV_ENGINE_ENDMENU);
  Send(WM_QV_ENGINE_KEYEVENT,
       utl::CopyOf(CQVKeyEvent{static_cast<int>(virtualKey), static_cast<int>(flags)}));
}
