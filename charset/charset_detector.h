#pragma once

// Which charset a byte text is in: ICU's statistical detector lists the
// candidates, and the user's country decides among them.
//
//   tools::HtmlCharsetDetector detector;              // uses Locale::global
//   tools::module_u16string charset = detector.analyzeHtml(page, size, 5);
//   tools::UnicodeConverter(charset).toUnicode(text, page, size);
//   const auto& candidates = detector.getAllDetectedEncodings();  // ICU's order
//
// Ranking: a universal charset of the detector's locale that ICU lists
// anywhere among its candidates wins, then a charset of the locale's
// country, then ICU's best candidate; the order of the locale's lists
// decides, not ICU's confidence. analyzeHtml also reads the charset a page
// declares in the content attribute of a meta element inside html/head and
// takes it when ICU lists it at a position up to maxIndex (0 is ICU's best).
//
// Contract of analyzeHtml and convertToUnicode: they decode the page with
// ICU's best candidate to read its declaration, so they throw when that name
// (or the name chosen) does not open as a converter: ICU's detector names
// some charsets that ICU's converters do not open (IBM420_ltr, IBM420_rtl,
// IBM424_ltr, IBM424_rtl: BadCharset) and names UTF-32 forms, which the
// converters refuse (std::logic_error "UTF-32 not implemented"). Callers
// that take pages from outside catch std::exception. Both also throw
// BadFacet when the locale lacks the UniversalCharsets or CountryCharsets
// facet (before the library's first start), as analyze does.
//
// A detector is used by one thread at a time.

#include "charset/charset_export.h"
#include "charset/locale.h"
#include "charset/text_types.h"
#include "charset/u16_input_stream.h"

namespace tools {

class QVCHARSET_API CharsetDetector : public LocaleAware {
 public:
  // Takes a copy of Locale::global. Throws std::runtime_error("failed to
  // create charset detector") when ICU cannot make its detector.
  CharsetDetector();
  // A fresh detector holding other's locale; no candidates.
  CharsetDetector(const CharsetDetector& other);
  ~CharsetDetector();
  // Only rebuilds this detector (a fresh ICU detector, no candidates);
  // nothing is taken from other, not even its locale.
  CharsetDetector& operator=(const CharsetDetector& other);

  // The charset of len bytes of data (-1: up to the first zero byte). filter
  // true lets ICU ignore markup. "" when ICU found no candidate; an empty
  // text has none (ICU is not asked). Throws
  // BadFacet when the locale lacks the charset list facets.
  module_u16string analyze(const char* data, int len, bool filter);

  // The charset of an HTML page, taking its declared charset when ICU lists
  // it at a position up to maxIndex (names compared ignoring ASCII case; the
  // candidate's spelling is returned). With no candidate at all: the
  // locale's first country charset, or "UTF-8". Throws as the header says.
  module_u16string analyzeHtml(const char* data, int len, int maxIndex);

  // ICU's candidates of the last analysis, best first.
  const module_u16string_list& getAllDetectedEncodings() const;

 protected:
  void build();
  void destroy() noexcept;
  void analyzeAndSaveCharsets(const char* data, int len, bool filter);

 private:
  struct State;
  State* state_ = nullptr;
};

// The detector of HTML pages: a CharsetDetector with nothing of its own.
class QVCHARSET_API HtmlCharsetDetector : public CharsetDetector {};

// The charset a page declares: the text after "charset=" (up to ";" or the
// end, unchanged) in the content attribute of the first meta element under
// html/head that has one. Element and attribute names are matched exactly
// as written ("META" and "Content" do not count, nor does a meta element's
// charset attribute). "" when the page declares nothing. Elements nest and
// close as in the tree of htmlparser::DOMSAXListener (an end tag closes
// every element opened after the one it names), and the answer is the one
// that tree would give, but no tree is built. Reading stops (the stream is
// taken to its end) as soon as the rest of the page can no longer change
// the answer: a qualifying meta element is found, or the first head of the
// first html element, or that html element, is closed.
class QVCHARSET_API HtmlCharsetLoader {
 public:
  static module_u16string loadCharset(U16InputStream& input);
};

// Decodes len bytes (-1: up to the first zero byte) with the charset that a
// detector on Locale::global finds: analyzeHtml with maxIndex 5 when html
// is true, else analyze without the markup filter. When nothing is found,
// the locale's first country charset (or "UTF-8") decodes. Throws as
// analyzeHtml does.
QVCHARSET_API module_u16string convertToUnicode(const char* data, int len, bool html);

}  // namespace tools
