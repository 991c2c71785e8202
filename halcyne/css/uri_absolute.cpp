/*
 * Resolves relative addresses against a base and rewrites the ones inside a style sheet's text.
 * write_with_absolute_uris first runs the cheap may_hold_address filter, then lets AddressScan cut
 * the text into tokens and collect Rewrite ranges, and finally splices the replacements between
 * copied stretches, so everything outside them stays as written. The scan carries its state from
 * token to token: whether the next string is an address, and how deep it is inside image-set().
 * resolve_uri does the path arithmetic for the scan and can also be called by itself.
 */
#include "halcyne/css/uri_absolute.h"

#include <utility>
#include <vector>

#include "halcyne/css/css_tokenizer.h"

namespace halcyne {

namespace {

bool is_alpha(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Length of "scheme:" at the start, or 0.
std::size_t scheme_length(const std::u16string& text) {
  // The colon is counted, so "data:" gives 5. A character that no scheme may hold ends the search:
  // "a/b:c" stops at the slash and gives 0.
  if (text.empty() || !is_alpha(text[0])) return 0;
  for (std::size_t i = 1; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c == u':') return i + 1;
    if (!(is_alpha(c) || css::is_css_digit(c) || c == u'+' || c == u'-' || c == u'.')) return 0;
  }
  return 0;
}

// Keeps a stack of segments that ".." pops. "/a/b/../c/." pushes a and b, drops b, pushes c, and
// the final "." leaves a trailing slash: "/a/c/".
std::u16string remove_dot_segments(const std::u16string& path) {
  std::vector<std::u16string> out;
  std::size_t i = 0;
  bool absolute = !path.empty() && path[0] == u'/';
  if (absolute) i = 1;
  bool trailing = false;
  // Equality is let through on purpose: after the slash that ends "/a/", i equals the size, and
  // the empty last segment pushed then keeps that slash in the result.
  while (i <= path.size()) {
    std::size_t slash = path.find(u'/', i);
    std::u16string segment = path.substr(i, slash == std::u16string::npos ? std::u16string::npos : slash - i);
    bool last = slash == std::u16string::npos;
    if (segment == u".") {
      trailing = last;
    } else if (segment == u"..") {
      // A ".." with nothing left to pop is dropped, so a path cannot climb above its root.
      if (!out.empty()) out.pop_back();
      trailing = last;
    } else {
      out.push_back(segment);
      trailing = false;
    }
    if (last) break;
    i = slash + 1;
  }
  std::u16string result = absolute ? u"/" : u"";
  for (std::size_t k = 0; k < out.size(); ++k) {
    if (k) result += u'/';
    result += out[k];
  }
  if (trailing && !out.empty()) result += u'/';
  return result;
}

// Empty addresses, fragments within the page and addresses with a scheme of their own (such as
// "data:") stay as written; "//host/a" has no scheme and is rewritten.
bool needs_rewrite(const std::u16string& reference) {
  if (reference.empty() || reference[0] == u'#') return false;
  return scheme_length(reference) == 0;
}

// Escapes what would end or spoil an address written without quotes. White space and control
// characters become hexadecimal escapes, a blank as "\20 " and a tab as "\9 "; the closing blank
// keeps a following hex digit from being read as part of the escape.
std::u16string escape_unquoted(const std::u16string& uri) {
  std::u16string out;
  for (char16_t c : uri) {
    if (c == u'(' || c == u')' || c == u'"' || c == u'\'' || c == u'\\') {
      out += u'\\';
      out += c;
    } else if (css::is_css_whitespace(c) || c < 0x20 || c == 0x7F) {
      static const char16_t digits[] = u"0123456789abcdef";
      out += u'\\';
      if (c >= 16) out += digits[c >> 4];
      out += digits[c & 15];
      out += u' ';
    } else {
      out += c;
    }
  }
  return out;
}

// Only the enclosing quote needs a backslash, the other kind may stand as it is. A raw line break
// would end the string as a bad one, so it is written as an escape.
std::u16string escape_string(const std::u16string& uri, char16_t quote) {
  std::u16string out;
  for (char16_t c : uri) {
    if (c == quote || c == u'\\') {
      out += u'\\';
      out += c;
    } else if (c == u'\n') {
      out += u"\\a ";
    } else if (c == u'\r') {
      out += u"\\d ";
    } else if (c == u'\f') {
      out += u"\\c ";
    } else {
      out += c;
    }
  }
  return out;
}

// Folds only name, so expected must be in lower case.
bool is_named(const std::u16string& name, const char16_t* expected) {
  std::size_t n = 0;
  for (; expected[n]; ++n) {
    if (n >= name.size()) return false;
    char16_t c = name[n];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    if (c != expected[n]) return false;
  }
  return n == name.size();
}

}  // namespace

std::u16string resolve_uri(const std::u16string& base, const std::u16string& reference) {
  if (scheme_length(reference)) return reference;
  std::size_t scheme = scheme_length(base);
  // Without a scheme the base is not absolute and nothing can be resolved against it, so the
  // reference goes back unchanged.
  if (scheme == 0) return reference;
  // A reference starting with "//" brings its own authority and takes just the scheme from the
  // base.
  if (reference.compare(0, 2, u"//") == 0) return base.substr(0, scheme) + reference;
  // Split base into scheme+authority and path (query and fragment dropped).
  std::size_t path_start = scheme;
  if (base.compare(scheme, 2, u"//") == 0) {
    // The authority ends at the first slash, "?" or "#", so a base may have an empty path and
    // still a query.
    path_start = base.find_first_of(u"/?#", scheme + 2);
    if (path_start == std::u16string::npos) path_start = base.size();
  }
  std::size_t path_end = base.find_first_of(u"?#", path_start);
  if (path_end == std::u16string::npos) path_end = base.size();
  std::u16string prefix = base.substr(0, path_start);
  std::u16string base_path = base.substr(path_start, path_end - path_start);

  std::size_t ref_path_end = reference.find_first_of(u"?#");
  if (ref_path_end == std::u16string::npos) ref_path_end = reference.size();
  std::u16string ref_path = reference.substr(0, ref_path_end);
  std::u16string ref_rest = reference.substr(ref_path_end);
  if (ref_path.empty()) {
    if (!ref_rest.empty() && ref_rest[0] == u'#') return base.substr(0, path_end) + ref_rest;
    return prefix + base_path + ref_rest;
  }
  std::u16string merged;
  if (ref_path[0] == u'/') {
    merged = ref_path;
  } else {
    // A relative path replaces the last segment of the base path: "/css/site.css" with
    // "../img/a.png" merges to "/css/../img/a.png", which remove_dot_segments turns into
    // "/img/a.png".
    std::size_t slash = base_path.rfind(u'/');
    // With no slash in the base path, a prefix longer than the scheme means there is an authority,
    // and a slash must part it from the path.
    merged = (slash == std::u16string::npos ? std::u16string(prefix.size() > scheme ? u"/" : u"")
                                            : base_path.substr(0, slash + 1)) +
             ref_path;
  }
  // Only the path is normalized; dots in the query or fragment are data and are appended
  // untouched.
  return prefix + remove_dot_segments(merged) + ref_rest;
}

namespace {

// One address to write anew: the text's units [start, end) give way to with.
struct Rewrite {
  std::size_t start;
  std::size_t end;
  std::u16string with;
};

bool is_quote(char16_t c) {
  return c == u'"' || c == u'\'';
}

// Tab, line feed, form feed and carriage return are left out, since url_end treats them as white
// space before it asks here.
bool is_non_printable(char16_t c) {
  return (c >= 1 && c <= 8) || c == 0x0B || (c >= 0x0E && c <= 0x1F) || c == 0x7F;
}

// Folded to lower case as is_named compares (A-Z only).
char16_t fold(char16_t c) {
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
}

// Whether the text can hold a rewritable address at all: every form needs
// "url(", "src(", "image-set(" or "@import" written out, unless a name is
// spelt with escapes. A cheap pass that lets most sheets skip the scan.
bool may_hold_address(const char16_t* s, std::size_t n) {
  // Compares the units just before at, so "-webkit-image-set(" passes through its "image-set"
  // ending. A false hit such as "curl(" costs a scan, which then compares the whole name.
  auto ends_with = [&](std::size_t at, const char16_t* word, std::size_t length) {
    if (at < length) return false;
    for (std::size_t k = 0; k < length; ++k)
      if (fold(s[at - length + k]) != word[k]) return false;
    return true;
  };
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t c = s[i];
    // An escape may spell any of the names, as in "u\72l(", so only the full scan can decide.
    if (c == u'\\') return true;
    if (c == u'(' && (ends_with(i, u"url", 3) || ends_with(i, u"src", 3) || ends_with(i, u"image-set", 9)))
      return true;
    // "@import" is seven units long, so the word compared ends at i + 7 and the bound keeps that
    // inside the text.
    if (c == u'@' && i + 7 <= n && ends_with(i + 7, u"import", 6)) return true;
  }
  return false;
}

// One pass over a sheet's text that finds the addresses the syntax rules'
// tokens make rewritable (see make_all_uri_absolute2), in order. It walks
// the text as css::CssTokenizer cuts it into tokens, keeping no tokens and
// no line numbers; values are decoded by css::token_value where one is
// rewritten.
class AddressScan {
 public:
  // The text and the base are borrowed, not copied, and both must outlive the scan.
  AddressScan(const char16_t* text, std::size_t size, const std::u16string& base)
      : s_(text), n_(size), base_(base) {}

