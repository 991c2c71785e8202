// The context registry: its single instance and teardown, the tab and
// workspace records made on first lookup with their defaults, and what the
// records destroy when they go.

#include "app/workspaces/context.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/utl/teardown_list.h"
#include "tests/support/fake_workspace_windows.h"

namespace {

// The registry is one instance for the whole process, so records left by one test would be found
// by the next. Tearing it down on both sides gives each test an empty registry with current key 0,
// and leaves nothing behind for tests outside this fixture.
class ContextTest : public ::testing::Test {
 protected:
  void SetUp() override { CQVContext::Teardown(); }
  void TearDown() override { CQVContext::Teardown(); }
};

TEST_F(ContextTest, FirstInstanceHasTabZeroAndNoTabUntilTheCurrentTabIsAskedFor) {
  CQVContext& context = CQVContext::Instance();
  EXPECT_EQ(&context, &CQVContext::Instance());
  EXPECT_EQ(context.GetCurrentTabKey(), 0);
  // Key 0 is current before any tab exists, so the count has to be read ahead of GetCurrentTab(),
  // which adds the record.
  EXPECT_EQ(context.GetTabCount(), 0u);

  std::shared_ptr<CQVContext::Impl>& tab = context.GetCurrentTab();
  ASSERT_TRUE(tab);
  EXPECT_TRUE(context.HasTab(0));
  EXPECT_EQ(context.GetTabCount(), 1u);
  EXPECT_EQ(tab->mode, kWorkspaceModeNone);
  EXPECT_EQ(tab->webToolPane, nullptr);
  EXPECT_TRUE(tab->GetTrackedProject().empty());
  // HasData only looks, while GetData makes a missing record, so absence can be tested only with
  // HasData.
  EXPECT_FALSE(tab->HasData(kWorkspaceModeNone));
}

TEST_F(ContextTest, LookupsReturnTheSameRecordUntilTheTabIsErased) {
  CQVContext& context = CQVContext::Instance();
  // A plain pointer adds no owner. It and design below are good only until EraseTab(7), and
  // neither is used after that.
  CQVContext::Impl* first = context.GetTab(7).get();
  first->mode = kWorkspaceModeView;
  first->SetTrackedProject("Site");
  CQVContext::Impl::Data* design = first->GetData(kWorkspaceModeDesign);
  design->settings.SetUrl("http://a.test/");

  EXPECT_EQ(context.GetTab(7).get(), first);
  EXPECT_EQ(first->GetData(kWorkspaceModeDesign), design);
  EXPECT_EQ(GetContextData({7, kWorkspaceModeDesign}), design);
  EXPECT_EQ(GetViewLists({7, kWorkspaceModeDesign}), &design->lists);
  EXPECT_EQ(first->GetTrackedProject(), "Site");

  // The current workspace: current tab key, its record, that record's mode.
  context.SetCurrentTabKey(7);
  // The mode was set to View above, while the record filled in so far is the Design one. The
  // current workspace therefore follows the tab's mode, not the last record looked up.
  EXPECT_EQ(context.GetCurrentData(), first->GetData(kWorkspaceModeView));
  EXPECT_EQ(context.GetCurrentViewLists(), &first->GetData(kWorkspaceModeView)->lists);

  // A weak pointer lets the test watch the record without keeping it alive. Comparing old and new
  // addresses would prove nothing, as the allocator may hand out the same one again.
  std::weak_ptr<CQVContext::Impl> old = context.GetTab(7);
  context.EraseTab(7);
  EXPECT_TRUE(old.expired());
  EXPECT_FALSE(context.HasTab(7));
  std::shared_ptr<CQVContext::Impl>& fresh = context.GetTab(7);
  EXPECT_EQ(fresh->mode, kWorkspaceModeNone);
  EXPECT_TRUE(fresh->GetTrackedProject().empty());
  EXPECT_FALSE(fresh->HasData(kWorkspaceModeDesign));
  EXPECT_EQ(fresh->GetData(kWorkspaceModeDesign)->settings.GetUrl(), "about:blank");
  // Erasing a tab that is not there changes nothing.
  context.EraseTab(99);
  // The one tab is the fresh 7. Tab 0 was never made, because the current key was already 7 when
  // the current workspace was asked for.
  EXPECT_EQ(context.GetTabCount(), 1u);
}

TEST_F(ContextTest, NewWorkspaceRecordHoldsTheDefaults) {
  CQVContext::Impl::Data* data = GetContextData({0, kWorkspaceModeDesign});
  const CQVContextData& settings = data->settings;
  EXPECT_EQ(settings.GetUrl(), "about:blank");
  EXPECT_TRUE(settings.GetAddressText().empty());
  EXPECT_EQ(settings->zoom, 1.0f);
  EXPECT_EQ(settings->browserWidth, 1280);
  EXPECT_EQ(settings->browserHeight, 1024);
  EXPECT_EQ(settings->synchronizedScrolling, 1);
  EXPECT_EQ(settings->automaticSize, 1);
  EXPECT_EQ(settings->pageSizeApplied, 0);
  EXPECT_EQ(settings->pageSizeRequested, 0);
  EXPECT_EQ(settings->guidesShown, 1);
  EXPECT_EQ(settings->imagePanelShown, 0);
  EXPECT_EQ(settings->focusWindow.get(), nullptr);
  EXPECT_EQ(settings->validation, (CQVValidationState{1, 0, 0, 0}));
  // This has to come before the lookup of engine 3, which inserts even through a const handle:
  // const covers the handle, not the settings behind it.
  EXPECT_TRUE(settings->engineShown.empty());
  // Reading an engine that was never toggled yields 0 and adds the entry.
  EXPECT_EQ(settings->engineShown[3], 0);
  EXPECT_EQ(settings->engineShown.size(), 1u);

  // An empty history reports -1, not 0, so the index can't be used as a subscript unchecked.
  EXPECT_EQ(data->history.GetIndex(), -1);
  EXPECT_TRUE(data->history.GetEntries().empty());
  EXPECT_TRUE(data->css.empty());
  EXPECT_TRUE(data->guides.IsEmpty());
  EXPECT_EQ(data->guides.GetXList().GetSelected(), -1);
  EXPECT_EQ(data->guides.GetYList().GetSelected(), -1);
  EXPECT_EQ(data->lists.GetViewCount(), 0u);
  EXPECT_EQ(data->lists.frames.GetCount(), 0u);
  EXPECT_EQ(data->lists.browserViews.GetCount(), 0u);
  EXPECT_EQ(data->lists.frames.AreTitleBarsShown(), 1);
  EXPECT_EQ(data->lists.frames.AreToolBarsShown(), 1);
  EXPECT_EQ(data->lists.views.AreRulersShown(), 1);
  EXPECT_EQ(data->lists.browserViews.IsElementMarked(), 0);
}

TEST_F(ContextTest, AnyIntWorksAsAModeAndEachModeHasItsOwnRecord) {
  std::shared_ptr<CQVContext::Impl>& tab = CQVContext::Instance().GetTab(1);
  const std::int32_t modes[] = {
      kWorkspaceModeNone, kWorkspaceModeDesign, kWorkspaceModeView, kWorkspaceModeCompare, 17, -42};
  std::vector<CQVContext::Impl::Data*> records;
  for (std::int32_t mode : modes) {
    SCOPED_TRACE(mode);
    CQVContext::Impl::Data* data = tab->GetData(mode);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->settings.GetUrl(), "about:blank");
    // Each mode writes a different width, such as 117 for 17 and 58 for -42. If two modes shared
    // settings, the later write would show up in the second loop.
    data->settings->browserWidth = 100 + mode;
    for (CQVContext::Impl::Data* other : records) EXPECT_NE(other, data);
    records.push_back(data);
  }
  // This pass runs after all the records exist, so it also shows that adding modes does not move
  // the earlier ones: pointers from GetData stay good.
  for (std::size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(tab->GetData(modes[i]), records[i]);
    EXPECT_EQ(records[i]->settings->browserWidth, 100 + modes[i]);
  }
  // Each record's settings handle is its own; copies of a handle share.
  CQVContextData copy = records[0]->settings;
  EXPECT_TRUE(copy.SharesWith(records[0]->settings));
  EXPECT_FALSE(copy.SharesWith(records[1]->settings));
  copy.SetUrl("http://copy.test/");
  EXPECT_EQ(records[0]->settings.GetUrl(), "http://copy.test/");
}

