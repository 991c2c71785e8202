// Spreading a declaration's value over the longhands it sets.

#include <algorithm>

#include "halcyne/css/css_property_table.h"
#include "halcyne/css/css_tokenizer.h"

namespace css {
namespace detail {

namespace {

// Turns a declaration's text into a list of longhand values, and separately rewrites quirky
// lengths and colours as text. expand_declaration parses the value, lets the property's grammar
// match it and record which item ranges belong to which tag, then builds an Expander over those
// same items and records. The Expander picks a strategy from the property's expansion kind and
// appends to the shared result, filling omitted parts with defaults. The values it appends then
// have to pass their own longhand's grammar, or the whole list is dropped. quirks_value works on
// tokens and text alone and shares no state with the expansion.
const PropertyInfo& by_name(const char16_t* name) {
  return *find_property(name);
}

ValueList initial_of(const PropertyInfo& longhand) {
  return parse_value(longhand.initial);
}

// Copies the half-open range [begin, end), the same convention as the begin and end of a
// GrammarRecord.
ValueList slice(const ValueList& items, std::size_t begin, std::size_t end) {
  return ValueList(items.begin() + static_cast<std::ptrdiff_t>(begin),
                   items.begin() + static_cast<std::ptrdiff_t>(end));
}

// A plain substring search on the lowercased text, so it also hits inside strings or longer names
// such as "my-var(". A hit only means that no expansion is attempted.
bool contains_var(const std::u16string& text) {
  std::u16string lower = ascii_lower(text);
  return lower.find(u"var(") != std::u16string::npos || lower.find(u"env(") != std::u16string::npos ||
         lower.find(u"attr(") != std::u16string::npos;
}

// Joins per-layer lists with commas.
ValueList join_layers(const std::vector<ValueList>& layers) {
  ValueList out;
  for (std::size_t i = 0; i < layers.size(); ++i) {
    if (i > 0) {
      ComponentValue comma;
      comma.kind = ComponentValue::comma;
      out.push_back(comma);
    }
    out.insert(out.end(), layers[i].begin(), layers[i].end());
  }
  return out;
}

// Returns the first record with this tag and layer, or null when the author left that part out.
// The pointer refers into match.records, so it holds only while that vector is not changed.
const GrammarRecord* find_record(const GrammarMatch& match, const std::u16string& tag, int layer = 0) {
  for (const GrammarRecord& r : match.records)
    if (r.tag == tag && r.layer == layer) return &r;
  return nullptr;
}

// The items of one layer of a comma-separated list (commas at the top level).
std::vector<ValueList> split_commas(const ValueList& items) {
  // Starting with one empty layer means the result is never empty, which lets initial_layer call
  // front() without a check. Two commas in a row produce an empty layer between them.
  std::vector<ValueList> out(1);
  for (const ComponentValue& v : items) {
    if (v.kind == ComponentValue::comma)
      out.emplace_back();
    else
      out.back().push_back(v);
  }
  return out;
}

bool is_x_keyword(const ComponentValue& v) {
  return v.is_ident(u"left") || v.is_ident(u"right");
}
bool is_y_keyword(const ComponentValue& v) {
  return v.is_ident(u"top") || v.is_ident(u"bottom");
}

ComponentValue ident(const char16_t* text) {
  ComponentValue v;
  v.kind = ComponentValue::ident;
  v.text = text;
  return v;
}

// A <bg-position> split into its horizontal and vertical parts.
void split_position(const ValueList& items, ValueList& x, ValueList& y) {
  x.clear();
  y.clear();
  // One value sets one axis and the other becomes center: "top" gives x center, y top, while
  // "10px" gives x 10px, y center.
  if (items.size() == 1) {
    const ComponentValue& a = items[0];
    if (is_y_keyword(a)) {
      y.push_back(a);
      x.push_back(ident(u"center"));
    } else {
      x.push_back(a);
      y.push_back(ident(u"center"));
    }
    return;
  }
  if (items.size() == 2) {
    const ComponentValue& a = items[0];
    const ComponentValue& b = items[1];
    // Either test alone proves the vertical part came first: "top center" is caught by its first
    // word, "center left" by its second. Everything else is read as x then y.
    if (is_y_keyword(a) || is_x_keyword(b)) {
      x.push_back(b);
      y.push_back(a);
    } else {
      x.push_back(a);
      y.push_back(b);
    }
    return;
  }
  // Three or four values: keyword groups, each with an optional offset.
  std::vector<ValueList> groups;
  for (const ComponentValue& v : items) {
    // An identifier opens a new group and an offset joins the group before it, so "left 10px top"
    // becomes [left 10px] and [top]. The empty test keeps back() valid when the first item is not
    // an identifier.
    if (v.kind == ComponentValue::ident || groups.empty())
      groups.push_back(ValueList{v});
    else
      groups.back().push_back(v);
  }
  // Remembers the first group that names neither axis, such as center. It can only be placed after
  // the loop, once it is known which axis the other groups claimed.
  ValueList* first_x = nullptr;
  for (ValueList& g : groups) {
    if (is_y_keyword(g[0]))
      y = g;
    else if (is_x_keyword(g[0]))
      x = g;
    else if (!first_x)
      first_x = &g;
  }
  // In "center right 5px" the x axis is taken by [right 5px], so center goes to y. In "center top
  // 10px" x is still free and receives it.
  if (first_x) {
    if (x.empty())
      x = *first_x;
    else
      y = *first_x;
  }
  if (x.empty()) x.push_back(ident(u"center"));
  if (y.empty()) y.push_back(ident(u"center"));
}

// Holds the working state of one expansion. All members are references to the caller's objects, so
// an Expander must not outlive them, and the record ranges stay meaningful only while items keeps
// its length and order.
struct Expander {
  const PropertyInfo& property;
  ValueList& items;
  GrammarMatch& match;
  ExpandedDeclaration& out;

