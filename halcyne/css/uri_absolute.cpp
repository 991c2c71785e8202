#include "halcyne/css/uri_absolute.h"

#include <vector>

#include "halcyne/css/css_tokenizer.h"

namespace halcyne {

namespace {

bool is_alpha(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Length of "scheme:" at the start, or 0.
std::size_t scheme_length(const std::u16string& text) {
  if (text.empty() || !is_alpha(text[0])) return 0;
  for (std::size_t i = 1; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c == u':') return i + 1;
    if (!(is_alpha(c) || css::is_css_digit(c) || c == u'+' || c == u'-' || c == u'.')) return 0;
  }
  return 0;
}

std::u16string remove_dot_segments(const std::u16string& path) {
  std::vector<std::u16string> out;
  std::size_t i = 0;
  bool absolute = !path.empty() && path[0] == u'/';
  if (absolute) i = 1;
  bool trailing = false;
  while (i <= path.size()) {
    std::size_t slash = path.find(u'/', i);
    std::u16string segment = path.substr(i, slash == std::u16string::npos ? std::u16string::npos : slash - i);
    bool last = slash == std::u16string::npos;
    if (segment == u".") {
      trailing = last;
    } else if (segment == u"..") {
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

bool needs_rewrite(const std::u16string& reference) {
  if (reference.empty() || reference[0] == u'#') return false;
  return scheme_length(reference) == 0;
}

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
  if (scheme == 0) return reference;
  if (reference.compare(0, 2, u"//") == 0) return base.substr(0, scheme) + reference;
  // Split base into scheme+authority and path (query and fragment dropped).
  std::size_t path_start = scheme;
  if (base.compare(scheme, 2, u"//") == 0) {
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
    std::size_t slash = base_path.rfind(u'/');
    merged = (slash == std::u16string::npos ? std::u16string(prefix.size() > scheme ? u"/" : u"")
                                            : base_path.substr(0, slash + 1)) +
             ref_path;
  }
  return prefix + remove_dot_segments(merged) + ref_rest;
}

void make_all_uri_absolute2(tools::module_wstring& text, const tools::module_wstring& base_text) {
  std::u16string source(text.data(), text.size());
  std::u16string base(base_text.data(), base_text.size());
  css::CssTokenizer tokenizer(source.data(), source.data() + source.size());
  std::vector<css::CssToken> tokens;
  for (css::CssToken t = tokenizer.next();; t = tokenizer.next()) {
    tokens.push_back(t);
    if (t.type == css::CssTokenType::eof) break;
  }
  std::u16string out;
  out.reserve(source.size() + 64);
  std::uint32_t copied = 0;
  auto replace = [&](const css::CssToken& t, const std::u16string& with) {
    out.append(source, copied, t.start - copied);
    out += with;
    copied = t.end;
  };
  auto rewrite_string = [&](const css::CssToken& t) {
    std::u16string value = css::token_value(source.data(), t);
    if (!needs_rewrite(value)) return;
    char16_t quote = source[t.start];
    replace(t, quote + escape_string(resolve_uri(base, value), quote) + quote);
  };
  auto next_significant = [&](std::size_t i) {
    while (tokens[i].type == css::CssTokenType::whitespace || tokens[i].type == css::CssTokenType::comment)
      ++i;
    return i;
  };
  int image_set_depth = 0;  // nesting inside image-set(), whose strings are addresses
  for (std::size_t i = 0; tokens[i].type != css::CssTokenType::eof; ++i) {
    const css::CssToken& t = tokens[i];
    switch (t.type) {
      case css::CssTokenType::url: {
        std::u16string value = css::token_value(source.data(), t);
        if (!needs_rewrite(value)) break;
        std::size_t open = source.find(u'(', t.start);
        replace(
            t, source.substr(t.start, open + 1 - t.start) + escape_unquoted(resolve_uri(base, value)) + u")");
        break;
      }
      case css::CssTokenType::function: {
        std::u16string name = css::token_value(source.data(), t);
        if (image_set_depth) ++image_set_depth;
        if (is_named(name, u"url") || is_named(name, u"src")) {
          std::size_t k = next_significant(i + 1);
          if (tokens[k].type == css::CssTokenType::string) rewrite_string(tokens[k]);
        } else if (is_named(name, u"image-set") || is_named(name, u"-webkit-image-set")) {
          if (!image_set_depth) image_set_depth = 1;
        }
        break;
      }
      case css::CssTokenType::left_paren:
        if (image_set_depth) ++image_set_depth;
        break;
      case css::CssTokenType::right_paren:
        if (image_set_depth) --image_set_depth;
        break;
      case css::CssTokenType::string:
        if (image_set_depth == 1 && copied <= t.start) rewrite_string(t);
        break;
      case css::CssTokenType::at_keyword:
        if (is_named(css::token_value(source.data(), t), u"import")) {
          std::size_t k = next_significant(i + 1);
          if (tokens[k].type == css::CssTokenType::string) rewrite_string(tokens[k]);
        }
        break;
      default:
        break;
    }
  }
  if (copied == 0) return;
  out.append(source, copied, std::u16string::npos);
  text.assign(out.data(), out.data() + out.size());
}

}  // namespace halcyne