TEST_F(ContextTest, WorkspaceRecordGoesInReverseOfItsDeclarationAndTouchesNoWindow) {
  CQVContext::Impl::Data* data = GetContextData({2, kWorkspaceModeDesign});
  // The record's parts in declaration order; C++ destroys them in reverse:
  // CSS package, history, guides, lists (browser views, views, frames),
  // settings last.
  const auto at = [](const void* p) { return reinterpret_cast<const char*>(p); };
  // Members with the same access lie at rising addresses in declaration order, so comparing
  // addresses checks the order without watching destructors run. Moving a member of the record
  // fails here.
  EXPECT_LT(at(&data->settings), at(&data->lists));
  EXPECT_LT(at(&data->lists), at(&data->guides));
  EXPECT_LT(at(&data->guides), at(&data->history));
  EXPECT_LT(at(&data->history), at(&data->css));
  EXPECT_LT(at(&data->lists.frames), at(&data->lists.views));
  EXPECT_LT(at(&data->lists.views), at(&data->lists.browserViews));

  // Windows still in the lists when the record goes hear nothing of it.
  qv_test::call_log log;
  qv_test::fake_frame frame("frame", log);
  qv_test::fake_browser_view view("view", log, {2, kWorkspaceModeDesign});
  // The lists are given addresses of objects on this test's stack, so the record must not delete
  // what it lists.
  data->lists.frames.Add(&frame);
  data->lists.views.Add(&view);
  data->lists.browserViews.Add(&view);
  data->history.Add("http://a.test/");
  CQVContextData kept = data->settings;
  std::weak_ptr<CQVContext::Impl> tab = CQVContext::Instance().GetTab(2);

  CQVContext::Instance().EraseTab(2);
  EXPECT_TRUE(tab.expired());
  // The message after << is evaluated only when the check fails, so front() is not called on an
  // empty log.
  EXPECT_TRUE(log.lines().empty()) << log.lines().front();
  // The settings handle held elsewhere outlives the record.
  EXPECT_EQ(kept->browserWidth, 1280);
}