  // Appends without looking for an earlier entry, so a strategy should set each longhand once.
  void set(const PropertyInfo& longhand, ValueList value) {
    out.longhands.push_back({longhand.index, std::move(value)});
  }
  // The name must exist in the property table, because by_name dereferences the lookup result
  // directly.
  void set(const char16_t* name, ValueList value) { set(by_name(name), std::move(value)); }

  // An omitted part of a shorthand is not left alone but reset to its initial value, so earlier
  // declarations of that longhand do not show through.
  ValueList recorded_or_initial(const PropertyInfo& longhand, int layer = 0) {
    if (const GrammarRecord* r = find_record(match, longhand.name, layer))
      return slice(items, r->begin, r->end);
    return initial_of(longhand);
  }

  // The first item of the initial value of a comma-list longhand.
  ValueList initial_layer(const PropertyInfo& longhand) { return split_commas(initial_of(longhand)).front(); }

  // One to four values spread over four longhands in table order. With three values, "1px 2px 3px"
  // uses row {0, 1, 2, 1}, so the fourth side repeats the second and gets 2px.
  bool box() {
    const auto& l = property.longhands;
    std::size_t n = items.size();
    // Guards the table lookup below: n - 1 has to be a row index from 0 to 3.
    if (n < 1 || n > 4) return false;
    const std::size_t pick[4][4] = {{0, 0, 0, 0}, {0, 1, 0, 1}, {0, 1, 2, 1}, {0, 1, 2, 3}};
    for (int side = 0; side < 4; ++side) set(property_table()[l[side]], ValueList{items[pick[n - 1][side]]});
    return true;
  }

