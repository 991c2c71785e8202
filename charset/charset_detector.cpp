#include "charset/charset_detector.h"

#include <cstring>
#include <stdexcept>

#include <unicode/ucsdet.h>

#include "charset/facets.h"
#include "charset/html_dom.h"
#include "charset/unicode_converter.h"
#include "charset/unicode_library.h"

namespace tools {

struct CharsetDetector::State {
  UCharsetDetector* detector = nullptr;
  module_u16string_list detected;
};

namespace {

int lengthOf(const char* data, int len) {
  if (data == nullptr) return 0;
  return len == -1 ? static_cast<int>(std::strlen(data)) : len;
}

char16_t upperAscii(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - (u'a' - u'A')) : c; }

// Same length and the same units after folding the ASCII letters: the
// folding of the process's default ("C") classification.
bool equalsIgnoreCase(const module_u16string& a, const module_u16string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (upperAscii(a[i]) != upperAscii(b[i])) return false;
  return true;
}

bool listHolds(const module_u16string_list& list, const module_u16string& name) {
  for (const auto& entry : list)
    if (entry == name) return true;
  return false;
}

// The charset used when ICU gives nothing: the first country charset, or
// "UTF-8" when the country has none.
module_u16string fallbackCharset(const Locale& locale) {
  const auto& country = useFacet<CountryCharsets>(locale);
  return country.count() > 0 ? country.xat(0) : module_u16string(u"UTF-8");
}

// Builds the tree of a page only as far as the declaration needs it: once
// the first head of the first html element is closed (or that html element
// closes without a head), nothing later in the page can change what
// loadCharset reads, so the rest of the input is skipped. The declaration
// is read from the tree exactly as from a tree of the whole page.
class DeclarationReader final : public htmlparser::ISAXListener {
 public:
  explicit DeclarationReader(U16InputStream& input) : input_(input) {}

  void parse() {
    htmlparser::SAXParser parser(false);
    parser.registerSAXListener(this);
    parser.setInputStream(&input_);
    parser.parse();
  }

  // True when the reading was complete before the parser reached the end
  // of the input: the tree's html and head parts do not depend on what
  // follows that position.
  bool settledBefore(std::size_t position) const { return settled_ && settledAt_ < position; }

  module_u16string declared() const {
    const auto head = tree_.root()->getChildTag(u"html")->getChildTag(u"head");
    static const module_u16string marker(u"charset=");
    for (const auto& child : head->children()) {
      if (child->getType() != htmlparser::HTMLNode::Tag) continue;
      const auto& tag = static_cast<const htmlparser::HTMLNodeTag&>(*child);
      if (tag.getName() != u"meta") continue;
      const auto content = tag.findAttribute(u"content");
      if (content == tag.attributes().end()) continue;
      const std::size_t at = content->second.find(marker);
      if (at == module_u16string::npos) continue;
      const std::size_t start = at + marker.size();
      const std::size_t end = content->second.find(u';', start);
      return content->second.substr(start, end == module_u16string::npos ? module_u16string::npos : end - start);
    }
    return module_u16string();
  }

  void startDocument() override { tree_.startDocument(); }
  void endDocument() override { tree_.endDocument(); }
  void startElement(const htmlparser::String& name) override {
    if (settled_) return;
    tree_.startElement(name);
    const auto& current = tree_.current();
    if (!html_ && name == u"html" && current->getParent() == tree_.root()) {
      html_ = current.get();
      tree_.watchClosing(html_);
    } else if (html_ && !head_ && name == u"head" && current->getParent().get() == html_) {
      head_ = current.get();
      tree_.watchClosing(head_);
    }
  }
  void endElement(const htmlparser::String& name) override {
    if (settled_) return;
    tree_.endElement(name);
    if (tree_.watchedClosed()) {
      settled_ = true;
      settledAt_ = input_.position();
      input_.skipRest();
    }
  }
  void attribute(const htmlparser::String& name, const htmlparser::String& value) override {
    if (!settled_) tree_.attribute(name, value);
  }
  void text(const htmlparser::String& text) override {
    if (!settled_) tree_.text(text);
  }
  void comment(const htmlparser::String& text) override {
    if (!settled_) tree_.comment(text);
  }

