#include "halcyne/css/css_at_rule.h"

#include "halcyne/css/css_tokenizer.h"

namespace css {

std::u16string CssAtRule::import_href() const {
  if (name_ != u"import") return std::u16string();
  CssTokenizer tokenizer(text_.data(), text_.data() + text_.size());
  tokenizer.next();  // @import
  for (CssToken t = tokenizer.next(); t.type != CssTokenType::eof; t = tokenizer.next()) {
    if (t.type == CssTokenType::whitespace || t.type == CssTokenType::comment) continue;
    if (t.type == CssTokenType::string || t.type == CssTokenType::url) return token_value(text_.data(), t);
    if (t.type == CssTokenType::function) {
      std::u16string name = token_value(text_.data(), t);
      if (name.size() == 3 && (name[0] | 0x20) == u'u' && (name[1] | 0x20) == u'r' &&
          (name[2] | 0x20) == u'l') {
        for (CssToken a = tokenizer.next(); a.type != CssTokenType::eof; a = tokenizer.next())
          if (a.type == CssTokenType::string) return token_value(text_.data(), a);
      }
    }
    break;
  }
  return std::u16string();
}

void CssAtRule::write(std::u16string& out, bool) const {
  out += text_;
}

void CssGroupingRule::write(std::u16string& out, bool keep_disabled) const {
  out += prelude_;
  out += u'{';
  write_children(out, keep_disabled);
  out += trailing_text();
  if (closed_) out += u'}';
}

}  // namespace css
