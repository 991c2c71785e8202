// Accuracy report of charset detection on real multilingual text: the
// translated manual pages installed under /usr/share/man/<lang>/ (Debian's
// manpages-* packages, installed by scripts/install-deps.sh). For every
// language, the text of its pages is cut into HTML pages of 1 to 20 KiB,
// each encoded with ICU into the charsets people use for that language,
// once without and once with a meta element declaring the charset. For each
// page the report compares what analyzeHtml (with the locale of the
// language's country from data/lang.dat, maxIndex 5) and ICU's detector
// alone (its best candidate, markup filter on) find.
//
// A finding counts as correct when it decodes the page's bytes to the same
// text as the charset the page was made in (so ISO-8859-1 found for a
// windows-1252 page without any of the bytes where the two differ counts).
// A name that fails to open as a converter counts as wrong.
//
// Run by `make bench` (arguments are ignored); not a test. Languages whose
// folder is missing are listed as skipped.

#include <dirent.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <unicode/ucnv.h>
#include <unicode/ucsdet.h>

#include "charset/charset_detector.h"
#include "charset/charsets_database.h"
#include "charset/unicode_converter.h"
#include "charset/unicode_library.h"

namespace {

struct Language {
  const char* folder;
  int countryId;
  std::vector<const char*> charsets;
};

const Language kLanguages[] = {
    {"de", 49, {"windows-1252", "ISO-8859-1", "UTF-8"}},
    {"fr", 33, {"windows-1252", "ISO-8859-1", "UTF-8"}},
    {"es", 34, {"windows-1252", "ISO-8859-1", "UTF-8"}},
    {"it", 39, {"windows-1252", "ISO-8859-1", "UTF-8"}},
    {"nl", 31, {"windows-1252", "ISO-8859-1", "UTF-8"}},
    {"pl", 48, {"windows-1250", "ISO-8859-2", "UTF-8"}},
    {"cs", 420, {"windows-1250", "ISO-8859-2", "UTF-8"}},
    {"hu", 36, {"windows-1250", "ISO-8859-2", "UTF-8"}},
    {"ru", 7, {"windows-1251", "KOI8-R", "ISO-8859-5", "IBM866", "UTF-8"}},
    {"uk", 380, {"windows-1251", "KOI8-U", "UTF-8"}},
    {"el", 30, {"windows-1253", "ISO-8859-7", "UTF-8"}},
    {"tr", 90, {"windows-1254", "ISO-8859-9", "UTF-8"}},
    {"ja", 81, {"Shift_JIS", "EUC-JP", "ISO-2022-JP", "UTF-8"}},
    {"zh_CN", 86, {"GB18030", "UTF-8"}},
    {"zh_TW", 886, {"Big5", "UTF-8"}},
};

constexpr std::size_t kPagesPerLanguage = 40;
constexpr std::size_t kTextPerLanguage = 1200 * 1024;  // UTF-16 units gathered

using UString = std::u16string;

struct IcuConverter {
  explicit IcuConverter(const char* name) {
    UErrorCode status = U_ZERO_ERROR;
    converter = ucnv_open(name, &status);
    if (U_FAILURE(status)) converter = nullptr;
  }
  ~IcuConverter() {
    if (converter) ucnv_close(converter);
  }
  UConverter* converter = nullptr;
};

// Strict UTF-8 decoding: false for bytes that are not UTF-8.
bool decodeUtf8Strict(const std::string& bytes, UString& out) {
  IcuConverter utf8("UTF-8");
  UErrorCode status = U_ZERO_ERROR;
  ucnv_setToUCallBack(utf8.converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  out.assign(bytes.size() + 1, u'\0');
  const int32_t n = ucnv_toUChars(utf8.converter, &out[0], static_cast<int32_t>(out.size()), bytes.data(),
                                  static_cast<int32_t>(bytes.size()), &status);
  if (U_FAILURE(status)) return false;
  out.resize(static_cast<std::size_t>(n));
  return true;
}

// Encodes with "?" for characters the charset lacks, as an author's editor
// would leave them.
std::string encode(const char* charset, const UString& text) {
  IcuConverter c(charset);
  if (!c.converter) return std::string();
  UErrorCode status = U_ZERO_ERROR;
  ucnv_setSubstChars(c.converter, "?", 1, &status);
  std::string out(text.size() * 4 + 16, '\0');
  status = U_ZERO_ERROR;
  const int32_t n = ucnv_fromUChars(c.converter, &out[0], static_cast<int32_t>(out.size()), text.data(),
                                    static_cast<int32_t>(text.size()), &status);
  if (U_FAILURE(status)) return std::string();
  out.resize(static_cast<std::size_t>(n));
  return out;
}

// Decodes with the project's converter; false when the name does not open.
bool decode(const tools::module_u16string& charset, const std::string& bytes, tools::module_u16string& out) {
  try {
    tools::UnicodeConverter converter(charset);
    out.clear();
    converter.toUnicode(out, bytes.data(), static_cast<int>(bytes.size()));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

std::string readGzip(const std::string& path) {
  std::string out;
  gzFile file = gzopen(path.c_str(), "rb");
  if (!file) return out;
  char buffer[16384];
  int n;
  while ((n = gzread(file, buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(n));
  gzclose(file);
  return out;
}

// The running text of a manual page: request lines dropped (except the
// arguments of the font and heading macros), escapes removed.
UString manText(const UString& source) {
  UString out;
  std::size_t pos = 0;
  while (pos < source.size()) {
    std::size_t end = source.find(u'\n', pos);
    if (end == UString::npos) end = source.size();
    UString line = source.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && (line[0] == u'.' || line[0] == u'\'')) {
      static const UString keep[] = {u".B ", u".I ", u".BR ", u".IR ", u".BI ", u".RB ", u".SH ", u".SS "};
      bool kept = false;
      for (const auto& macro : keep) {
        if (line.compare(0, macro.size(), macro) == 0) {
          line = line.substr(macro.size());
          kept = true;
          break;
        }
      }
      if (!kept) continue;
    }
    for (std::size_t i = 0; i < line.size(); ++i) {
      const char16_t c = line[i];
      if (c == u'"') continue;
      if (c != u'\\') {
        out += c;
        continue;
      }
      if (++i >= line.size()) break;
      const char16_t e = line[i];
      if (e == u'f' || e == u's') {  // font or size: \fB, \f(CW, \f[B]
        if (i + 1 < line.size() && line[i + 1] == u'(')
          i += 3;
        else if (i + 1 < line.size() && line[i + 1] == u'[')
          i = std::min(line.find(u']', i), line.size());
        else
          ++i;
      } else if (e == u'(') {
        i += 2;
        out += u' ';
      } else if (e == u'*') {
        if (i + 1 < line.size() && line[i + 1] == u'(')
          i += 3;
        else
          ++i;
      } else if (e == u'[') {
        i = std::min(line.find(u']', i), line.size());
      } else if (e == u'-' || e == u'e' || e == u' ' || e == u'~') {
        out += e == u'e' ? u'\\' : e == u'-' ? u'-' : u' ';
      }  // \& \c \% \: and others vanish
    }
    out += u'\n';
  }
  return out;
}

UString gatherText(const std::string& folder) {
  UString text;
  for (int section = 1; section <= 8 && text.size() < kTextPerLanguage; ++section) {
    const std::string dir = folder + "/man" + std::to_string(section);
    DIR* d = opendir(dir.c_str());
    if (!d) continue;
    std::vector<std::string> names;
    while (dirent* entry = readdir(d)) {
      const std::string name = entry->d_name;
      if (name.size() > 3 && name.compare(name.size() - 3, 3, ".gz") == 0) names.push_back(name);
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    for (const auto& name : names) {
      if (text.size() >= kTextPerLanguage) break;
      UString source;
      if (!decodeUtf8Strict(readGzip(dir + "/" + name), source)) continue;
      text += manText(source);
    }
  }
  return text;
}

UString escapeHtml(const UString& text) {
  UString out;
  for (char16_t c : text) {
    if (c == u'<')
      out += u"&lt;";
    else if (c == u'>')
      out += u"&gt;";
    else if (c == u'&')
      out += u"&amp;";
    else if (c == u'\n')
      out += u"<br>\n";
    else
      out += c;
  }
  return out;
}

UString toUtf16(const char* ascii) {
  return UString(ascii, ascii + std::strlen(ascii));
}

UString lowerAscii(UString s) {
  for (auto& c : s)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return s;
}

struct Tally {
  std::size_t pages = 0;
  std::size_t ours = 0;
  std::size_t icu = 0;
  void add(const Tally& o) {
    pages += o.pages;
    ours += o.ours;
    icu += o.icu;
  }
};

double share(std::size_t part, std::size_t whole) {
  return whole ? 100.0 * part / whole : 0.0;
}

tools::module_u16string icuBest(const std::string& bytes) {
  UErrorCode status = U_ZERO_ERROR;
  UCharsetDetector* detector = ucsdet_open(&status);
  ucsdet_setText(detector, bytes.data(), static_cast<int32_t>(bytes.size()), &status);
  ucsdet_enableInputFilter(detector, true);
  const UCharsetMatch* match = ucsdet_detect(detector, &status);
  tools::module_u16string name;
  if (U_SUCCESS(status) && match) {
    const char* n = ucsdet_getName(match, &status);
    if (U_SUCCESS(status) && n) name.assign(n, n + std::strlen(n));
  }
  ucsdet_close(detector);
  return name;
}

}  // namespace

int main() {
  tools::unicodeLibInitialize();
  const std::string dataFile = QV_OUTPUT_DIR "/data/lang.dat";
  if (!tools::loadLocaleCountryInformations(tools::module_u16string(toUtf16(dataFile.c_str()).c_str()), 0))
    std::printf("warning: %s not read; country lists are empty\n", dataFile.c_str());

  std::printf("Charset detection accuracy, %% of pages decoded correctly (analyzeHtml / ICU's best)\n");
  std::printf("%-6s %-12s %6s   %-17s %-17s\n", "lang", "charset", "pages", "without meta", "with meta");
  Tally totalPlain, totalMeta;
  std::size_t languages = 0;
  std::mt19937 random(20261213);
  for (const Language& language : kLanguages) {
    const UString text = gatherText(std::string("/usr/share/man/") + language.folder);
    if (text.size() < 4096) {
      std::printf("%-6s skipped: no manual pages under /usr/share/man/%s\n", language.folder,
                  language.folder);
      continue;
    }
    ++languages;
    // Page bodies: consecutive pieces of 1 to 20 KiB of UTF-8 text each.
    std::vector<UString> bodies;
    std::uniform_int_distribution<std::size_t> sizes(1024, 20 * 1024);
    std::size_t at = 0;
    while (bodies.size() < kPagesPerLanguage && at < text.size()) {
      const std::size_t want = sizes(random);
      std::size_t end = at, bytes = 0;
      while (end < text.size() && bytes < want)
        bytes += text[end++] < 0x80 ? 1 : text[end - 1] < 0x800 ? 2 : 3;
      bodies.push_back(text.substr(at, end - at));
      at = end;
    }

    tools::HtmlCharsetDetector detector;
    detector.imbue(tools::getCountryLocale(language.countryId));
    Tally langPlain, langMeta;
    for (const char* charset : language.charsets) {
      Tally plain, meta;
      const tools::module_u16string truth(toUtf16(charset).c_str());
      for (const UString& body : bodies) {
        for (bool declared : {false, true}) {
          UString html = u"<!DOCTYPE html>\n<html><head>";
          if (declared)
            html += u"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=" +
                    lowerAscii(toUtf16(charset)) + u"\">";
          html += u"<title>man</title></head>\n<body><p>" + escapeHtml(body) + u"</p></body></html>\n";
          const std::string bytes = encode(charset, html);
          if (bytes.empty()) continue;
          tools::module_u16string expected;
          if (!decode(truth, bytes, expected)) continue;

          Tally& tally = declared ? meta : plain;
          ++tally.pages;
          tools::module_u16string found, decoded;
          try {
            found = detector.analyzeHtml(bytes.data(), static_cast<int>(bytes.size()), 5);
          } catch (const std::exception&) {
            found.clear();  // a name that does not open as a converter: wrong
          }
          if (!found.empty() && decode(found, bytes, decoded) && decoded == expected) ++tally.ours;
          const tools::module_u16string best = icuBest(bytes);
          if (!best.empty() && decode(best, bytes, decoded) && decoded == expected) ++tally.icu;
        }
      }
      std::printf("%-6s %-12s %6zu   %5.1f%% / %5.1f%%   %5.1f%% / %5.1f%%\n", language.folder, charset,
                  plain.pages, share(plain.ours, plain.pages), share(plain.icu, plain.pages),
                  share(meta.ours, meta.pages), share(meta.icu, meta.pages));
      langPlain.add(plain);
      langMeta.add(meta);
    }
    totalPlain.add(langPlain);
    totalMeta.add(langMeta);
  }
  std::printf("all    %-12s %6zu   %5.1f%% / %5.1f%%   %5.1f%% / %5.1f%%\n", "", totalPlain.pages,
              share(totalPlain.ours, totalPlain.pages), share(totalPlain.icu, totalPlain.pages),
              share(totalMeta.ours, totalMeta.pages), share(totalMeta.icu, totalMeta.pages));
  std::printf("languages with text: %zu\n", languages);
  return 0;
}