 private:
  U16InputStream& input_;
  htmlparser::DOMSAXListener tree_;
  const htmlparser::HTMLNodeTag* html_ = nullptr;
  const htmlparser::HTMLNodeTag* head_ = nullptr;
  bool settled_ = false;
  std::size_t settledAt_ = 0;
};

// The declaration of a page of len bytes decoded with charset. Most pages
// declare near their start, so a first prefix is decoded and read; the
// whole page is decoded only when the prefix did not settle the reading
// well before its end (the last units of a decoded prefix may stand for a
// character cut in two).
module_u16string declaredCharset(const module_u16string& charset, const char* data, int len) {
  constexpr int kPrefixBytes = 64 * 1024;
  constexpr std::size_t kCutMargin = 16;
  const UnicodeConverter converter(charset);
  if (len > kPrefixBytes) {
    module_u16string prefix;
    converter.toUnicode(prefix, data, kPrefixBytes);
    U16InputStream input(prefix.data(), prefix.size());
    DeclarationReader reader(input);
    reader.parse();
    if (prefix.size() > kCutMargin && reader.settledBefore(prefix.size() - kCutMargin)) return reader.declared();
  }
  module_u16string text;
  converter.toUnicode(text, data, len);
  U16InputStream input(text.data(), text.size());
  DeclarationReader reader(input);
  reader.parse();
  return reader.declared();
}

}  // namespace

CharsetDetector::CharsetDetector() { build(); }

CharsetDetector::CharsetDetector(const CharsetDetector& other) : LocaleAware(other) { build(); }

CharsetDetector::~CharsetDetector() { destroy(); }

CharsetDetector& CharsetDetector::operator=(const CharsetDetector&) {
  build();
  return *this;
}

void CharsetDetector::build() {
  destroy();
  state_ = new State;
  UErrorCode status = U_ZERO_ERROR;
  UCharsetDetector* detector = ucsdet_open(&status);
  if (U_FAILURE(status)) {
    if (detector) ucsdet_close(detector);
    throw std::runtime_error("failed to create charset detector");
  }
  state_->detector = detector;
}

void CharsetDetector::destroy() noexcept {
  if (!state_) return;
  if (state_->detector) ucsdet_close(state_->detector);
  delete state_;
  state_ = nullptr;
}

void CharsetDetector::analyzeAndSaveCharsets(const char* data, int len, bool filter) {
  len = lengthOf(data, len);
  state_->detected.clear();
  // An empty text carries no evidence; ICU would still guess UTF-8 for it.
  if (!state_->detector || len <= 0) return;
  static const char empty = 0;
  UErrorCode status = U_ZERO_ERROR;
  ucsdet_setText(state_->detector, data ? data : &empty, len, &status);
  ucsdet_enableInputFilter(state_->detector, filter);
  int32_t count = 0;
  const UCharsetMatch** matches = ucsdet_detectAll(state_->detector, &count, &status);
  if (U_FAILURE(status) || matches == nullptr) return;
  for (int32_t i = 0; i < count; ++i) {
    UErrorCode nameStatus = U_ZERO_ERROR;
    const char* name = ucsdet_getName(matches[i], &nameStatus);
    if (U_FAILURE(nameStatus) || name == nullptr) continue;
    module_u16string decoded;
    getUtf8Converter()->toUnicode(decoded, name, -1);
    state_->detected.push_back(decoded);
  }
}

module_u16string CharsetDetector::analyze(const char* data, int len, bool filter) {
  analyzeAndSaveCharsets(data, len, filter);
  const module_u16string_list& detected = state_->detected;
  const Locale locale = getloc();
  const auto& universal = useFacet<UniversalCharsets>(locale);
  for (unsigned i = 0; i < universal.count(); ++i)
    if (listHolds(detected, universal.xat(i))) return universal.xat(i);
  const auto& country = useFacet<CountryCharsets>(locale);
  for (unsigned i = 0; i < country.count(); ++i)
    if (listHolds(detected, country.xat(i))) return country.xat(i);
  return detected.empty() ? module_u16string() : detected.front();
}

module_u16string CharsetDetector::analyzeHtml(const char* data, int len, int maxIndex) {
  len = lengthOf(data, len);
  const module_u16string best = analyze(data, len, true);
  const module_u16string fallback = fallbackCharset(getloc());
  const module_u16string_list& detected = state_->detected;

  const module_u16string declared = declaredCharset(detected.empty() ? fallback : detected.front(), data, len);

  for (std::size_t i = 0; i < detected.size(); ++i) {
    if (static_cast<long long>(i) > maxIndex) break;
    if (equalsIgnoreCase(detected[i], declared)) return detected[i];
  }
  return best.empty() ? fallback : best;
}

const module_u16string_list& CharsetDetector::getAllDetectedEncodings() const { return state_->detected; }

module_u16string HtmlCharsetLoader::loadCharset(U16InputStream& input) {
  DeclarationReader reader(input);
  reader.parse();
  return reader.declared();
}

module_u16string convertToUnicode(const char* data, int len, bool html) {
  CharsetDetector detector;
  len = lengthOf(data, len);
  module_u16string charset = html ? detector.analyzeHtml(data, len, 5) : detector.analyze(data, len, false);
  if (charset.empty()) charset = fallbackCharset(detector.getloc());
  module_u16string result;
  if (data) UnicodeConverter(charset).toUnicode(result, data, len);
  return result;
}

}  // namespace tools