  // Each token call must return a position past p, or this loop would not end. The result is moved
  // out, so a scan object serves for one run.
  std::vector<Rewrite> run() {
    std::size_t p = 0;
    while (p < n_) p = token(p);
    return std::move(rewrites_);
  }

 private:
  // The -1 past the end equals no character, so look-ahead tests need no bounds check of their
  // own.
  int at(std::size_t k) const { return k < n_ ? s_[k] : -1; }
  // Only a line break after the backslash spoils an escape; a backslash as the last unit counts as
  // valid, and escape_end copes with it.
  bool valid_escape(std::size_t k) const {
    return k < n_ && s_[k] == u'\\' && !(k + 1 < n_ && css::is_css_newline(s_[k + 1]));
  }
  bool starts_ident(std::size_t k) const {
    if (k >= n_) return false;
    const char16_t c = s_[k];
    if (c == u'-') {
      if (k + 1 >= n_) return false;
      const char16_t d = s_[k + 1];
      return css::is_css_name_start(d) || d == u'-' || valid_escape(k + 1);
    }
    if (css::is_css_name_start(c)) return true;
    return c == u'\\' && valid_escape(k);
  }
  bool digit(std::size_t k) const { return k < n_ && css::is_css_digit(s_[k]); }
  bool starts_number(std::size_t k) const {
    if (k >= n_) return false;
    const char16_t c = s_[k];
    if (c == u'+' || c == u'-') return digit(k + 1) || (at(k + 1) == u'.' && digit(k + 2));
    if (c == u'.') return digit(k + 1);
    return css::is_css_digit(c);
  }

