// The live CSS edits' road into the current workspace's package, over the
// records and fake browser views (tests/support/fake_workspace_windows.h):
// the package the builder makes is kept in the current workspace alone, one
// entry per sheet with its latest text; no workspace shown keeps nothing.
// The broadcast to created and valid engines is the browser-view list's
// (window_lists_engine_test covers it with real engines).

#include <gtest/gtest.h>

#include "app/workspaces/context.h"
#include "app/workspaces/workspace_css.h"
#include "engine/css_package.h"
#include "tests/support/fake_workspace_windows.h"

namespace {

constexpr CQVWorkspaceKey kView{0, kWorkspaceModeView};
constexpr CQVWorkspaceKey kDesign{0, kWorkspaceModeDesign};

class WorkspaceCssTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CQVContext::Teardown();
    CQVContext::Instance().SetCurrentTabKey(0);
    CQVContext::Instance().GetTab(0)->mode = kWorkspaceModeView;
  }
  void TearDown() override { CQVContext::Teardown(); }

  static const css::css_package& Package(const CQVWorkspaceKey& key) { return GetContextData(key)->css; }
  static std::u16string Text(const css::css_package& package, unsigned i) {
    return std::u16string(package[i].second.begin(), package[i].second.end());
  }
};

TEST_F(WorkspaceCssTest, TheCurrentWorkspaceKeepsTheLatestTextOfEverySheet) {
  // A view that is not created, and one whose facade is empty: neither
  // is called, and the package is kept all the same.
  qv_test::call_log log;
  qv_test::fake_browser_view waiting("waiting", log, kView);
  qv_test::fake_browser_view empty("empty", log, kView);
  empty.created = true;
  GetViewLists(kView)->browserViews.Add(&waiting);
  GetViewLists(kView)->browserViews.Add(&empty);

  const css::CssStyleSheetAddress site(u"http://a.test/site.css");
  const css::CssStyleSheetAddress print(u"http://a.test/print.css");
  UpdateWorkspaceStyleSheet(site, L"p { color: red }");
  UpdateWorkspaceStyleSheet(print, L"@page { margin: 0 }");
  UpdateWorkspaceStyleSheet(site, L"p { color: blue }\nb { color: green }");

  const css::css_package& kept = Package(kView);
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].first.sheet, site);
  // The second text in place of the first; the line break made a space.
  EXPECT_EQ(Text(kept, 0), u"p { color: blue } b { color: green }");
  EXPECT_EQ(kept[1].first.sheet, print);
  EXPECT_EQ(Text(kept, 1), u"@page { margin: 0 }");
  EXPECT_TRUE(Package(kDesign).empty()) << "only the current workspace keeps it";
  EXPECT_TRUE(log.lines().empty());
  GetViewLists(kView)->browserViews.Remove(&waiting);
  GetViewLists(kView)->browserViews.Remove(&empty);
}

TEST_F(WorkspaceCssTest, WhatTheBuildersReturnIsKeptUnchanged) {
  const css::CssStyleSheetAddress site(u"http://a.test/css/site.css");
  struct css_case {
    const char* name;
    std::function<void()> call;
    css::css_package expected;
  };
  const css_case cases[] = {
      {"a relative address made absolute against the sheet",
       [&] { UpdateWorkspaceStyleSheet(site, L"p { background: url(\"i.png\") }"); },
       css::prepare_update_css(site, u"p { background: url(\"i.png\") }")},
      {"a null text is an empty text", [&] { UpdateWorkspaceStyleSheet(site, nullptr); },
       css::prepare_update_css(site, u"")},
      {"UTF-8 bytes are their characters, a relative address made absolute",
       [&] {
         UpdateWorkspaceStyleSheet(
             site, std::string("p::after { content: \"gr\xC3\xBC\xC3\x9F \xF0\x9F\x98\x80\" }"));
       },
       css::prepare_update_css(site, u"p::after { content: \"gr\u00FC\u00DF \U0001F600\" }")},
      {"UTF-8 bytes that form no character are U+FFFD each",
       [&] { UpdateWorkspaceStyleSheet(site, std::string("a { b: url(x\xFF\xC3.png) }")); },
       css::prepare_update_css(site, u"a { b: url(x\uFFFD\uFFFD.png) }")},
      {"no entity gives an empty package", [] { UpdateWorkspaceCss(nullptr); }, css::css_package()},
      {"no entity under the other name", [] { UpdateWorkspaceCssEntity(nullptr); }, css::css_package()},
      {"no rule gives an empty package", [] { RemoveWorkspaceInlineStyle(nullptr); }, css::css_package()},
  };
  for (const css_case& c : cases) {
    SCOPED_TRACE(c.name);
    GetContextData(kView)->css.clear();
    c.call();
    EXPECT_EQ(Package(kView), c.expected);
  }
}

TEST_F(WorkspaceCssTest, WithoutAShownWorkspaceNothingIsKept) {
  CQVContext::Instance().GetTab(0)->mode = kWorkspaceModeNone;
  UpdateWorkspaceStyleSheet(css::CssStyleSheetAddress(u"http://a.test/site.css"), L"p { color: red }");
  EXPECT_FALSE(CQVContext::Instance().GetTab(0)->HasData(kWorkspaceModeNone));
  EXPECT_TRUE(Package(kView).empty());
}

}  // namespace
