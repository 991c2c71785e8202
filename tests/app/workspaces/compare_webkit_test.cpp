// The Compare workspace with WebKit as its one engine (its own plugrun) in
// a frame of the test process on the private display: the Design
// workspace's CSS changes brought into the left pane, read back as WebKit's
// computed style with synchronous JavaScript, and the page server's log
// telling a reload from none.

#include <gtest/gtest.h>

#include <wx/frame.h>

#include <chrono>
#include <memory>
#include <string>

#include "app/workspaces/browser_engines.h"
#include "app/workspaces/compare_browser_view.h"
#include "app/workspaces/compare_frames.h"
#include "app/workspaces/context.h"
#include "app/workspaces/workspace_compare.h"
#include "engine/css_package.h"
#include "engine/plugin_provider.h"
#include "tests/app/workspaces/engine_workspace_fixture.h"
#include "tests/plugins/webkit/page_server.h"
#include "tests/support/scoped_env.h"
#include "tests/support/wx_app.h"
#include "tools/utf_conversion.h"

namespace {

using namespace std::chrono_literals;

const CQVWorkspaceKey kKey{0, kWorkspaceModeCompare};

// Both pages take their colours from the site's style sheet, which the
// Design workspace's change replaces.
std::string Page(const char* title) {
  return std::string("<html><head><title>") + title +
         "</title><link rel='stylesheet' href='/site.css'></head><body><p>text</p></body></html>";
}

constexpr const char* kStyle = "return getComputedStyle(document.body).backgroundColor;";
constexpr const char* kSiteColour = "rgb(200, 200, 200)";
constexpr const char* kChangedColour = "rgb(10, 120, 30)";

class CompareWebKitTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(qv_test::start_wx_app()); }

  void SetUp() override {
    ASSERT_TRUE(qv_test::wx_has_display());
    CQVContext::Teardown();
    CQVContext::Instance().GetTab(kKey.tab)->mode = kKey.mode;
    GetContextData(kKey)->settings->automaticSize = 0;

    tools::module_wstring script;
    ASSERT_TRUE(qv_test::read_built_page_script(script));
    ASSERT_EQ(engines_.load({}, script, "webkit.so"), 1u);

    frame_ = new wxFrame(nullptr, wxID_ANY, "compare", wxPoint(0, 0), wxSize(1000, 600));
    workspace_ = new CQVWorkspaceCompare;
    ASSERT_TRUE(workspace_->Create(frame_, wxID_ANY));
    frame_->Show();
    ASSERT_TRUE(Until([&] { return frame_->IsShownOnScreen(); }));
    workspace_->SetContext(kKey);
    ASSERT_TRUE(Until([&] { return Created(0) && Created(1); }));
    for (int column : {0, 1}) {
      ASSERT_TRUE(Pane(column)->LoadTypedAddress(wxString::FromUTF8(server_.url("/Page.html"))));
      ASSERT_TRUE(Loaded(column, server_.url("/Page.html")));
      ASSERT_EQ(Style(column), kSiteColour);
    }
  }

  void TearDown() override {
    if (frame_ != nullptr) frame_->Destroy();
    qv_test::wx_pump_pending();
    engines_.release();
    CQVContext::Teardown();
  }

  static bool Until(const std::function<bool()>& condition) {
    return qv_test::wx_pump_until(condition, 60000ms);
  }

  CQVWorkspaceCompareBrowserFrame* Pane(int column) const {
    return workspace_->GetCompareFrame()->GetPane(column);
  }
  CQVWorkspaceCompareBrowserView* View(int column) const { return Pane(column)->GetBrowserView(); }
  bool Created(int column) const { return View(column)->IsBrowserCreated() && View(column)->IsPageLoaded(); }
  bool Loaded(int column, const std::string& url) {
    return Until([&] {
      return View(column)->IsPageLoaded() && Pane(column)->GetCurrentUrl() == wxString::FromUTF8(url);
    });
  }
  // The body's background as WebKit computes it now.
  std::string Style(int column) { return View(column)->RunJavaScript(kStyle).ToStdString(); }
  bool StyleBecomes(int column, const char* colour) {
    return Until([&] { return Style(column) == colour; });
  }
  std::size_t RequestsFor(const std::string& path) const { return server_.count(path); }

  qv_test::page_server server_{{{"/Page.html", Page("page")},
                                {"/Other.html", Page("other")},
                                {"/site.css", "body { background-color: rgb(200, 200, 200) }"}}};
  qv_test::scoped_env compositing_{"WEBKIT_DISABLE_COMPOSITING_MODE", "1"};
  qv_test::workspace_engines engines_;
  wxFrame* frame_ = nullptr;
  CQVWorkspaceCompare* workspace_ = nullptr;
};

TEST_F(CompareWebKitTest, ImportAppliesTheDesignChangesToTheLeftPageAtOnceOrOnceTheDesignPageHasLoaded) {
  CQVContext::Impl::Data* design = GetContextData({kKey.tab, kWorkspaceModeDesign});
  design->css =
      css::css_package(css::CssStyleSheetAddress(tools::windows::utf8_to_utf16(server_.url("/site.css"))),
                       u"body { background-color: rgb(10, 120, 30) }");

  // The same page, its scheme and host written otherwise: the change shows
  // in the left page at once, without a reload.
  std::string shouted = server_.url("/Page.html");
  shouted.replace(0, 4, "HTTP");
  design->settings.SetUrl(wxString::FromUTF8(shouted));
  const std::size_t pagesAsked = RequestsFor("/Page.html");
  workspace_->ImportDesignPage();
  EXPECT_TRUE(StyleBecomes(0, kChangedColour));
  EXPECT_EQ(RequestsFor("/Page.html"), pagesAsked) << "no reload";
  EXPECT_EQ(Style(1), kSiteColour) << "the right pane is untouched";

  // Refresh of the left pane empties its changes: the reloaded page has the
  // site's own style again.
  wxCommandEvent refresh(wxEVT_TOOL, CQVWorkspaceCompareBrowserToolBar::ID_REFRESH);
  refresh.SetEventObject(Pane(0)->GetCompareToolBar());
  Pane(0)->GetCompareToolBar()->ProcessWindowEvent(refresh);
  ASSERT_TRUE(Until([&] { return RequestsFor("/Page.html") == pagesAsked + 1 && View(0)->IsPageLoaded(); }));
  EXPECT_TRUE(StyleBecomes(0, kSiteColour));
  EXPECT_TRUE(View(0)->GetCssPackage().empty());

  // Another page: the left pane loads the Design page and the change shows
  // once that has completed; the right pane keeps its page and style.
  design->settings.SetUrl(wxString::FromUTF8(server_.url("/Other.html")));
  workspace_->ImportDesignPage();
  ASSERT_TRUE(Loaded(0, server_.url("/Other.html")));
  EXPECT_TRUE(StyleBecomes(0, kChangedColour));
  EXPECT_EQ(View(0)->RunJavaScript("return document.title;"), "other");
  EXPECT_EQ(Pane(1)->GetCurrentUrl(), wxString::FromUTF8(server_.url("/Page.html")));
  EXPECT_EQ(Style(1), kSiteColour);
}

}  // namespace
