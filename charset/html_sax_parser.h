#pragma once

// A small, forgiving reader of HTML text that reports what it finds as
// events to one listener.
//
//   tools::U16InputStream in(page.data(), page.size());
//   MyListener listener;                       // an htmlparser::ISAXListener
//   htmlparser::SAXParser parser;              // not strict: void tags close at once
//   parser.registerSAXListener(&listener);
//   parser.setInputStream(&in);
//   parser.parse();                            // startDocument ... endDocument
//
// The parser does no entity decoding, no case folding and no validation:
// names, attribute values and text pass through exactly as written. It never
// fails and never throws for bad input: markup that ends early leaves
// elements open, and reading stops quietly at the end of the text. It never
// reads past the end of the stream and keeps no stack of its own, so the
// depth of nesting costs nothing. The bodies of "script" and "style"
// (lower-case names only) come as one text event each, markup included; the
// tags "link", "hr", "br", "img" and "meta" close at once unless the parser
// is strict. White space before text and between markup is not reported;
// text keeps its trailing white space.
//
// One parse at a time, on the caller's thread. The parser owns neither the
// stream nor the listener; both must outlive parse().

#include "charset/charset_export.h"
#include "charset/u16_input_stream.h"
#include "tools/module_string.h"

namespace htmlparser {

using String = tools::module_u16string;

// Receiver of the parser's events. String arguments are valid only during
// the call.
class QVCHARSET_API ISAXListener {
 public:
  virtual void startDocument() = 0;
  virtual void endDocument() = 0;
  // An element opened. A processing instruction is named "?" followed by its
  // target, a declaration "!" followed by its whole text.
  virtual void startElement(const String& name) = 0;
  // An element closed; an empty name stands for the element opened last.
  virtual void endElement(const String& name) = 0;
  // An attribute of the element opened last.
  virtual void attribute(const String& name, const String& value) = 0;
  virtual void text(const String& text) = 0;
  virtual void comment(const String& text) = 0;
  virtual ~ISAXListener();
};

class QVCHARSET_API SAXParser {
 public:
  // strict false closes the void tags at once; true leaves them open.
  explicit SAXParser(bool strict = false) noexcept : strict_(strict) {}

  void registerSAXListener(ISAXListener* listener) noexcept { listener_ = listener; }
  void setInputStream(tools::U16InputStream* input) noexcept { input_ = input; }

  // startDocument, the whole input, endDocument. Both the listener and the
  // stream must be set.
  void parse();

 private:
  void processHTML();
  void processGenElement();
  void processStdTagElement();
  void processExclMarkElement();
  void processQuestionMarkElement();
  void loadArgument();
  void loadText();
  void loadComment();
  void loadSystemElement();

  // Skips the white space of tools::isWideSpace.
  void ate();
  // Appends units up to (not including) the first one of stops, or to the
  // end of the input.
  void readBlock(String& out, const char16_t* stops);
  // Appends units until out ends with terminator, then removes it; when the
  // input ends first, out holds everything read.
  void readBlockUntil(String& out, const char16_t* terminator);
  static bool endsWith(const String& text, const char16_t* suffix);
  // Takes the coming units while they match literal; false at the first
  // mismatch (which is not taken; the matched units stay taken).
  bool startsWith(const char16_t* literal);

  tools::U16InputStream* input_ = nullptr;
  ISAXListener* listener_ = nullptr;
  bool strict_ = false;
};

}  // namespace htmlparser