  bool pair() {
    const auto& l = property.longhands;
    const PropertyInfo& first = property_table()[l[0]];
    const PropertyInfo& second = property_table()[l[1]];
    // When the grammar recorded parts, their ranges decide the split, since one part may span
    // several items. Counting items is only right for the case without records.
    if (!match.records.empty()) {
      const GrammarRecord* a = find_record(match, first.name);
      const GrammarRecord* b = find_record(match, second.name);
      if (!a) return false;
      ValueList av = slice(items, a->begin, a->end);
      // A missing second part copies the first one instead of taking its initial value.
      ValueList bv = b ? slice(items, b->begin, b->end) : av;
      set(first, av);
      set(second, bv);
      return true;
    }
    if (items.size() == 1) {
      set(first, items);
      set(second, items);
    } else if (items.size() == 2) {
      set(first, ValueList{items[0]});
      set(second, ValueList{items[1]});
    } else {
      return false;
    }
    return true;
  }

  // The order the author wrote does not matter here, because each part is found by its longhand
  // name among the records.
  bool any_order() {
    for (int index : property.longhands) {
      const PropertyInfo& l = property_table()[index];
      set(l, recorded_or_initial(l));
    }
    return true;
  }

  // Builds one comma list per longhand with exactly match.layers entries, so that entry i of every
  // list describes the same layer. A layer that omits a part gets the first item of that
  // longhand's initial list.
  bool layered() {
    for (int index : property.longhands) {
      const PropertyInfo& l = property_table()[index];
      std::vector<ValueList> layers;
      for (int layer = 0; layer < match.layers; ++layer) {
        const GrammarRecord* r = find_record(match, l.name, layer);
        layers.push_back(r ? slice(items, r->begin, r->end) : initial_layer(l));
      }
      set(l, join_layers(layers));
    }
    return true;
  }

  // Collects the lists layer by layer and calls set only after the loop, so a value rejected
  // halfway leaves nothing in the result.
  bool background() {
    std::vector<ValueList> image, px, py, size, repeat, attachment, origin, clip;
    ValueList color = parse_value(u"transparent");
    for (int layer = 0; layer < match.layers; ++layer) {
      auto part = [&](const char16_t* tag, const char16_t* fallback) {
        const GrammarRecord* r = find_record(match, tag, layer);
        return r ? slice(items, r->begin, r->end) : parse_value(fallback);
      };
      image.push_back(part(u"background-image", u"none"));
      ValueList x, y;
      // The shorthand records the position as one range, but the longhands are separate for x and
      // y, so it is split here. A layer without a position gets 0% on both axes, not the center
      // that split_position fills in.
      if (const GrammarRecord* r = find_record(match, u"background-position", layer)) {
        split_position(slice(items, r->begin, r->end), x, y);
      } else {
        x = parse_value(u"0%");
        y = parse_value(u"0%");
      }
      px.push_back(x);
      py.push_back(y);
      size.push_back(part(u"background-size", u"auto"));
      repeat.push_back(part(u"background-repeat", u"repeat"));
      attachment.push_back(part(u"background-attachment", u"scroll"));
      const GrammarRecord* o = find_record(match, u"background-origin", layer);
      const GrammarRecord* c = find_record(match, u"background-clip", layer);
      origin.push_back(o ? slice(items, o->begin, o->end) : parse_value(u"padding-box"));
      // A single box keyword sets both origin and clip, hence the fallback to the origin record.
      // With no box at all the two differ: padding-box for origin, border-box for clip.
      clip.push_back(c   ? slice(items, c->begin, c->end)
                     : o ? slice(items, o->begin, o->end)
                         : parse_value(u"border-box"));
      if (const GrammarRecord* r = find_record(match, u"background-color", layer)) {
        // The colour is painted beneath all layers and is not a list, so it may appear only in the
        // last layer. "red, none" is therefore rejected, while "none, red" is accepted.
        if (layer != match.layers - 1) return false;
        color = slice(items, r->begin, r->end);
      }
    }
    set(u"background-image", join_layers(image));
    set(u"background-position-x", join_layers(px));
    set(u"background-position-y", join_layers(py));
    set(u"background-size", join_layers(size));
    set(u"background-repeat", join_layers(repeat));
    set(u"background-attachment", join_layers(attachment));
    set(u"background-origin", join_layers(origin));
    set(u"background-clip", join_layers(clip));
    set(u"background-color", color);
    return true;
  }

