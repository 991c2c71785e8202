// Custom properties and var(): declarations of any token sequence under a
// case-sensitive name, inherited; var() substituted on each element, with
// fallbacks, in shorthands, inline styles and math functions; cycles and
// values invalid at computed-value time; what the Style and Computed tabs
// show of them.

#include <gtest/gtest.h>

#include "tests/halcyne/css/style_test_document.h"

namespace {

using namespace qv_css_test;

css::CssEntity* child_at(const css::CssEntityList& children, std::size_t i) {
  return std::next(children.begin(), static_cast<std::ptrdiff_t>(i))->get();
}

struct SubstitutionCase {
  const char* name;
  const char16_t* sheet;     // rules for #t, a span in #p (font-size 20px, colour rgb(10, 20, 30))
  const char* inline_style;  // #t's style attribute, or empty
  const char16_t* property;
  const char16_t* value;
};

TEST(CustomPropertyTest, VarIsSubstitutedAtComputedValueTime) {
  const SubstitutionCase cases[] = {
      {"a colour through a shorthand", u":root { --accent: #cc0033 } #t { background: var(--accent) }", "",
       u"background-color", u"rgb(204, 0, 51)"},
      {"a length through a shorthand", u":root { --gap: 12px } #t { padding: var(--gap) }", "",
       u"padding-left", u"12px"},
      {"a longhand", u":root { --gap: 12px } #t { margin-left: var(--gap) }", "", u"margin-left", u"12px"},
      {"inherited from the parent", u"#p { --gap: 6px } #t { margin-top: var(--gap) }", "", u"margin-top",
       u"6px"},
      {"names are case-sensitive", u":root { --Gap: 9px } #t { margin-top: var(--gap, 1px) }", "",
       u"margin-top", u"1px"},
      {"the fallback of a missing one", u"#t { margin-top: var(--none, 7px) }", "", u"margin-top", u"7px"},
      {"a fallback holding var()", u":root { --b: 3px } #t { margin-top: var(--none, var(--b)) }", "",
       u"margin-top", u"3px"},
      {"a fallback with commas", u"#t { font-family: var(--none, Georgia, serif) }", "", u"font-family",
       u"Georgia, serif"},
      {"inside calc()", u":root { --gap: 12px } #t { margin-top: calc(var(--gap) * 2) }", "", u"margin-top",
       u"24px"},
      {"a number made a length", u":root { --n: 4 } #t { margin-top: calc(var(--n) * 1px) }", "",
       u"margin-top", u"4px"},
      {"a zero made a length", u"#t { --i: 0; padding-left: calc(var(--i) * 1px) }", "", u"padding-left",
       u"0px"},
      {"tokens do not run together", u":root { --n: 4 } #t { margin-top: 2px; margin-top: var(--n)px }", "",
       u"margin-top", u"0px"},
      {"inside a colour function", u":root { --r: 255 } #t { color: rgb(var(--r), 0, 0) }", "", u"color",
       u"rgb(255, 0, 0)"},
      {"two in one value", u":root { --w: 2px; --s: dashed } #t { border-top: var(--w) var(--s) }", "",
       u"border-top-width", u"2px"},
      {"the empty value", u"#t { --e:; margin-top: 5px var(--e) }", "", u"margin-top", u"5px"},
      {"a custom property of custom properties, substituted where declared",
       u":root { --base: 10px; --double: calc(var(--base) * 2) } #t { --base: 1px; margin-top: var(--double) "
       u"}",
       "", u"margin-top", u"20px"},
      // Invalid at computed-value time: inherited properties inherit, the
      // others take their initial value, and the declaration still wins.
      {"an inherited property inherits", u"#t { color: red; color: var(--x) }", "", u"color",
       u"rgb(10, 20, 30)"},
      {"another takes its initial value", u"#t { margin-top: 5px; margin-top: var(--x) }", "", u"margin-top",
       u"0px"},
      {"a value the property cannot read", u":root { --m: red } #t { margin-top: 3px; margin: var(--m) }", "",
       u"margin-top", u"0px"},
      {"an empty fallback", u"#t { margin-top: 5px; margin-top: var(--x,) }", "", u"margin-top", u"0px"},
      {"a malformed var() is dropped when read", u"#t { margin-top: 5px; margin-top: var(gap) }", "",
       u"margin-top", u"5px"},
      // Shorthands: the longhands wait for substitution, later ones win.
      {"a shorthand's four values", u":root { --m: 1px 2px 3px 4px } #t { margin: var(--m) }", "",
       u"margin-left", u"4px"},
      {"a later longhand", u":root { --m: 1px 2px } #t { margin: var(--m); margin-left: 9px }", "",
       u"margin-left", u"9px"},
      {"a later longhand leaves the others",
       u":root { --m: 1px 2px } #t { margin: var(--m); margin-left: 9px }", "", u"margin-top", u"1px"},
      // Flow-relative properties take the side their writing mode maps them to.
      {"a flow-relative shorthand", u":root { --gap: 12px } #t { margin-inline: var(--gap) }", "",
       u"margin-right", u"12px"},
      {"a flow-relative longhand in right-to-left text",
       u":root { --gap: 12px } #t { direction: rtl; padding-inline-start: var(--gap) }", "", u"padding-right",
       u"12px"},
      {"a modern colour", u":root { --l: 50% } #t { color: oklch(var(--l) 0.1 30) }", "", u"color",
       u"oklch(0.5 0.1 30)"},
      // The wide keywords on custom properties.
      {"initial is no value", u"#p { --gap: 6px } #t { --gap: initial; margin-top: var(--gap, 2px) }", "",
       u"margin-top", u"2px"},
      {"inherit", u"#p { --gap: 6px } #t { --gap: 9px; --gap: inherit; margin-top: var(--gap) }", "",
       u"margin-top", u"6px"},
      {"unset inherits", u"#p { --gap: 6px } #t { --gap: 9px; --gap: unset; margin-top: var(--gap) }", "",
       u"margin-top", u"6px"},
      // Cycles make the custom properties in them invalid.
      {"a cycle of two", u"#t { --a: var(--b); --b: var(--a); margin-top: var(--a, 8px) }", "", u"margin-top",
       u"8px"},
      {"a cycle through a fallback", u"#t { --a: var(--a, 3px); margin-top: var(--a, 4px) }", "",
       u"margin-top", u"4px"},
      {"outside a cycle, a reference to it",
       u"#t { --a: var(--b); --b: var(--a); --c: var(--a, 5px); "
       u"margin-top: var(--c) }",
       "", u"margin-top", u"5px"},
      // !important, on both sides.
      {"an important var()", u":root { --c: blue } #t { color: var(--c) !important } #t { color: red }", "",
       u"color", u"rgb(0, 0, 255)"},
      {"an important custom property",
       u"#t { --c: rgb(1, 2, 3) !important; color: var(--c) } #t#t { --c: blue }", "", u"color",
       u"rgb(1, 2, 3)"},
      // Inline styles.
      {"var() in an inline style", u":root { --gap: 12px }", "margin-left: var(--gap)", u"margin-left",
       u"12px"},
      {"a custom property of an inline style", u"#t { margin-left: var(--gap) }", "--gap: 11px",
       u"margin-left", u"11px"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string inline_style = *c.inline_style ? std::string(" style='") + c.inline_style + "'" : "";
    StyleDocument doc("<!DOCTYPE html><div id=p style='font-size: 20px; color: rgb(10, 20, 30)'><span id=t" +
                          inline_style + ">x</span></div>",
                      {c.sheet});
    EXPECT_EQ(doc.computed(doc.by_id(u"t"), c.property), c.value);
  }
}

TEST(CustomPropertyTest, HostileChainsEndAsInvalidNotAsAnExhaustedMachine) {
  // Every step doubles the value: 40 steps would be a trillion units.
  std::u16string sheet = u":root { --v0: x;";
  auto number = [](int i) {
    std::string digits = std::to_string(i);
    return std::u16string(digits.begin(), digits.end());
  };
  for (int i = 1; i <= 40; ++i)
    sheet += u" --v" + number(i) + u": var(--v" + number(i - 1) + u") var(--v" + number(i - 1) + u");";
  sheet += u"} #t { margin-top: var(--v40, 3px) }";
  StyleDocument doc("<!DOCTYPE html><p id=t>x</p>", {sheet});
  EXPECT_EQ(doc.computed(doc.by_id(u"t"), u"margin-top"), u"3px");
}

// Each of 200 nested elements sets a custom property of its own: values
// declared far above (on the root, on the fifth element) still reach the
// deepest, and each level sees its own.
TEST(CustomPropertyTest, DeepPagesSeeEveryAncestorsCustomProperties) {
  std::string markup = "<!DOCTYPE html>";
  for (int i = 0; i < 200; ++i)
    markup += "<div id=d" + std::to_string(i) + " style='--d: " + std::to_string(i) + "'>";
  StyleDocument doc(markup, {u":root { --token: 7px } #d5 { --five: 5px } #d150 { --token: initial }\n"
                             u"div { margin-left: var(--token, 1px); margin-right: var(--five, 0px); "
                             u"padding-left: calc(var(--d) * 1px) }"});
  const struct {
    const char16_t* id;
    const char16_t* margin_left;
    const char16_t* margin_right;
    const char16_t* padding_left;
  } cases[] = {
      {u"d0", u"7px", u"0px", u"0px"},     {u"d5", u"7px", u"5px", u"5px"},
      {u"d40", u"7px", u"5px", u"40px"},   {u"d149", u"7px", u"5px", u"149px"},
      {u"d150", u"1px", u"5px", u"150px"}, {u"d199", u"1px", u"5px", u"199px"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.id, c.id + std::char_traits<char16_t>::length(c.id)));
    const html::HtmlNode* e = doc.by_id(c.id);
    ASSERT_TRUE(e);
    EXPECT_EQ(doc.computed(e, u"margin-left"), c.margin_left);
    EXPECT_EQ(doc.computed(e, u"margin-right"), c.margin_right);
    EXPECT_EQ(doc.computed(e, u"padding-left"), c.padding_left);
  }
  // Computed lists every one of them once.
  css::CssComputedProperties computed = doc.summary(doc.by_id(u"d199"))->computed_properties();
  std::vector<std::u16string> names;
  for (auto [at, end] = computed.equal_range(u"Custom properties"); at != end; ++at)
    names.push_back(su(at->second.name()) + u"=" + su(at->second.value()));
  const std::vector<std::u16string> expected = {u"--d=199", u"--five=5px", u"--token="};
  EXPECT_EQ(names, expected);
}

TEST(CustomPropertyTest, AnEditOfACustomPropertyReachesItsUsers) {
  StyleDocument doc("<!DOCTYPE html><header id=t>x</header>",
                    {u":root { --gap: 12px }\nheader { padding: var(--gap) }"});
  const html::HtmlNode* t = doc.by_id(u"t");
  EXPECT_EQ(doc.computed(t, u"padding-top"), u"12px");
  auto sheet = doc.styles->get_style_sheets().front();
  // A property added to the rule, as the Style tab adds one.
  auto header = child_at(sheet->children(), 1)->as_rule();
  header->push_back(css::CssProperty::create(u"margin-left", u"var(--gap)", false), false);
  EXPECT_EQ(doc.computed(t, u"margin-left"), u"12px");
  // The custom property edited.
  child_at(child_at(sheet->children(), 0)->as_rule()->children(), 0)->as_property()->set_value(u"4px");
  EXPECT_EQ(doc.computed(t, u"padding-top"), u"4px");
  EXPECT_EQ(doc.computed(t, u"margin-left"), u"4px");
}

// What the Style tab shows: declarations as written, each with the state of
// the cascade.
TEST(CustomPropertyTest, StatesOfDeclarationsWithCustomProperties) {
  StyleDocument doc("<!DOCTYPE html><div id=p><span id=t>x</span></div>",
                    {u":root { --accent: #cc0033; --gap: 12px }\n#p { --gap: 4px; --pad: 1px }\n"
                     u"#t { color: red; color: var(--x); --own: a; --own: b }"});
  auto summary = doc.summary(doc.by_id(u"t"));
  ASSERT_TRUE(summary);
  ASSERT_EQ(summary->group_count(), 3u);
  // The later var() declaration wins though its value is invalid.
  EXPECT_EQ(states(*summary, 0), "1 0 1 0");
  EXPECT_EQ(summary->group(0).rules[0].properties[1].property->raw_value(), u"var(--x)");
  // Custom properties inherit: the nearer #p decides --gap.
  EXPECT_EQ(su(summary->group(1).element_text), u"div#p");
  EXPECT_EQ(states(*summary, 1), "0 0");
  EXPECT_EQ(su(summary->group(2).element_text), u"html");
  EXPECT_EQ(states(*summary, 2), "0 1");
}

// Computed lists what getComputedStyle enumerates after the longhands: every
// custom property the element has, the guaranteed-invalid value (of a
// cycle, of initial) as an empty text.
TEST(CustomPropertyTest, ComputedListsCustomPropertiesAfterTheLonghands) {
  StyleDocument doc(
      "<!DOCTYPE html><div id=p><span id=t>x</span></div>",
      {u":root { --b: 2px; --a: var(--b) /* comment */ 3px; --cycle: var(--cycle); --gone: 1px }\n"
       u"#t { --a: own; --e:; --gone: initial; --none: inherit }"});
  auto custom_of = [&](const html::HtmlNode* element) {
    css::CssComputedProperties computed = doc.summary(element)->computed_properties();
    std::vector<std::pair<std::u16string, std::u16string>> out;
    for (auto [at, end] = computed.equal_range(u"Custom properties"); at != end; ++at)
      out.emplace_back(su(at->second.name()), su(at->second.value()));
    return out;
  };
  const std::vector<std::pair<std::u16string, std::u16string>> at_root = {
      {u"--a", u"2px  3px"}, {u"--b", u"2px"}, {u"--cycle", u""}, {u"--gone", u"1px"}};
  EXPECT_EQ(custom_of(doc.first(u"html")), at_root);
  const std::vector<std::pair<std::u16string, std::u16string>> at_t = {{u"--a", u"own"},  {u"--b", u"2px"},
                                                                       {u"--cycle", u""}, {u"--e", u""},
                                                                       {u"--gone", u""},  {u"--none", u""}};
  EXPECT_EQ(custom_of(doc.by_id(u"t")), at_t);
}

}  // namespace