  // Ends of the pieces, each given the unit it starts at.
  std::size_t escape_end(std::size_t k) const {
    // Takes up to six hex digits and one white space after them, CR LF counting as one: for "\41
    // b" the end is 4, at the b. Otherwise one character is taken, both units of a surrogate pair
    // together.
    ++k;  // the backslash
    if (k >= n_) return k;
    if (css::is_css_hex(s_[k])) {
      for (int m = 0; m < 6 && k < n_ && css::is_css_hex(s_[k]); ++m) ++k;
      if (k + 1 < n_ && s_[k] == u'\r' && s_[k + 1] == u'\n') return k + 2;
      if (k < n_ && css::is_css_whitespace(s_[k])) return k + 1;
      return k;
    }
    if (s_[k] >= 0xD800 && s_[k] <= 0xDBFF && k + 1 < n_ && s_[k + 1] >= 0xDC00 && s_[k + 1] <= 0xDFFF)
      return k + 2;
    return k + 1;
  }
  std::size_t name_end(std::size_t k) const {
    for (;;) {
      if (k < n_ && css::is_css_name(s_[k])) {
        ++k;
      } else if (valid_escape(k)) {
        k = escape_end(k);
      } else {
        return k;
      }
    }
  }
  std::size_t whitespace_end(std::size_t k) const {
    while (k < n_ && css::is_css_whitespace(s_[k])) ++k;
    return k;
  }
  // A raw line break marks the string bad and is left for the next token. The end of the text
  // closes the string without marking it bad.
  std::size_t string_end(std::size_t k, bool& bad) const {
    const char16_t quote = s_[k++];
    bad = false;
    for (;;) {
      if (k >= n_) return k;
      const char16_t c = s_[k];
      if (c == quote) return k + 1;
      if (css::is_css_newline(c)) {
        bad = true;
        return k;
      }
      if (c == u'\\') {
        if (k + 1 >= n_) {
          ++k;
        } else if (css::is_css_newline(s_[k + 1])) {
          // An escaped line break continues the string; CR LF is skipped whole, or its LF would
          // look like a raw break.
          k += (s_[k + 1] == u'\r' && k + 2 < n_ && s_[k + 2] == u'\n') ? 3 : 2;
        } else {
          k = escape_end(k);
        }
        continue;
      }
      ++k;
    }
  }
  // A number and its unit are one token. In "2url(" the letters are the unit, so they are not
  // taken for the start of a url.
  std::size_t numeric_end(std::size_t k) const {
    if (s_[k] == u'+' || s_[k] == u'-') ++k;
    while (digit(k)) ++k;
    if (at(k) == u'.' && digit(k + 1)) {
      k += 2;
      while (digit(k)) ++k;
    }
    if (k + 1 < n_ && (s_[k] == u'e' || s_[k] == u'E')) {
      const std::size_t sign = (s_[k + 1] == u'+' || s_[k + 1] == u'-') ? 2 : 1;
      // An exponent needs a digit: "1e3" is read to its end here, while the "e" of "1em" is left
      // to start the unit.
      if (digit(k + sign)) {
        k += sign;
        while (digit(k)) ++k;
      }
    }
    if (starts_ident(k)) return name_end(k);
    if (at(k) == u'%') return k + 1;
    return k;
  }
  // An escaped ")" does not close the bad url, which is why escapes are stepped over whole.
  std::size_t bad_url_end(std::size_t k) const {
    for (;;) {
      if (k >= n_) return k;
      if (s_[k] == u')') return k + 1;
      k = valid_escape(k) ? escape_end(k) : k + 1;
    }
  }
  // k follows "url(".
  std::size_t url_end(std::size_t k, bool& bad) const {
    // White space may stand at either end but not inside: "url( a.png )" is good, "url(a b.png)"
    // is bad and skipped through its ")". The end of the text closes a url without making it bad.
    bad = false;
    k = whitespace_end(k);
    for (;;) {
      if (k >= n_) return k;
      const char16_t c = s_[k];
      if (c == u')') return k + 1;
      if (css::is_css_whitespace(c)) {
        k = whitespace_end(k);
        if (k >= n_) return k;
        if (s_[k] == u')') return k + 1;
        bad = true;
        return bad_url_end(k);
      }
      if (is_quote(c) || c == u'(' || is_non_printable(c)) {
        bad = true;
        return bad_url_end(k);
      }
      if (c == u'\\') {
        if (!valid_escape(k)) {
          bad = true;
          return bad_url_end(k);
        }
        k = escape_end(k);
        continue;
      }
      ++k;
    }
  }