  // Splits each comma-separated position on its own, so "left top, 10px" yields the x list "left,
  // 10px" and the y list "top, center".
  bool background_position() {
    std::vector<ValueList> xs, ys;
    for (const ValueList& layer : split_commas(items)) {
      ValueList x, y;
      split_position(layer, x, y);
      xs.push_back(x);
      ys.push_back(y);
    }
    set(u"background-position-x", join_layers(xs));
    set(u"background-position-y", join_layers(ys));
    return true;
  }

  // Copies one width, style and colour to all four sides, twelve longhands in total. In "solid
  // red" no width is recorded, so the four widths become medium.
  bool border() {
    static const char16_t* const kSides[] = {u"top", u"right", u"bottom", u"left"};
    const struct {
      const char16_t* tag;
      const char16_t* fallback;
    } parts[] = {{u"width", u"medium"}, {u"style", u"none"}, {u"color", u"currentcolor"}};
    for (const auto& part : parts) {
      const GrammarRecord* r = find_record(match, part.tag);
      ValueList value = r ? slice(items, r->begin, r->end) : parse_value(part.fallback);
      for (const char16_t* side : kSides) {
        // The grammar's tags here are the bare words width, style and color. They complete the
        // longhand name, as in "border-" + "top" + "-" + "width".
        std::u16string name = std::u16string(u"border-") + side + u"-" + part.tag;
        set(*find_property(name), value);
      }
    }
    // The border shorthand has no syntax for border images but still resets them, so an image set
    // earlier does not keep covering the new border.
    for (const char16_t* name : {u"border-image-source", u"border-image-slice", u"border-image-width",
                                 u"border-image-outset", u"border-image-repeat"})
      set(name, initial_of(by_name(name)));
    return true;
  }

  // border-block and border-inline: the same width, style and colour on
  // both sides of the axis.
  bool border_axis() {
    const struct {
      const char16_t* tag;
      const char16_t* fallback;
    } parts[] = {{u"width", u"medium"}, {u"style", u"none"}, {u"color", u"currentcolor"}};
    for (const auto& part : parts) {
      const GrammarRecord* r = find_record(match, part.tag);
      ValueList value = r ? slice(items, r->begin, r->end) : parse_value(part.fallback);
      // Builds names from the shorthand's own, for example "border-block" + "-start-" + "width",
      // which lets one method serve both axes.
      for (const char16_t* side : {u"-start-", u"-end-"})
        set(*find_property(property.name + side + part.tag), value);
    }
    return true;
  }

  // Values before the slash are horizontal radii, those after it vertical. Each side is spread
  // over the corners on its own: "10px / 5px 20px" gives the corners 10px 5px, 10px 20px, 10px 5px
  // and 10px 20px.
  bool border_radius() {
    ValueList h, v;
    bool slash = false;
    for (const ComponentValue& item : items) {
      if (item.is_delim(u'/'))
        slash = true;
      else
        (slash ? v : h).push_back(item);
    }
    auto spread = [](const ValueList& list, std::size_t corner) {
      // top-left, top-right, bottom-right, bottom-left
      const std::size_t pick[4][4] = {{0, 0, 0, 0}, {0, 1, 0, 1}, {0, 1, 2, 1}, {0, 1, 2, 3}};
      return list[pick[list.size() - 1][corner]];
    };
    // Must come before spread, which indexes its table with size - 1. An empty list would wrap
    // around, and more than four values would run past the table.
    if (h.empty() || h.size() > 4 || (slash && (v.empty() || v.size() > 4))) return false;
    for (std::size_t corner = 0; corner < 4; ++corner) {
      ValueList value{spread(h, corner)};
      // Without a slash the corner keeps a single value. The second one is added only when
      // vertical radii were given.
      if (slash) value.push_back(spread(v, corner));
      set(property_table()[property.longhands[corner]], value);
    }
    return true;
  }

