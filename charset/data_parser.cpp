/*
 * Turns brace-format text into a DataNode tree in one pass. parseDocument reads a name with an
 * optional sign, then handles a value list, an opening brace or a closing brace, moving a
 * current-node pointer down and up instead of recursing. Names and values build up in token_, and
 * takeToken must empty it before the next one is read, or their texts would run together. The
 * reading helpers resolve escapes straight into token_ before looking at the next character, so an
 * escaped character does not act as syntax.
 */
#include "charset/data_parser.h"

#include <string>

namespace tools {

namespace {

constexpr int kEnd = U16InputStream::end_of_text;

// The brace format's separators between tokens. Narrower than isWideSpace:
// CR, VT and FF are ordinary characters inside the text.
bool isSeparator(int c) {
  return c == u' ' || c == u'\n' || c == u'\t';
}

// An opening brace does not end a bare name: "a{" is one name, while "a {" opens a block.
bool endsBareName(int c) {
  return isSeparator(c) || c == u'=' || c == 0;
}
bool endsBareValue(int c) {
  return isSeparator(c) || c == u',' || c == u';' || c == 0;
}

DataNode::String number(int n) {
  const std::string digits = std::to_string(n);
  return DataNode::String(digits.begin(), digits.end());
}

}  // namespace

int DataParser::take() {
  const int c = in_.get();
  if (c == kEnd) return kEnd;
  if (c == u'\n') {
    ++line_;
    column_ = 1;
  } else {
    ++column_;
  }
  return c;
}

// The position changes only when the stream really steps back.
void DataParser::putBack(int c) {
  if (!in_.unget()) return;
  --column_;
  if (c == u'\n') --line_;
}

// Looking ahead is not free of effects: pending escapes are consumed and added to token_. So \"abc
// at the start of a name does not open a quoted string but reads as a bare name that begins with a
// quote.
int DataParser::peek() {
  readEscape();
  return in_.peek();
}

int DataParser::fetch() {
  readEscape();
  skipComments();
  return take();
}

// Loops because escapes may follow each other directly. Results bypass the stop tests of bare
// tokens, so a value can hold a space-like character: \t adds a tab, where a raw tab would end the
// value.
void DataParser::readEscape() {
  while (in_.peek() == u'\\') {
    take();
    const int c = take();
    switch (c) {
      case u't':
      case u'\t':
        token_.push_back(u'\t');
        break;
      case u'n':
      case u'\n':
        token_.push_back(u'\n');
        break;
      case u'"':
      case u'\'':
      case u',':
      case u';':
      case u'?':
      case u'\\':
      case u'{':
        token_.push_back(static_cast<char16_t>(c));
        break;
      // An unknown sequence adds nothing to the token. A backslash at the very end of the text
      // also lands here, and the message then shows no character after it.
      default:
        if (messages_ != nullptr) {
          String text = u"warning (" + number(line_) + u", " + number(column_) +
                        u") : unrecognized character escape sequence: '\\";
          if (c != kEnd) text.push_back(static_cast<char16_t>(c));
          text += u"'. Skipping the sequence.";
          messages_->push_back(std::move(text));
        }
        break;
    }
  }
}

void DataParser::skipComments() {
  if (in_.peek() != u'/') return;
  take();
  const int next = in_.peek();
  if (next == u'*') {
    take();
    // Both start as end marks so that the star which opened the comment cannot also close it. The
    // body is read through fetch, which skips comments itself, so block comments nest.
    int previous = kEnd;
    int current = kEnd;
    do {
      previous = current;
      current = fetch();
    } while (current != kEnd && !(previous == u'*' && current == u'/'));
  } else if (next == u'/') {
    take();
    int c = kEnd;
    do {
      c = fetch();
    } while (c != kEnd && c != u'\n');
    // The line feed goes back because it is also a separator: it must still end a bare token that
    // stands before the comment.
    if (c == u'\n') putBack(c);
  } else {
    // A single slash is ordinary text, so a bare value such as a/b stays whole.
    putBack(u'/');
  }
}

void DataParser::skipWhitespace() {
  for (;;) {
    readEscape();
    skipComments();
    if (!isSeparator(in_.peek())) return;
    take();
  }
}

// Only the quote character that opened the string closes it, so the other kind can appear inside
// unescaped. The end of the text closes it as well.
void DataParser::readQuoted(int quote) {
  for (;;) {
    const int c = fetch();
    if (c == kEnd || c == quote) return;
    token_.push_back(static_cast<char16_t>(c));
  }
}

// Leaves the stopping character unread, because the caller decides by it what comes next.
template <class Stop>
void DataParser::readBare(Stop stop) {
  while (in_.good()) {
    readEscape();
    skipComments();
    const int c = in_.peek();
    if (c == kEnd || stop(c)) return;
    const int taken = fetch();
    if (taken == kEnd) return;
    token_.push_back(static_cast<char16_t>(taken));
  }
}

void DataParser::readName() {
  const int c = peek();
  if (c == u'"' || c == u'\'') {
    take();
    readQuoted(c);
  } else {
    readBare(endsBareName);
  }
}

void DataParser::readValue() {
  const int c = peek();
  if (c == u'"' || c == u'\'') {
    take();
    readQuoted(c);
  } else {
    readBare(endsBareValue);
  }
}

DataParser::String DataParser::takeToken() {
  // Names and values reach the tree as terminated strings: a NUL cuts them.
  String token;
  // Swapping takes the text and leaves token_ empty for the next name or value.
  token.swap(token_);
  const auto nul = token.find(u'\0');
  if (nul != String::npos) token.erase(nul);
  return token;
}

void DataParser::warnAtPosition(const char16_t* text) {
  if (messages_ == nullptr) return;
  messages_->push_back(String(text) + number(line_) + u", col " + number(column_) + u".");
}

std::unique_ptr<DataNode> DataParser::parseDocument() {
  in_.skipSpace();
  line_ = 1;
  column_ = 1;
  std::unique_ptr<DataNode> root(new DataNode(String(), DataNode::Set, nullptr));
  DataNode* current = root.get();

  for (;;) {
    skipWhitespace();
    if (in_.atEnd() || in_.failed()) break;

    readName();
    String name = takeToken();
    if (name.empty()) warnAtPosition(u"warning: invalid (empty) name of element/parametr at line ");

    int mode = DataNode::Set;
    // A sign may touch the name or stand apart: "size+=3" reads the name "size+" and strips the
    // sign, while "size + = 3" finds the sign after the space. Both give Add.
    if (!name.empty() && (name.back() == u'+' || name.back() == u'-')) {
      mode = name.back() == u'+' ? DataNode::Add : DataNode::Remove;
      name.pop_back();
    } else {
      skipWhitespace();
      const int sign = in_.peek();
      if (sign == u'+' || sign == u'-') {
        take();
        mode = sign == u'+' ? DataNode::Add : DataNode::Remove;
      }
    }

    // A closing brace arrives as a bare name, so it needs a separator or the end of the text after
    // it. At the root there is nothing to close, and parsing stops with the tree built so far.
    if (name == u"}") {
      if (current->parent_ != nullptr) {
        current = current->parent_;
        continue;
      }
      warnAtPosition(u"error: unexpected closing brace at line ");
      return root;
    }

    skipWhitespace();
    const int c = peek();
    if (c == u'=') {
      take();
      for (;;) {
        skipWhitespace();
        readValue();
        skipWhitespace();
        const int next = peek();
        bool more = false;
        if (next == u',') {
          take();
          more = true;
        } else if (next == u';') {
          take();
        } else {
          warnAtPosition(u"warning: bad parameter syntax at line ");
        }
        // The value is stored even after a syntax warning. "a = 1, 2;" makes two calls with the
        // same name and mode, one for each value.
        current->addValue(name, takeToken(), mode);
        if (!more) break;
      }
    } else if (c == u'{') {
      take();
      current = &current->addChild(name, mode, false);
    } else {
      warnAtPosition(u"warning: bad parameter syntax at line ");
      // Dropping one character guarantees progress: a NUL gives an empty name and would otherwise
      // be met again forever.
      take();
    }
  }

  if (current != root.get() && messages_ != nullptr)
    messages_->push_back(u"warning : missing closing braces in the document.");
  return root;
}

}  // namespace tools