TEST_F(ContextTest, TeardownFreesEveryRecordAndTheNextInstanceStartsEmpty) {
  CQVContext& context = CQVContext::Instance();
  std::vector<std::weak_ptr<CQVContext::Impl>> tabs;
  for (std::int32_t key = 0; key < 4; ++key) {
    // Bound by reference, so the loop adds no owner that could keep a record alive past the
    // teardown.
    std::shared_ptr<CQVContext::Impl>& tab = context.GetTab(key);
    for (std::int32_t mode = kWorkspaceModeNone; mode <= kWorkspaceModeCompare; ++mode) {
      CQVContext::Impl::Data* data = tab->GetData(mode);
      data->history.Add("http://a.test/" + std::to_string(mode));
      data->css.insert(
          css::css_package(css::CssStyleSheetAddress(u"http://a.test/s.css"), u"p { margin: 0 }"));
      data->settings->engineShown[mode] = 1;
    }
    tabs.push_back(tab);
  }
  // A key other than 0 makes the check on the fresh instance meaningful.
  context.SetCurrentTabKey(3);

  // The context reference dangles from here on, so the instance has to be fetched again.
  CQVContext::Teardown();
  for (const auto& tab : tabs) EXPECT_TRUE(tab.expired());
  // A second teardown finds nothing to do.
  CQVContext::Teardown();

  CQVContext& fresh = CQVContext::Instance();
  EXPECT_EQ(fresh.GetCurrentTabKey(), 0);
  EXPECT_EQ(fresh.GetTabCount(), 0u);
}

TEST_F(ContextTest, TheRegistryJoinsTheProgramsTeardownListOnceAtFirstUse) {
  // Two instances are made with a teardown between them, yet the name may be listed only once:
  // joining happens once per process, not once per instance.
  CQVContext::Instance();
  CQVContext::Teardown();
  CQVContext::Instance();
  const std::vector<std::string> names = utl::TeardownList::Process().Names();
  EXPECT_EQ(std::count(names.begin(), names.end(), "context registry"), 1);
  // Tearing down the registry by itself does not run the program's list.
  EXPECT_FALSE(utl::TeardownList::Process().HasRun());
}

}  // namespace
