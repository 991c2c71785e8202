/*
 * Maps flow-relative longhands such as margin-inline-start to the physical longhands they can
 * stand for, and a flow side to a physical side. physical_side works from its arguments alone,
 * while the two lookup functions share one table that flow_table() builds from the property table
 * on first use. A caller finds the entry of a property with flow_relative, gets the side from
 * physical_side, and uses that side as the index into the entry's physical array.
 */
#include "halcyne/css/css_logical_properties.h"

#include "halcyne/css/css_property_table.h"

namespace css {
namespace detail {

// The comparison is exact, so the mode has to come in lower case. A name that is not listed here,
// such as lr or rl-tb, stays horizontal.
int physical_side(FlowSide side, const std::u16string& writing_mode, bool rtl) {
  enum Mode { horizontal, vertical_rl, vertical_lr, sideways_lr } mode = horizontal;
  if (writing_mode == u"vertical-rl" || writing_mode == u"sideways-rl" || writing_mode == u"tb" ||
      writing_mode == u"tb-rl")
    mode = vertical_rl;
  else if (writing_mode == u"vertical-lr")
    mode = vertical_lr;
  else if (writing_mode == u"sideways-lr")
    mode = sideways_lr;
  const bool block = side == FlowSide::block_start || side == FlowSide::block_end;
  const bool start = side == FlowSide::block_start || side == FlowSide::inline_start;
  if (block) {
    switch (mode) {
      case horizontal:
        return start ? kTop : kBottom;
      case vertical_rl:
        return start ? kRight : kLeft;
      case vertical_lr:
      case sideways_lr:
        return start ? kLeft : kRight;
    }
  }
  // The inline axis runs from its start at ltr; rtl turns it round.
  const bool first = start != rtl;
  // With sideways-lr, ltr and inline_end, start is false and equals rtl, so first is false and the
  // side is kTop: the line runs from bottom to top.
  switch (mode) {
    case horizontal:
      return first ? kLeft : kRight;
    case vertical_rl:
    case vertical_lr:
      return first ? kTop : kBottom;
    case sideways_lr:
      return first ? kBottom : kTop;
  }
  return kTop;
}

namespace {

struct FlowTable {
  std::vector<FlowRelativeLonghand> longhands;
  std::vector<int> by_property;  // index into longhands, or -1
};

const FlowTable& flow_table() {
  static const FlowTable t = [] {
    FlowTable t;
    // One slot per property, so a property index finds its entry without a search; -1 marks a
    // property that is not flow-relative.
    t.by_property.assign(property_table().size(), -1);
    const struct {
      const char16_t* axis;
      const char16_t* side;
      FlowSide flow;
    } sides[] = {{u"block", u"start", FlowSide::block_start},
                 {u"block", u"end", FlowSide::block_end},
                 {u"inline", u"start", FlowSide::inline_start},
                 {u"inline", u"end", FlowSide::inline_end}};
    const char16_t* const physical_sides[] = {u"top", u"right", u"bottom", u"left"};
    // name of the flow-relative longhand and of the physical ones, split
    // where the side goes.
    const struct {
      const char16_t* before;
      const char16_t* after;
      const char16_t* physical_before;
      const char16_t* physical_after;
    } families[] = {{u"margin-", u"", u"margin-", u""},
                    {u"padding-", u"", u"padding-", u""},
                    {u"inset-", u"", u"", u""},
                    {u"border-", u"-width", u"border-", u"-width"},
                    {u"border-", u"-style", u"border-", u"-style"},
                    {u"border-", u"-color", u"border-", u"-color"}};
    for (const auto& family : families) {
      for (const auto& side : sides) {
        // For example border- + block + - + start + -width gives border-block-start-width, whose
        // physical names run from border-top-width to border-left-width. The inset family has
        // empty physical parts, which leaves plain top, right, bottom and left.
        const std::u16string name =
            std::u16string(family.before) + side.axis + u"-" + side.side + family.after;
        const PropertyInfo* info = find_property(name);
        if (!info) continue;
        FlowRelativeLonghand entry;
        entry.property = info->index;
        entry.side = side.flow;
        // The order of physical_sides has to match kTop to kLeft, since p is later read as a
        // physical side.
        for (int p = 0; p < 4; ++p)
          entry.physical[p] = find_property(std::u16string(family.physical_before) + physical_sides[p] +
                                            family.physical_after)
                                  ->index;
        // The size is read before the push, so it is the position the entry is about to take.
        t.by_property[info->index] = static_cast<int>(t.longhands.size());
        t.longhands.push_back(entry);
      }
    }
    return t;
  }();
  return t;
}

}  // namespace

const std::vector<FlowRelativeLonghand>& flow_relative_longhands() {
  return flow_table().longhands;
}

const FlowRelativeLonghand* flow_relative(int property) {
  const FlowTable& t = flow_table();
  if (property < 0 || property >= static_cast<int>(t.by_property.size()) || t.by_property[property] < 0)
    return nullptr;
  // The pointer stays good for the rest of the program, because the static table is not changed
  // once it is built.
  return &t.longhands[t.by_property[property]];
}

}  // namespace detail
}  // namespace css
