#pragma once

// Internal: conditional comments found in a page and the page's text as a
// target that expands them reads it.
//
// Forms recognised (markers in any letter case):
//   downlevel-hidden   <!--[if COND]> content <![endif]-->
//   downlevel-revealed <![if COND]> content <![endif]>
//                      <!--[if COND]><!--> content <!--<![endif]-->
// A target without conditional-comment support (and the universal target)
// sees the first form as a comment and the content of the other two, with
// their markers as marker nodes. A target that expands them sees the content
// of a block exactly when its condition holds; otherwise the block becomes a
// hidden-content node. Blocks do not nest: a revealed block ends at the next
// closing marker of its form. Markers only count where the page has a
// comment (not inside scripts, styles or attribute values).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "halcyne/html/condition_expression.h"

namespace html {
namespace detail {

struct ConditionalBlock {
  enum Form { kHidden, kRevealed };
  Form form = kHidden;
  std::size_t start = 0;  // the block in the original text, markers included
  std::size_t end = 0;
  std::size_t content_start = 0;  // the content between the markers
  std::size_t content_end = 0;
  std::string condition;
  std::shared_ptr<const ConditionExpression> expression;
};

// What a comment's text is, as the parser reports it (without "<!--" and
// "-->", or without "<!" and ">" for a bogus comment such as "<![if IE]>").
struct CommentClass {
  enum Kind { kPlain, kHiddenBlock, kRevealedOpen, kRevealedClose, kProcessingInstruction };
  Kind kind = kPlain;
  bool bogus = false;              // written as "<!...>" rather than "<!--...-->"
  std::string condition;           // for blocks and opening markers
  std::size_t content_offset = 0;  // hidden block: content within the comment text
  std::size_t content_length = 0;
};
CommentClass classify_comment(const char* text, std::size_t length, bool bogus);

// Maps offsets of an expanded text back to the original page.
class OffsetMap {
 public:
  // Text copied from the original: [pre, pre + length) came from orig.
  void add_copy(std::size_t pre, std::size_t orig, std::size_t length);
  // Text the expansion wrote in place of the original at orig.
  void add_inserted(std::size_t pre, std::size_t orig, std::size_t length);
  // Original offset of an expanded offset; identity when the map is empty.
  std::int64_t original(std::size_t pre) const;

 private:
  struct Segment {
    std::size_t pre, orig, length;
    bool copied;
  };
  std::vector<Segment> segments_;
};

// The text a target sees, given one outcome per block (true: the condition
// holds). Blocks must be sorted by start.
std::string expand_conditional_comments(const std::string& text, const std::vector<ConditionalBlock>& blocks,
                                        const std::vector<bool>& outcomes, OffsetMap& map);

}  // namespace detail
}  // namespace html