  bool flex() {
    // "none" means 0 0 auto, which the fallbacks below would not produce, so it is handled first.
    if (items.size() == 1 && items[0].is_ident(u"none")) {
      set(u"flex-grow", parse_value(u"0"));
      set(u"flex-shrink", parse_value(u"0"));
      set(u"flex-basis", parse_value(u"auto"));
      return true;
    }
    // Parts omitted from flex fall back to 1 1 0%, not to the longhands' initial values 0 1 auto.
    // "flex: 2" thus becomes 2 1 0%, which is why recorded_or_initial is not used.
    const GrammarRecord* grow = find_record(match, u"flex-grow");
    const GrammarRecord* shrink = find_record(match, u"flex-shrink");
    const GrammarRecord* basis = find_record(match, u"flex-basis");
    set(u"flex-grow", grow ? slice(items, grow->begin, grow->end) : parse_value(u"1"));
    set(u"flex-shrink", shrink ? slice(items, shrink->begin, shrink->end) : parse_value(u"1"));
    set(u"flex-basis", basis ? slice(items, basis->begin, basis->end) : parse_value(u"0%"));
    return true;
  }

  // grid-row, grid-column, grid-area: lines separated by "/"; a missing
  // line repeats a named one before it, else is auto.
  bool grid_lines() {
    std::vector<ValueList> lines(1);
    for (const ComponentValue& item : items) {
      if (item.is_delim(u'/'))
        lines.emplace_back();
      else
        lines.back().push_back(item);
    }
    const auto& l = property.longhands;
    // Too many slashes would give lines with no longhand to go to.
    if (lines.size() > l.size()) return false;
    // Only a lone custom name is repeated to later lines. Numbers, span expressions and auto make
    // the missing line auto instead.
    auto named = [](const ValueList& line) {
      return line.size() == 1 && line[0].kind == ComponentValue::ident && !line[0].is_ident(u"auto") &&
             !line[0].is_ident(u"span");
    };
    std::vector<ValueList> values(l.size());
    for (std::size_t i = 0; i < l.size(); ++i) {
      if (i < lines.size()) {
        values[i] = lines[i];
      } else {
        // grid-area: the column start repeats the row start, the ends their starts.
        std::size_t from = l.size() == 4 ? (i == 1 ? 0 : i - 2) : 0;
        values[i] = named(values[from]) ? values[from] : parse_value(u"auto");
      }
      set(property_table()[l[i]], values[i]);
    }
    return true;
  }

  // Serves grid-template and grid. It accepts "none" or a plain "rows / columns" pair; other forms
  // return false, which makes expand_declaration report no longhands.
  bool grid_template(bool whole_grid) {
    if (items.size() == 1 && items[0].is_ident(u"none")) {
      for (int index : property.longhands) set(property_table()[index], initial_of(property_table()[index]));
      return true;
    }
    // <rows> / <columns> without named areas.
    ValueList rows, columns;
    bool slash = false;
    for (const ComponentValue& item : items) {
      // A string would be a row of named areas, a form this method does not expand.
      if (item.kind == ComponentValue::string) return false;
      if (item.is_delim(u'/')) {
        if (slash) return false;
        slash = true;
      } else {
        (slash ? columns : rows).push_back(item);
      }
    }
    if (!slash || rows.empty() || columns.empty()) return false;
    // auto-flow and dense belong to the form of grid that sets the implicit tracks. Storing them
    // as track lists would be wrong, so that form is refused.
    for (const ComponentValue& item : rows)
      if (item.is_ident(u"auto-flow") || item.is_ident(u"dense")) return false;
    for (const ComponentValue& item : columns)
      if (item.is_ident(u"auto-flow") || item.is_ident(u"dense")) return false;
    set(u"grid-template-rows", rows);
    set(u"grid-template-columns", columns);
    set(u"grid-template-areas", parse_value(u"none"));
    // grid also covers the implicit track longhands, and they are reset even though the value does
    // not mention them. grid-template leaves them untouched.
    if (whole_grid) {
      set(u"grid-auto-rows", parse_value(u"auto"));
      set(u"grid-auto-columns", parse_value(u"auto"));
      set(u"grid-auto-flow", parse_value(u"row"));
    }
    return true;
  }

