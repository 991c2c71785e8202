#pragma once

// Answer callbacks: how a plugin answers a script run (RunJavaScript) and a
// page-size question (QueryPageSize), now or later.
//
//   bool RunJavaScript(int handle, const char16_t* script,
//                      plugin_api::ScriptResultCallback* callback) {
//     plugin_api::ScriptResultCallback kept = *callback;   // answer later
//     post_to_engine_thread([kept] { kept(u"42"); });
//     // or, when the statement threw:  kept.fail(u"Error: boom");
//   }
//
// The protocol, binding on plugins and on the host:
//
// - The host makes one answer object per request and passes a pointer to a
//   callback that refers to it. The pointed-to callback lives only until the
//   entry point returns. A plugin that answers later copies the callback; a
//   copy refers to the same answer object and keeps it alive.
// - Exactly one answer per request. The first call of any copy (an answer
//   or a failure) sends the answer; every later call does nothing. Calls may
//   come from any thread.
// - Who frees what: the answer object belongs to the host. It is freed by the
//   host when the last copy of the callback is destroyed, by whichever module
//   destroys it (the copy calls back into the host to drop its reference). The
//   result text is only read during the call; the plugin keeps ownership of it.
// - No answer: when the last copy is destroyed without a call, the host sends
//   the empty answer once: an empty text for a script, 0 and 0 for a page
//   size. The same happens when the browser ends (DestroyBrowser, or the host
//   shutting down) before its plugin answered: one empty answer is sent then,
//   and a call or release that comes afterwards sends nothing. So a request
//   that expects an answer gets exactly one, never two.
// - A script callback whose request expects no answer (request run_javascript sent as a
//   plain message) has wantResult false; calling it does nothing.
//
// How a plugin runs a statement (the text of request run_javascript):
// - A statement that starts with "return " is run as the body of a function
//   and answers the returned value as text.
// - Any other statement is run as a script and answers its completion value
//   as text.
// - A value that is undefined or null answers the empty text.
// - A statement that throws, or does not parse, answers through fail with
//   the error's message as the engine words it. Whoever reads only the
//   result takes it for the empty text (the wire carries the empty result,
//   then the message); the console shows the message as an error.
// Texts are zero-terminated UTF-16; a null pointer counts as the empty text.

namespace plugin_api {

// Reference-counted answer object, implemented by the host.
class answer_sink {
 public:
  virtual void add_ref() noexcept = 0;
  virtual void release() noexcept = 0;

 protected:
  ~answer_sink() = default;
};

class script_answer_sink : public answer_sink {
 public:
  virtual void answer(const char16_t* result) noexcept = 0;
  // The statement failed; message is the error's text.
  virtual void fail(const char16_t* message) noexcept = 0;

 protected:
  ~script_answer_sink() = default;
};

class page_size_sink : public answer_sink {
 public:
  virtual void answer(int width, int height) noexcept = 0;

 protected:
  ~page_size_sink() = default;
};

// Counted reference to an answer object; copying adds a reference.
template <class Sink>
class answer_ref {
 public:
  answer_ref() noexcept = default;
  // Takes over one reference that the caller already holds.
  explicit answer_ref(Sink* adopted) noexcept : sink_(adopted) {}
  answer_ref(const answer_ref& other) noexcept : sink_(other.sink_) {
    if (sink_) sink_->add_ref();
  }
  answer_ref(answer_ref&& other) noexcept : sink_(other.sink_) { other.sink_ = nullptr; }
  answer_ref& operator=(answer_ref other) noexcept {
    Sink* old = sink_;
    sink_ = other.sink_;
    other.sink_ = old;
    return *this;
  }
  ~answer_ref() {
    if (sink_) sink_->release();
  }
  Sink* get() const noexcept { return sink_; }

 private:
  Sink* sink_ = nullptr;
};

// The callback of RunJavaScript.
class ScriptResultCallback {
 public:
  // A callback for a request that expects no answer.
  ScriptResultCallback() noexcept = default;
  // A callback that answers through sink (adopting one reference).
  explicit ScriptResultCallback(script_answer_sink* sink) noexcept
      : wantResult(sink != nullptr), sink_(sink) {}

  // Sends the answer (the first call of any copy only).
  void operator()(const char16_t* result) const noexcept {
    if (wantResult && sink_.get()) sink_.get()->answer(result ? result : u"");
  }
  // Sends the failure of the statement with the error's message (the first
  // call of any copy only, as an answer).
  void fail(const char16_t* message) const noexcept {
    if (wantResult && sink_.get()) sink_.get()->fail(message ? message : u"");
  }

  bool wantResult = false;

 private:
  answer_ref<script_answer_sink> sink_;
};

// The callback of QueryPageSize.
class PageSizeCallback {
 public:
  PageSizeCallback() noexcept = default;
  explicit PageSizeCallback(page_size_sink* sink) noexcept : sink_(sink) {}

  void operator()(int width, int height) const noexcept {
    if (sink_.get()) sink_.get()->answer(width, height);
  }

 private:
  answer_ref<page_size_sink> sink_;
};

}  // namespace plugin_api
