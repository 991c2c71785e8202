/*
 * Recognises conditional-comment markers in comment text and rewrites a page into the text an
 * expanding target reads. expand_conditional_comments() walks the sorted blocks once, with pos
 * marking how much of the original is used up, and builds the output from copied and inserted
 * pieces. It records each piece in the OffsetMap as it goes, so the segments rise by output
 * offset, which the binary search in original() relies on.
 */
#include "halcyne/html/conditional_comments.h"

#include <algorithm>
#include <cctype>

namespace html {
namespace detail {

namespace {

// Only text is lowered, so prefix must be given in lower case. The cast keeps bytes above 127 from
// reaching tolower as negative values, which is undefined.
bool starts_with_ci(const char* text, std::size_t length, const char* prefix) {
  std::size_t i = 0;
  for (; prefix[i] != '\0'; ++i)
    if (i >= length || std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

bool ends_with_ci(const char* text, std::size_t length, const char* suffix) {
  std::size_t n = 0;
  while (suffix[n] != '\0') ++n;
  // Without this test the start of the compared tail would lie before text.
  if (n > length) return false;
  return starts_with_ci(text + length - n, n, suffix);
}

std::string trim(const char* begin, const char* end) {
  while (begin != end && std::isspace(static_cast<unsigned char>(*begin))) ++begin;
  while (end != begin && std::isspace(static_cast<unsigned char>(end[-1]))) --end;
  return std::string(begin, end);
}

}  // namespace

CommentClass classify_comment(const char* text, std::size_t length, bool bogus) {
  CommentClass result;
  result.bogus = bogus;
  if (length > 0 && text[0] == '?') {
    result.kind = CommentClass::kProcessingInstruction;
    return result;
  }
  // The exact lengths, 7 and 9, demand that the marker is the whole comment; "[endif] x" stays
  // plain.
  if (bogus ? starts_with_ci(text, length, "[endif]") && length == 7
            : starts_with_ci(text, length, "<![endif]") && length == 9) {
    result.kind = CommentClass::kRevealedClose;
    return result;
  }
  if (!starts_with_ci(text, length, "[if")) return result;
  const char* end = text + length;
  if (bogus) {
    // "<![if COND]>": the text is "[if COND]".
    if (length < 5 || text[length - 1] != ']') return result;
    // Skips "[if" and drops the final "]": "[if IE 8]" gives "IE 8".
    result.condition = trim(text + 3, end - 1);
    if (result.condition.empty()) return result;
    result.kind = CommentClass::kRevealedOpen;
    return result;
  }
  const char* close = nullptr;
  // The first "]>" ends the condition, so a later one in the content has no effect.
  for (const char* p = text + 3; p + 1 < end; ++p)
    if (p[0] == ']' && p[1] == '>') {
      close = p;
      break;
    }
  if (close == nullptr) return result;
  std::string condition = trim(text + 3, close);
  if (condition.empty()) return result;
  const char* rest = close + 2;
  std::size_t rest_length = static_cast<std::size_t>(end - rest);
  // "<!--[if IE]><!-->" arrives as "[if IE]><!", which leaves just "<!" after the condition.
  if (rest_length == 2 && rest[0] == '<' && rest[1] == '!') {
    result.kind = CommentClass::kRevealedOpen;
    result.condition = condition;
    return result;
  }
  if (ends_with_ci(rest, rest_length, "<![endif]")) {
    result.kind = CommentClass::kHiddenBlock;
    result.condition = condition;
    // For "[if IE]><p>x</p><![endif]" rest starts at 8 and is 17 long; taking off the 9 of the
    // closing marker leaves 8 for "<p>x</p>".
    result.content_offset = static_cast<std::size_t>(rest - text);
    result.content_length = rest_length - 9;
  }
  return result;
}

void OffsetMap::add_copy(std::size_t pre, std::size_t orig, std::size_t length) {
  // Empty pieces are left out, so no two segments start at the same output offset.
  if (length != 0) segments_.push_back({pre, orig, length, true});
}

void OffsetMap::add_inserted(std::size_t pre, std::size_t orig, std::size_t length) {
  if (length != 0) segments_.push_back({pre, orig, length, false});
}

std::int64_t OffsetMap::original(std::size_t pre) const {
  if (segments_.empty()) return static_cast<std::int64_t>(pre);
  // Finds the first segment that starts after pre; the one before it covers pre. With a copied
  // segment of pre 23 and orig 27, offset 24 maps to 28, while every offset in an inserted segment
  // maps to its single orig.
  auto it = std::upper_bound(segments_.begin(), segments_.end(), pre,
                             [](std::size_t value, const Segment& s) { return value < s.pre; });
  if (it == segments_.begin()) return static_cast<std::int64_t>(pre);
  --it;
  if (!it->copied) return static_cast<std::int64_t>(it->orig);
  return static_cast<std::int64_t>(it->orig + (pre - it->pre));
}

std::string expand_conditional_comments(const std::string& text, const std::vector<ConditionalBlock>& blocks,
                                        const std::vector<bool>& outcomes, OffsetMap& map) {
  std::string out;
  out.reserve(text.size() + 64);
  std::size_t pos = 0;
  auto copy = [&](std::size_t from, std::size_t to) {
    if (to <= from) return;
    // Must come before the append, because out.size() is the piece's start only until then.
    map.add_copy(out.size(), from, to - from);
    out.append(text, from, to - from);
  };
  auto insert = [&](std::size_t orig, const std::string& piece) {
    map.add_inserted(out.size(), orig, piece.size());
    out += piece;
  };
  // The condition as a marker writes it: without characters that would end
  // the marker early.
  auto marker_condition = [](const std::string& condition) {
    std::string clean;
    for (char c : condition)
      if (c != '<' && c != '>' && c != ']' && c != '-') clean.push_back(c);
    return clean;
  };
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const ConditionalBlock& block = blocks[i];
    // pos moves only when a block is rewritten, so blocks within one that was left as it stands
    // are still handled. A block without an outcome counts as false.
    if (block.start < pos) continue;  // inside a block already removed
    bool holds = i < outcomes.size() && outcomes[i];
    if (block.form == ConditionalBlock::kHidden) {
      if (!holds) continue;  // stays a comment: a hidden-content node
      copy(pos, block.start);
      insert(block.start, "<![if " + marker_condition(block.condition) + "]>");
      copy(block.content_start, block.content_end);
      insert(block.content_end, "<![endif]>");
      pos = block.end;
    } else {
      if (holds) continue;  // markers and content stay as they are
      copy(pos, block.start);
      // The content is dropped and an empty hidden block keeps the condition; classify_comment()
      // reads it as kHiddenBlock with content length 0.
      insert(block.start, "<!--[if " + marker_condition(block.condition) + "]><![endif]-->");
      pos = block.end;
    }
  }
  // Copies what follows the last rewritten block, or the whole text when none was rewritten.
  copy(pos, text.size());
  return out;
}

}  // namespace detail
}  // namespace html