  // Whether the name [begin, end) of a token of the type reads as expected
  // (lower case) once decoded, compared as is_named does.
  bool named(css::CssTokenType type, std::size_t start, std::size_t end, std::size_t begin,
             std::size_t name_end_at, const char16_t* expected) const {
    // A name without escapes, NUL or surrogates is compared in place, which spares decoding a
    // string for nearly every function name; others go through token_value.
    bool plain = true;
    for (std::size_t k = begin; k < name_end_at && plain; ++k) {
      const char16_t c = s_[k];
      plain = c != u'\\' && c != 0 && !(c >= 0xD800 && c <= 0xDFFF);
    }
    if (plain) {
      std::size_t k = 0;
      for (; expected[k]; ++k) {
        if (begin + k >= name_end_at || fold(s_[begin + k]) != expected[k]) return false;
      }
      return begin + k == name_end_at;
    }
    css::CssToken token;
    token.type = type;
    token.start = static_cast<std::uint32_t>(start);
    token.end = static_cast<std::uint32_t>(end);
    return is_named(css::token_value(s_, token), expected);
  }

  std::u16string value(css::CssTokenType type, std::size_t start, std::size_t end) const {
    css::CssToken token;
    token.type = type;
    token.start = static_cast<std::uint32_t>(start);
    token.end = static_cast<std::uint32_t>(end);
    return css::token_value(s_, token);
  }

