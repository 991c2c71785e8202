#include "charset/charset_detector.h"

#include <cstring>
#include <stdexcept>
#include <vector>

#include <unicode/ucsdet.h>

#include "charset/facets.h"
#include "charset/html_sax_parser.h"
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

char16_t upperAscii(char16_t c) {
  return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - (u'a' - u'A')) : c;
}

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

// Reads the declaration while the page is parsed, with the answer the
// tree-building listener's tree would give: it keeps only the path of open
// elements (closed by the tree's rules) instead of the tree, and notes the
// first content attribute of each meta element that is a child of the first
// head of the first html element. Reading stops (the rest of the input is
// skipped) once the answer is settled: a qualifying meta is found, or that
// head or html element is closed, after which nothing can join them.
class DeclarationReader final : public htmlparser::ISAXListener {
 public:
  explicit DeclarationReader(U16InputStream& input) : input_(input) {}

  void parse() {
    htmlparser::SAXParser parser(false);
    parser.registerSAXListener(this);
    parser.setInputStream(&input_);
    parser.parse();
  }

  // True when the answer was settled before the parser reached position:
  // it does not depend on anything at or after that position.
  bool settledBefore(std::size_t position) const { return settled_ && settledAt_ < position; }

  const module_u16string& declared() const { return declared_; }

  void startDocument() override { open_.assign(1, module_u16string(u"root")); }
  void endDocument() override {}

  void startElement(const htmlparser::String& name) override {
    if (settled_) return;
    readingMeta_ = false;
    const std::size_t depth = open_.size();
    if (depth == 1 && !htmlSeen_ && name == u"html") {
      htmlSeen_ = htmlOpen_ = true;
    } else if (depth == 2 && htmlOpen_ && !headSeen_ && name == u"head") {
      headSeen_ = headOpen_ = true;
    } else if (depth == 3 && headOpen_ && name == u"meta") {
      readingMeta_ = true;
    }
    open_.push_back(name);
  }

  void endElement(const htmlparser::String& name) override {
    if (settled_) return;
    readingMeta_ = false;
    // An empty name closes the current element; otherwise every element up
    // to the nearest open one of that name, or all of them but the root.
    if (name.empty()) {
      if (open_.size() > 1) open_.pop_back();
    } else {
      while (open_.size() > 1) {
        const bool match = open_.back() == name;
        open_.pop_back();
        if (match) break;
      }
    }
    if ((headOpen_ && open_.size() < 3) || (htmlOpen_ && open_.size() < 2)) settle();
  }

  // Only the first content attribute of a meta element counts.
  void attribute(const htmlparser::String& name, const htmlparser::String& value) override {
    if (settled_ || !readingMeta_ || name != u"content") return;
    readingMeta_ = false;
    static const module_u16string marker(u"charset=");
    const std::size_t at = value.find(marker);
    if (at == module_u16string::npos) return;
    const std::size_t start = at + marker.size();
    const std::size_t end = value.find(u';', start);
    declared_ = value.substr(start, end == module_u16string::npos ? module_u16string::npos : end - start);
    settle();
  }

  void text(const htmlparser::String&) override { readingMeta_ = false; }
  void comment(const htmlparser::String&) override { readingMeta_ = false; }

 private:
  void settle() {
    settled_ = true;
    settledAt_ = input_.position();
    input_.skipRest();
  }

  U16InputStream& input_;
  std::vector<module_u16string> open_;  // names from the root to the current element
  bool htmlSeen_ = false;               // the root has had an html child
  bool htmlOpen_ = false;               // that first html element is open (open_[1])
  bool headSeen_ = false;               // that html element has had a head child
  bool headOpen_ = false;               // that first head element is open (open_[2])
  bool readingMeta_ = false;            // a meta child of that head is taking attributes
  bool settled_ = false;
  std::size_t settledAt_ = 0;
  module_u16string declared_;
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
    prefix.reserve(kPrefixBytes + 1);
    converter.toUnicode(prefix, data, kPrefixBytes);
    U16InputStream input(prefix.data(), prefix.size());
    DeclarationReader reader(input);
    reader.parse();
    if (prefix.size() > kCutMargin && reader.settledBefore(prefix.size() - kCutMargin))
      return reader.declared();
  }
  module_u16string text;
  // Decoding seldom gives more units than bytes: one allocation, not many.
  text.reserve(static_cast<std::size_t>(len) + 1);
  converter.toUnicode(text, data, len);
  U16InputStream input(text.data(), text.size());
  DeclarationReader reader(input);
  reader.parse();
  return reader.declared();
}

}  // namespace

CharsetDetector::CharsetDetector() {
  build();
}

CharsetDetector::CharsetDetector(const CharsetDetector& other) : LocaleAware(other) {
  build();
}

CharsetDetector::~CharsetDetector() {
  destroy();
}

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

  const module_u16string declared =
      declaredCharset(detected.empty() ? fallback : detected.front(), data, len);

  for (std::size_t i = 0; i < detected.size(); ++i) {
    if (static_cast<long long>(i) > maxIndex) break;
    if (equalsIgnoreCase(detected[i], declared)) return detected[i];
  }
  return best.empty() ? fallback : best;
}

const module_u16string_list& CharsetDetector::getAllDetectedEncodings() const {
  return state_->detected;
}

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
