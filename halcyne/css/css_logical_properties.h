#pragma once

// Internal: the flow-relative properties (margin-inline-start,
// border-block-end-color, inset-inline-end ...) and the physical side each
// stands for on an element, by its writing mode and direction, as the
// engines map them:
//
//   writing mode        inline start (ltr, rtl)   block start, end
//   horizontal-tb       left, right               top, bottom
//   vertical-rl         top, bottom               right, left
//   vertical-lr         top, bottom               left, right
//   sideways-rl         top, bottom               right, left
//   sideways-lr         bottom, top               left, right
//
// (the old names tb and tb-rl are vertical-rl, lr, lr-tb, rl and rl-tb
// horizontal-tb). A flow-relative declaration and a physical one for the
// same side share one value: whichever the cascade applies later holds.
//
//   physical_side(FlowSide::inline_start, u"vertical-rl", true);  // kBottom
//
// The table is built once, on first use, and is immutable afterwards.

#include <cstdint>
#include <string>
#include <vector>

namespace css {
namespace detail {

enum class FlowSide : std::uint8_t { block_start, block_end, inline_start, inline_end };

// Physical sides, in the order of the box shorthands.
constexpr int kTop = 0, kRight = 1, kBottom = 2, kLeft = 3;

// The physical side a flow-relative side is for an element of the computed
// writing mode and direction.
int physical_side(FlowSide side, const std::u16string& writing_mode, bool rtl);

struct FlowRelativeLonghand {
  int property = -1;  // the flow-relative longhand
  FlowSide side = FlowSide::block_start;
  int physical[4] = {-1, -1, -1, -1};  // the longhands it can stand for, by physical side
};

// Every flow-relative longhand of the property table.
const std::vector<FlowRelativeLonghand>& flow_relative_longhands();
// The entry of a property in that list, or null for a physical or any other
// property.
const FlowRelativeLonghand* flow_relative(int property);

}  // namespace detail
}  // namespace css