  bool font() {
    // A lone identifier without a recorded font-family cannot be an ordinary font value, since
    // that needs a family. This is how a system font keyword is told apart.
    if (items.size() == 1 && items[0].kind == ComponentValue::ident && !find_record(match, u"font-family")) {
      // A system font keyword: which font that is belongs to the engine.
      return false;
    }
    for (int index : property.longhands) {
      const PropertyInfo& l = property_table()[index];
      set(l, recorded_or_initial(l));
    }
    return true;
  }

  bool font_variant() {
    // Both keywords reset the whole group. "none" differs only for ligatures, which become none
    // while the others still become normal.
    if (items.size() == 1 && (items[0].is_ident(u"normal") || items[0].is_ident(u"none"))) {
      for (int index : property.longhands) {
        const PropertyInfo& l = property_table()[index];
        bool ligatures = l.name == u"font-variant-ligatures";
        set(l, parse_value(ligatures && items[0].is_ident(u"none") ? u"none" : u"normal"));
      }
      return true;
    }
    return any_order();
  }

  bool list_style() {
    const GrammarRecord* image = find_record(match, u"list-style-image");
    const GrammarRecord* type = find_record(match, u"list-style-type");
    set(u"list-style-position", recorded_or_initial(by_name(u"list-style-position")));
    ValueList image_value = image ? slice(items, image->begin, image->end) : parse_value(u"none");
    ValueList type_value = type ? slice(items, type->begin, type->end) : parse_value(u"disc");
    // "none" stands for whichever of the two is not given otherwise.
    bool image_none = image && image_value.size() == 1 && image_value[0].is_ident(u"none");
    // In "list-style: none" the grammar may record the word as the image. Without this step the
    // type would stay disc and the marker would still show. An explicit type, as in "none square",
    // is kept.
    if (image_none && !type) type_value = parse_value(u"none");
    set(u"list-style-image", image_value);
    set(u"list-style-type", type_value);
    return true;
  }

  bool place_content() {
    const GrammarRecord* a = find_record(match, u"align-content");
    const GrammarRecord* j = find_record(match, u"justify-content");
    if (!a) return false;
    ValueList av = slice(items, a->begin, a->end);
    ValueList jv = j ? slice(items, j->begin, j->end) : av;
    // A single value normally serves both axes, but justify-content does not accept baseline, so
    // start is used instead. Testing the last item also covers "first baseline" and "last
    // baseline".
    if (!j && !av.empty() && (av.back().is_ident(u"baseline"))) jv = parse_value(u"start");
    set(u"align-content", av);
    set(u"justify-content", jv);
    return true;
  }

  // Chooses the strategy by property name. A property marked custom in the table needs a branch
  // here, otherwise its expansion fails.
  bool custom() {
    const std::u16string& n = property.name;
    if (n == u"background") return background();
    if (n == u"background-position") return background_position();
    if (n == u"border") return border();
    if (n == u"border-block" || n == u"border-inline") return border_axis();
    if (n == u"border-radius") return border_radius();
    if (n == u"flex") return flex();
    if (n == u"grid-row" || n == u"grid-column" || n == u"grid-area") return grid_lines();
    if (n == u"grid-template") return grid_template(false);
    if (n == u"grid") return grid_template(true);
    if (n == u"font") return font();
    if (n == u"font-variant") return font_variant();
    if (n == u"list-style") return list_style();
    if (n == u"place-content") return place_content();
    return false;
  }

