#pragma once

// The test engine's model of one browser's page, and how it answers the
// statements of the page script.
//
//   testengine::page_model page;
//   page.navigate(u"http://example.test/");
//   page.run(u"(function(){ /* page script */ })();");   // "OK": injected
//   page.run(u"return _QV.env.documentSizeStr();");      // "1024,2048"
//
// Every page is the same fixed document (page_elements()); the address only
// names it. Its routes are those the document engine gives the elements of
// the page tests/engine/fixtures/fixed_page.html, so that a test can hold
// the document engine's tree of the page the model answers for. Statements are answered from the model
// without running any script:
// - a statement that is not a call of "_QV." is taken as the page script's
//   injection and answers "OK" (from then on "_QV." calls work, until the
//   next navigation), or what set_injection says; "_QV.test.select(route)"
//   and "_QV.test.close()" let tests make a selection and close the browser
//   from the page; the fallback page-size script answers the page size, a
//   console.log("text") call is captured by the page's console instead, a
//   "throw <value>" statement fails with the message a page's engine gives
//   the thrown value (see answer), and any other "return ..." statement is
//   a script the model does not evaluate: it answers empty;
// - "_QV." calls made before the injection answer empty, as an undefined
//   object would;
// - the calls of the page script answer in the formats the engine library
//   reads (console entries, routes, sizes, box models); calls that return
//   nothing, and unknown calls, answer empty.
// Not thread-safe: the plugin guards each model with its own lock.

#include <string>
#include <vector>

namespace testengine {

// One element of the fixed page: its route, its border box in page pixels
// (at zoom 1), and its margin, padding and border widths (top, right,
// bottom, left).
struct page_element {
  const char16_t* route;
  int x, y, width, height;
  int margin[4];
  int padding[4];
  int border[4];
};

// The elements of the fixed page, parents before their children.
const std::vector<page_element>& page_elements();

// A parsed "_QV." call: its dotted name without "_QV." and its arguments
// (strings unquoted and unescaped, numbers as written).
struct script_call {
  std::u16string name;
  std::vector<std::u16string> arguments;
};

// Parses "[return ]_QV.name(arguments)[;]". False for any other statement.
bool parse_qv_call(const std::u16string& statement, script_call& call);

class page_model {
 public:
  page_model(int width = 1024, int height = 2048);

  void navigate(const std::u16string& url);
  const std::u16string& url() const { return url_; }
  void set_zoom(float zoom) { zoom_ = zoom; }
  float zoom() const { return zoom_; }
  bool injected() const { return injected_; }

  // How injections answer: the first fail_first of each page answer empty,
  // later ones answer (only "OK", in any case, makes _QV usable).
  void set_injection(std::u16string answer, int fail_first) {
    inject_answer_ = std::move(answer);
    inject_fail_ = fail_first;
  }
  // Injections made in the current page.
  int injections() const { return injections_; }

  // The page's size at the current zoom.
  int width() const;
  int height() const;

  // What a statement answered: its text, or, with failed, the message of
  // the error it threw.
  struct answer_text {
    std::u16string text;
    bool failed = false;
  };
  // Answers one statement (see above). A thrown value's message is
  // "<Kind>: <text>" for "new <Kind>(\"text\")" or "<Kind>(\"text\")" where
  // Kind ends in "Error", the text itself for a quoted string, and the
  // value as written otherwise.
  answer_text answer(const std::u16string& statement);
  // The answer's text; a failed statement's is empty.
  std::u16string run(const std::u16string& statement) {
    answer_text a = answer(statement);
    return a.failed ? std::u16string() : std::move(a.text);
  }

  // The deepest element at page point (x, y), or null.
  const page_element* element_at(int x, int y) const;
  const page_element* element_by_route(const std::u16string& route) const;

  // What the page script's inspector and style calls left behind.
  bool marking() const { return marking_; }
  const std::u16string& outlined() const { return outlined_; }
  void select(const std::u16string& route) { selection_ = route; }
  const std::vector<std::u16string>& style_changes() const { return style_changes_; }
  // "_QV.test.close()": the page asked to close its browser (as a page's
  // window.close() would). True once per request.
  bool take_close_request() {
    const bool requested = close_requested_;
    close_requested_ = false;
    return requested;
  }

 private:
  std::u16string answer_call(const script_call& call);

  int width_;
  int height_;
  std::u16string url_;
  float zoom_ = 1.0f;
  bool injected_ = false;
  std::u16string inject_answer_ = u"OK";
  int inject_fail_ = 0;
  int injections_ = 0;
  bool marking_ = false;
  std::u16string outlined_;
  std::u16string selection_;
  std::vector<std::u16string> console_;
  unsigned console_counter_ = 0;
  std::vector<std::u16string> style_changes_;
  bool close_requested_ = false;
};

// ASCII text to UTF-16 (for numbers and fixed texts).
std::u16string widen(const std::string& text);

}  // namespace testengine
