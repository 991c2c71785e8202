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

  const module_u16string decodeWith = detected.empty() ? fallback : detected.front();
  module_u16string text;
  UnicodeConverter(decodeWith).toUnicode(text, data, len);
  U16InputStream input(text.data(), text.size());
  const module_u16string declared = HtmlCharsetLoader::loadCharset(input);

  for (std::size_t i = 0; i < detected.size(); ++i) {
    if (static_cast<long long>(i) > maxIndex) break;
    if (equalsIgnoreCase(detected[i], declared)) return detected[i];
  }
  return best.empty() ? fallback : best;
}

const module_u16string_list& CharsetDetector::getAllDetectedEncodings() const { return state_->detected; }

module_u16string HtmlCharsetLoader::loadCharset(U16InputStream& input) {
  const auto root = htmlparser::DOMSAXListener::buildTree(input);
  const auto head = root->getChildTag(u"html")->getChildTag(u"head");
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