  bool run() {
    switch (property.expansion) {
      case Expansion::longhand:
        set(property, items);
        return true;
      case Expansion::box:
        return box();
      case Expansion::pair:
        return pair();
      case Expansion::any_order:
        return any_order();
      case Expansion::layered:
        return layered();
      case Expansion::custom:
        return custom();
    }
    return false;
  }
};

}  // namespace

// Gives either a complete list of longhands with valid set, or an empty list with valid not set
// here; a partial list is never returned. Empty values and values with substitution functions
// return before any matching.
ExpandedDeclaration expand_declaration(const PropertyInfo& property, const std::u16string& value) {
  ExpandedDeclaration out;
  if (contains_var(value)) return out;
  ValueList items = parse_value(value);
  if (items.empty()) return out;
  // CSS-wide keywords count only when they are the entire value, in any letter case. They bypass
  // the grammar: the keyword goes into wide, and the longhands are listed with empty values just
  // to show which ones it affects.
  if (items.size() == 1 && items[0].kind == ComponentValue::ident) {
    std::u16string word = items[0].lower();
    if (word == u"inherit" || word == u"initial" || word == u"unset" || word == u"revert" ||
        word == u"revert-layer") {
      out.valid = true;
      out.wide = word;
      if (property.is_shorthand())
        for (int index : property.longhands) out.longhands.push_back({index, ValueList()});
      else
        out.longhands.push_back({property.index, ValueList()});
      return out;
    }
  }
  for (const ComponentValue& item : items)
    if (item.kind == ComponentValue::other) return out;
  GrammarMatch match;
  // Has to run before the Expander is built, because the strategies read the records that this
  // match fills in.
  if (!property.grammar || !property.grammar->match(items, match)) return out;
  Expander expander{property, items, match, out};
  if (!expander.run()) {
    out.longhands.clear();
    return out;
  }
  // Every longhand's part is checked (and its items typed) by its own grammar.
  for (LonghandValue& longhand : out.longhands) {
    // A fresh match per longhand keeps these records apart from the shorthand's, which describe
    // ranges in items.
    GrammarMatch own;
    const PropertyInfo& info = property_table()[longhand.property];
    // Defaults are checked as well, so a fallback text used by a strategy must be valid for its
    // longhand. One failure discards the longhands that already passed.
    if (!info.grammar || !info.grammar->match(longhand.value, own)) {
      out.longhands.clear();
      return out;
    }
  }
  out.valid = true;
  return out;
}

namespace {

// Names are compared exactly, so a shorthand outside the list, such as border, font or background,
// gets no unitless lengths.
bool quirky_length_property(const std::u16string& name) {
  static const char16_t* const kNames[] = {u"margin",
                                           u"margin-top",
                                           u"margin-right",
                                           u"margin-bottom",
                                           u"margin-left",
                                           u"padding",
                                           u"padding-top",
                                           u"padding-right",
                                           u"padding-bottom",
                                           u"padding-left",
                                           u"width",
                                           u"height",
                                           u"min-width",
                                           u"min-height",
                                           u"max-width",
                                           u"max-height",
                                           u"top",
                                           u"right",
                                           u"bottom",
                                           u"left",
                                           u"text-indent",
                                           u"letter-spacing",
                                           u"word-spacing",
                                           u"vertical-align",
                                           u"font-size",
                                           u"border-width",
                                           u"border-top-width",
                                           u"border-right-width",
                                           u"border-bottom-width",
                                           u"border-left-width",
                                           u"border-spacing",
                                           u"background-position",
                                           u"background-position-x",
                                           u"background-position-y",
                                           u"clip"};
  for (const char16_t* n : kNames)
    if (name == n) return true;
  return false;
}

bool quirky_color_property(const std::u16string& name) {
  static const char16_t* const kNames[] = {u"color",
                                           u"background-color",
                                           u"border-color",
                                           u"border-top-color",
                                           u"border-right-color",
                                           u"border-bottom-color",
                                           u"border-left-color"};
  for (const char16_t* n : kNames)
    if (name == n) return true;
  return false;
}

// Empty text is not hex. quirks_value relies on this, leaving digits empty for tokens that do not
// qualify as a colour.
bool all_hex(const std::u16string& text) {
  for (char16_t c : text)
    if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'))) return false;
  return !text.empty();
}

}  // namespace

// Rebuilds the value token by token and returns the new text, or an empty string when the property
// has no quirk or nothing needed changing. "10 auto" for margin becomes "10px auto". The two name
// lists do not overlap, so one call applies either the length rule or the colour rule.
std::u16string quirks_value(const PropertyInfo& property, const std::u16string& value) {
  const bool lengths = quirky_length_property(property.name);
  const bool colors = quirky_color_property(property.name);
  if (!lengths && !colors) return std::u16string();
  std::u16string out;
  bool changed = false;
  CssTokenizer tokenizer(value.data(), value.data() + value.size());
  int depth = 0;
  bool in_rect = false;  // directly inside clip's rect()
  for (CssToken t = tokenizer.next(); t.type != CssTokenType::eof; t = tokenizer.next()) {
    const std::u16string text = value.substr(t.start, t.end - t.start);
    // The token is copied before it is examined, so the continue paths below lose no text. The
    // length rule then appends to it, and the colour rule takes it back off.
    out += text;
    switch (t.type) {
      case CssTokenType::function:
        // Set anew at each function token, so a function nested inside rect() clears it and
        // numbers in there, for instance in calc(), stay unitless.
        in_rect =
            depth == 0 && property.name == u"clip" && ascii_lower(token_value(value.data(), t)) == u"rect";
        ++depth;
        continue;
      case CssTokenType::left_paren:
      case CssTokenType::left_bracket:
      case CssTokenType::left_brace:
        in_rect = false;
        ++depth;
        continue;
      case CssTokenType::right_paren:
      case CssTokenType::right_bracket:
      case CssTokenType::right_brace:
        // An unmatched closing bracket leaves the depth at zero instead of going negative, so
        // later tokens still count as top level.
        if (depth > 0) --depth;
        in_rect = false;
        continue;
      default:
        break;
    }
    const bool top = depth == 0 || (depth == 1 && in_rect);
    if (!top) continue;
    if (lengths && t.type == CssTokenType::number) {
      out += u"px";
      changed = true;
      continue;
    }
    if (!colors || depth != 0) continue;
    // Digits without "#": an identifier of three or six, or an integer
    // (with a unit of letters) padded with zeros to six.
    std::u16string digits;
    if (t.type == CssTokenType::ident) {
      // Identifiers are taken only at exact hex lengths and are never padded. "abc" becomes
      // "#abc", while "red" passes this test but fails all_hex and stays a colour name.
      if (text.size() == 3 || text.size() == 6) digits = text;
    } else if ((t.type == CssTokenType::number || t.type == CssTokenType::dimension) &&
               !(t.flags & (token_flag_number | token_flag_signed))) {
      digits = text;
      // A value starting with digits loses its leading zeros in spirit, so they are put back:
      // "123" becomes "000123" and "12ab" becomes "0012ab". "12px" is padded too, but all_hex then
      // turns it down.
      if (digits.size() < 6) digits.insert(0, 6 - digits.size(), u'0');
      if (digits.size() != 6) digits.clear();
    }
    if (!all_hex(digits)) continue;
    // Removes the copy of the token made at the top of the loop, so that the version with "#"
    // replaces it instead of following it.
    out.resize(out.size() - text.size());
    out += u"#" + digits;
    changed = true;
  }
  return changed ? out : std::u16string();
}

}  // namespace detail
}  // namespace css