  // Ranges must be added in ascending order without overlap, because write_with_absolute_uris
  // copies the gaps between them.
  void rewrite(std::size_t start, std::size_t end, std::u16string with) {
    rewrites_.push_back(Rewrite{start, end, std::move(with)});
    copied_ = end;
  }

  void string_token(std::size_t start, std::size_t end) {
    // At depth 1 the string stands directly in image-set(). In image-set("a.png"
    // type("image/png")) the first string is rewritten, while the second is at depth 2 and stays.
    if (!pending_ && !(image_set_depth_ == 1 && copied_ <= start)) return;
    const std::u16string address = value(css::CssTokenType::string, start, end);
    if (!needs_rewrite(address)) return;
    const char16_t quote = s_[start];
    rewrite(start, end, quote + escape_string(resolve_uri(base_, address), quote) + quote);
  }

  void url_token(std::size_t start, std::size_t end) {
    const std::u16string address = value(css::CssTokenType::url, start, end);
    if (!needs_rewrite(address)) return;
    std::size_t open = start;
    while (s_[open] != u'(') ++open;
    // The name and "(" are kept as written, so "URL( a.png )" still starts with "URL("; the white
    // space around the address is not carried over.
    rewrite(start, end,
            std::u16string(s_ + start, s_ + open + 1) + escape_unquoted(resolve_uri(base_, address)) + u")");
  }

  // A function token [start, end), its name ending before the '('.
  void function_token(std::size_t start, std::size_t end) {
    // Counted before the name is looked at, so an image-set() nested in another adds one level and
    // does not restart the count at 1.
    if (image_set_depth_) ++image_set_depth_;
    const auto type = css::CssTokenType::function;
    // Assigned, not just set: any other function clears a wait left by @import or an outer url(.
    pending_ =
        named(type, start, end, start, end - 1, u"url") || named(type, start, end, start, end - 1, u"src");
    if (!pending_ && (named(type, start, end, start, end - 1, u"image-set") ||
                      named(type, start, end, start, end - 1, u"-webkit-image-set"))) {
      if (!image_set_depth_) image_set_depth_ = 1;
    }
  }

  std::size_t ident_like(std::size_t p) {
    std::size_t q = name_end(p);
    bool is_url = false;
    // Three units cannot hold an escaped "url", so the letters are compared directly; only longer
    // names with a backslash are decoded.
    if (q - p == 3) {
      is_url = (s_[p] | 0x20) == u'u' && (s_[p + 1] | 0x20) == u'r' && (s_[p + 2] | 0x20) == u'l';
    } else if (q - p > 3) {
      bool escaped = false;
      for (std::size_t k = p; k < q && !escaped; ++k) escaped = s_[k] == u'\\';
      if (escaped) {
        const std::u16string name = value(css::CssTokenType::ident, p, q);
        is_url = name.size() == 3 && (name[0] | 0x20) == u'u' && (name[1] | 0x20) == u'r' &&
                 (name[2] | 0x20) == u'l';
      }
    }
    if (at(q) != u'(') {
      pending_ = false;
      return q;
    }
    ++q;
    if (is_url) {
      // With a quote after "url(" this is a plain function whose string comes as a later token;
      // otherwise the whole url(...) is one token. The white space is only peeked at, as q is
      // returned.
      const std::size_t r = whitespace_end(q);
      if (r >= n_ || !is_quote(s_[r])) {
        bool bad = false;
        const std::size_t end = url_end(q, bad);
        pending_ = false;
        if (!bad) url_token(p, end);
        return end;
      }
    }
    function_token(p, q);
    return q;
  }

