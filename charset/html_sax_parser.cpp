/*
 * Cuts HTML text into listener events in one forward pass, choosing each step by the next unit of
 * the stream. processHTML() takes each "<" it meets between pieces of markup and lets
 * processGenElement() pick a handler by the unit after it; other content goes to loadText(). The
 * handlers share one stream position: readBlock() halts in front of a delimiter and the caller
 * must take it, while readBlockUntil() takes its terminator too.
 */
#include "charset/html_sax_parser.h"

#include <algorithm>

namespace htmlparser {

namespace {

constexpr int kEnd = tools::U16InputStream::end_of_text;

// The zero that ends set is never compared, so a zero unit in the text does not count as a stop.
bool isOneOf(int c, const char16_t* set) {
  for (; *set; ++set)
    if (c == static_cast<int>(*set)) return true;
  return false;
}

std::size_t literalLength(const char16_t* text) {
  std::size_t n = 0;
  while (text[n]) ++n;
  return n;
}

}  // namespace

ISAXListener::~ISAXListener() = default;

void SAXParser::parse() {
  listener_->startDocument();
  processHTML();
  listener_->endDocument();
}

void SAXParser::processHTML() {
  if (input_->atEnd()) return;
  while (input_->good()) {
    ate();
    // White space may have been the last of the input; without this test loadText() would report
    // an empty text.
    if (input_->peek() == kEnd || input_->failed()) break;
    if (input_->peek() == u'<') {
      input_->get();
      processGenElement();
    } else {
      loadText();
    }
    if (input_->atEnd()) break;
  }
}

void SAXParser::loadText() {
  String text;
  readBlock(text, u"<");
  listener_->text(text);
}

void SAXParser::processGenElement() {
  switch (input_->peek()) {
    case u'!':
      processExclMarkElement();
      break;
    case u'/': {
      input_->get();
      String name;
      readBlock(name, u"> \n");
      listener_->endElement(name);
      // Drops whatever stands between the name and ">", so "</p >" ends "p". The ">" must then be
      // taken, or it would begin the next text.
      String skipped;
      readBlock(skipped, u">");
      input_->get();
      break;
    }
    case u'?':
      processQuestionMarkElement();
      break;
    default:
      processStdTagElement();
      break;
  }
}

void SAXParser::processStdTagElement() {
  ate();
  String name;
  readBlock(name, u" \n/>");
  listener_->startElement(name);

  bool selfClosed = false;
  while (input_->good()) {
    ate();
    const int c = input_->peek();
    if (c == kEnd) break;
    if (c == u'/') {
      // Takes the slash and the unit after it, as in "<br/>".
      input_->get();
      input_->get();
      listener_->endElement(String());
      selfClosed = true;
      break;
    }
    if (c == u'>') {
      input_->get();
      break;
    }
    loadArgument();
  }
  // The element is closed already: going on would end "<br/>" twice and make "<script/>" take the
  // markup after it as its body.
  if (selfClosed) return;

  const char16_t* terminator = nullptr;
  if (name == u"script")
    terminator = u"</script>";
  else if (name == u"style")
    terminator = u"</style>";
  if (terminator) {
    String body;
    readBlockUntil(body, terminator);
    if (!body.empty()) listener_->text(body);
    listener_->endElement(String());
    return;
  }
  if (!strict_ && (name == u"link" || name == u"hr" || name == u"br" || name == u"img" || name == u"meta"))
    listener_->endElement(String());
}

void SAXParser::loadArgument() {
  ate();
  String name;
  readBlock(name, u"=");
  input_->get();
  ate();
  String value;
  const int c = input_->peek();
  if (c == u'"' || c == u'\'') {
    input_->get();
    // A set of just the opening quote, so the other kind of quote may stand inside the value.
    const char16_t quote[2] = {static_cast<char16_t>(c), 0};
    readBlock(value, quote);
    input_->get();
  } else {
    readBlock(value, u" \n/>");
  }
  listener_->attribute(name, value);
}

void SAXParser::processExclMarkElement() {
  input_->get();  // "!"
  const int c = input_->peek();
  if (c == u' ' || c == u'>') {
    listener_->comment(String());
    String skipped;
    readBlock(skipped, u">");
    input_->get();
  } else if (c == u'-') {
    input_->get();
    if (input_->peek() == u'-') {
      input_->get();
      loadComment();
    } else {
      // Puts the "-" back so that it becomes part of the declaration's name: "<!-x>" is reported
      // as "!-x".
      input_->unget();
      loadSystemElement();
    }
  } else {
    loadSystemElement();
  }
}

void SAXParser::loadSystemElement() {
  String name(u"!");
  readBlock(name, u">");
  input_->get();
  listener_->startElement(name);
  listener_->endElement(name);
}

void SAXParser::loadComment() {
  String text;
  // Further "--" pairs before the ">" continue the same comment: "<!--a-- --b-->" reads "a", then
  // "b", and reports "a-- --b".
  readBlockUntil(text, u"--");
  for (;;) {
    ate();
    if (!startsWith(u"--")) break;
    String part;
    readBlockUntil(part, u"--");
    text += u"-- --";
    text += part;
  }
  readBlock(text, u">");
  if (input_->peek() == u'>') input_->get();
  listener_->comment(text);
}

void SAXParser::processQuestionMarkElement() {
  input_->get();  // "?"
  ate();
  String name(u"?");
  readBlock(name, u" \n?>");
  listener_->startElement(name);
  for (;;) {
    // An instruction cut off by the end of the input stays open.
    if (!input_->good()) return;
    ate();
    const int c = input_->peek();
    if (c == u'>') break;
    if (c == u'?') {
      input_->get();
      break;
    }
    loadArgument();
  }
  // Takes the ">" in both cases, since the "?" of "?>" was taken before the break.
  input_->get();
  listener_->endElement(String());
}

void SAXParser::ate() {
  input_->skipSpace();
}

// stops needs at least one unit, because stops[1] is read at once. Appending keeps what callers
// put in out first, such as the "!" or "?" of a name.
void SAXParser::readBlock(String& out, const char16_t* stops) {
  // Text runs stop at "<" alone: the common case gets the plain loop.
  const auto taken = stops[1] == 0 ? input_->takeUntil([stop = stops[0]](char16_t c) { return c == stop; })
                                   : input_->takeUntil([stops](char16_t c) { return isOneOf(c, stops); });
  out.append(taken.first, taken.second);
}

// Matches against the whole of out, so callers pass it empty, and terminator must not be empty.
// With "</script>" and input "a>b</script>", the first ">" completes nothing; the second does, and
// cutting 9 of the 12 units leaves "a>b".
void SAXParser::readBlockUntil(String& out, const char16_t* terminator) {
  const std::size_t length = literalLength(terminator);
  const char16_t last = terminator[length - 1];
  for (;;) {
    // Only a unit equal to the terminator's last one can complete it.
    const auto taken = input_->takeUntil([last](char16_t c) { return c == last; });
    out.append(taken.first, taken.second);
    const int c = input_->get();
    // Tested before the cast, so the end marker is never stored as text.
    if (c == kEnd) return;
    out.push_back(static_cast<char16_t>(c));
    if (endsWith(out, terminator)) {
      out.resize(out.size() - length);
      return;
    }
  }
}

bool SAXParser::endsWith(const String& text, const char16_t* suffix) {
  const std::size_t length = literalLength(suffix);
  // The size test comes first, as text.end() - length would otherwise point before the start of a
  // short text.
  return text.size() >= length && std::equal(suffix, suffix + length, text.end() - length);
}

bool SAXParser::startsWith(const char16_t* literal) {
  for (; *literal; ++literal) {
    if (input_->peek() != static_cast<int>(*literal)) return false;
    input_->get();
  }
  return true;
}

}  // namespace htmlparser
