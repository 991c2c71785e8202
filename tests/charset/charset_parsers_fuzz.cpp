// libFuzzer target for the charset library's parsers of outside text: the
// HTML SAX parser (strict and not, through the tree builder and the
// declared-charset reader), the brace data parser and the HTML charset
// detection on the raw bytes. Each input is read twice: as UTF-16 code
// units (pairs of bytes) for the parsers, and as bytes for analyzeHtml.
// Nothing may crash, read out of bounds, leak or throw except the
// converter exceptions that analyzeHtml documents, and the declared charset
// that HtmlCharsetLoader reads while parsing must equal the one read from
// the whole tree (a difference aborts).
//
// Not part of the normal build or `make test`. Build it with clang and
// AddressSanitizer in a tree of its own:
//
//   cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
//         -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
//         -DQV_FUZZ=ON -DQV_SANITIZE=address
//   cmake --build build-fuzz --target charset_parsers_fuzz
//   mkdir -p fuzz-corpus && build-fuzz/tests/charset_parsers_fuzz -max_total_time=300 -max_len=65536
//   fuzz-corpus
//
// (needs clang and libclang-rt-14-dev, both in scripts/install-deps.sh).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>

#include "charset/charset_detector.h"
#include "charset/data_node.h"
#include "charset/facet_impl.h"
#include "charset/html_dom.h"

namespace {

// Counts events; reads every argument so that a bad reference shows.
class CountingListener : public htmlparser::ISAXListener {
 public:
  void startDocument() override { ++events; }
  void endDocument() override { ++events; }
  void startElement(const htmlparser::String& name) override { touch(name); }
  void endElement(const htmlparser::String& name) override { touch(name); }
  void attribute(const htmlparser::String& name, const htmlparser::String& value) override {
    touch(name);
    touch(value);
  }
  void text(const htmlparser::String& text) override { touch(text); }
  void comment(const htmlparser::String& text) override { touch(text); }
  std::size_t events = 0;
  std::size_t sum = 0;

 private:
  void touch(const htmlparser::String& s) {
    ++events;
    for (char16_t c : s) sum += c;
  }
};

tools::Locale fuzzLocale() {
  tools::Locale locale{tools::Locale::create_empty()};
  locale.install<tools::CountryCharsets>(
      new tools::CharsetsContainerFacet<tools::CountryCharsets>({u"windows-1250", u"ISO-8859-2"}));
  locale.install<tools::UniversalCharsets>(
      new tools::CharsetsContainerFacet<tools::UniversalCharsets>({u"UTF-8"}));
  return locale;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Copies of exactly the input's size, so a read past the end is caught.
  std::u16string units(size / 2, u'\0');
  for (std::size_t i = 0; i < units.size(); ++i)
    units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  const std::unique_ptr<char16_t[]> text(new char16_t[units.size() + 1]);
  std::copy(units.begin(), units.end(), text.get());

  for (bool strict : {false, true}) {
    CountingListener listener;
    tools::U16InputStream in(text.get(), units.size());
    htmlparser::SAXParser parser(strict);
    parser.registerSAXListener(&listener);
    parser.setInputStream(&in);
    parser.parse();
  }
  {
    tools::U16InputStream in(text.get(), units.size());
    const auto head = htmlparser::DOMSAXListener::buildTree(in)->getChildTag(u"html")->getChildTag(u"head");
    tools::module_u16string fromTree;
    for (const auto& child : head->children()) {
      if (child->getType() != htmlparser::HTMLNode::Tag) continue;
      const auto& tag = static_cast<const htmlparser::HTMLNodeTag&>(*child);
      if (tag.getName() != u"meta") continue;
      const auto content = tag.findAttribute(u"content");
      if (content == tag.attributes().end()) continue;
      const auto at = content->second.find(u"charset=");
      if (at == tools::module_u16string::npos) continue;
      const auto end = content->second.find(u';', at + 8);
      fromTree = content->second.substr(at + 8, end == tools::module_u16string::npos ? end : end - at - 8);
      break;
    }
    tools::U16InputStream again(text.get(), units.size());
    if (tools::HtmlCharsetLoader::loadCharset(again) != fromTree) std::abort();
  }
  {
    tools::U16InputStream in(text.get(), units.size());
    tools::DataMessages messages;
    (void)tools::DataNode::readStream(in, &messages);
  }
  {
    static const tools::Locale locale = fuzzLocale();
    const std::unique_ptr<char[]> bytes(new char[size ? size : 1]);
    std::copy(data, data + size, bytes.get());
    tools::HtmlCharsetDetector detector;
    detector.imbue(locale);
    try {
      (void)detector.analyzeHtml(bytes.get(), static_cast<int>(size), 5);
    } catch (const tools::BadCharset&) {
    } catch (const std::logic_error& e) {
      if (std::string(e.what()) != "UTF-32 not implemented") throw;
    }
  }
  return 0;
}