  // Reads the token at p and returns where the next one starts.
  std::size_t token(std::size_t p) {
    const char16_t c = s_[p];
    switch (c) {
      case u'/':
        if (at(p + 1) == u'*') {
          std::size_t k = p + 2;
          while (k < n_ && !(s_[k] == u'*' && k + 1 < n_ && s_[k + 1] == u'/')) ++k;
          return k < n_ ? k + 2 : n_;  // a comment: what waits for a string still waits
        }
        break;
      case u' ':
      case u'\t':
      case u'\n':
      case u'\r':
      case u'\f':
        // pending_ is left alone, so the string in "@import  'a.css'" is still taken as an
        // address.
        return whitespace_end(p);
      case u'"':
      case u'\'': {
        bool bad = false;
        const std::size_t end = string_end(p, bad);
        if (!bad) string_token(p, end);
        // Cleared after string_token has read it, and for bad strings too, so that one wait covers
        // one string at most.
        pending_ = false;
        return end;
      }
      case u'#':
        pending_ = false;
        // The name belongs to the hash, so "#url(" is a hash and a parenthesis, not a url.
        if ((p + 1 < n_ && css::is_css_name(s_[p + 1])) || valid_escape(p + 1)) return name_end(p + 1);
        return p + 1;
      case u'(':
        pending_ = false;
        // Plain parentheses count as well, or their ")" would end the image-set() around them too
        // early.
        if (image_set_depth_) ++image_set_depth_;
        return p + 1;
      case u')':
        pending_ = false;
        // Stops at zero, so a stray ")" cannot drive the depth negative.
        if (image_set_depth_) --image_set_depth_;
        return p + 1;
      case u'+':
      case u'.':
        pending_ = false;
        return starts_number(p) ? numeric_end(p) : p + 1;
      case u'-':
        if (starts_number(p)) {
          pending_ = false;
          return numeric_end(p);
        }
        // Must come before the identifier test, because two dashes also start a name and "-->"
        // would be read as one.
        if (at(p + 1) == u'-' && at(p + 2) == u'>') {
          pending_ = false;
          return p + 3;
        }
        if (starts_ident(p)) return ident_like(p);
        break;
      case u'<':
        pending_ = false;
        return at(p + 1) == u'!' && at(p + 2) == u'-' && at(p + 3) == u'-' ? p + 4 : p + 1;
      case u'@':
        if (starts_ident(p + 1)) {
          const std::size_t end = name_end(p + 1);
          // Waits for a string only; an @import followed by an unquoted url(...) is rewritten by
          // ident_like.
          pending_ = named(css::CssTokenType::at_keyword, p, end, p + 1, end, u"import");
          return end;
        }
        break;
      case u'\\':
        if (valid_escape(p)) return ident_like(p);
        break;
      default:
        if (css::is_css_digit(c)) {
          pending_ = false;
          return numeric_end(p);
        }
        if (css::is_css_name_start(c)) return ident_like(p);
        break;
    }
    // A delim.
    pending_ = false;
    return p + 1;
  }

  const char16_t* s_;
  std::size_t n_;
  const std::u16string& base_;
  std::vector<Rewrite> rewrites_;
  // Nesting inside image-set(), whose strings are addresses.
  int image_set_depth_ = 0;
  // The next token but white space and comments is an address if it is a
  // string (after url(, src( and @import).
  bool pending_ = false;
  // The end of the last rewrite.
  std::size_t copied_ = 0;
};

}  // namespace

// Returns false and leaves out untouched when nothing needs rewriting. The text must not lie in
// out, which is cleared before the pieces are copied.
bool write_with_absolute_uris(const char16_t* begin, const char16_t* end, const std::u16string& base,
                              std::u16string& out) {
  const std::size_t size = static_cast<std::size_t>(end - begin);
  if (!may_hold_address(begin, size)) return false;
  const std::vector<Rewrite> rewrites = AddressScan(begin, size, base).run();
  if (rewrites.empty()) return false;
  std::size_t grown = size;
  // An upper bound: the replaced units are not subtracted, so the appends below need no further
  // growth.
  for (const Rewrite& r : rewrites) grown += r.with.size();
  out.clear();
  out.reserve(grown);
  std::size_t copied = 0;
  for (const Rewrite& r : rewrites) {
    // Copies the stretch since the last replacement, then skips the units that this one stands
    // for.
    out.append(begin + copied, begin + r.start);
    out += r.with;
    copied = r.end;
  }
  out.append(begin + copied, end);
  return true;
}

void make_all_uri_absolute2(tools::module_wstring& text, const tools::module_wstring& base_text) {
  const std::u16string base(base_text.data(), base_text.size());
  std::u16string out;
  // The result is built in a buffer of its own because text is read throughout; a sheet without
  // changes is not assigned again.
  if (write_with_absolute_uris(text.data(), text.data() + text.size(), base, out))
    text.assign(out.data(), out.data() + out.size());
}

}  // namespace halcyne
