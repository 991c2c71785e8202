// View Source with the shell's own host: a page fetched again from a page
// server opens decoded in a tab of the editor window named after its
// address, a file address opens the file itself without a request, a
// failed download opens an empty tab, the external editor gets the file's
// absolute path as its one argument (and still gets it, after the error
// box, when its file could not be written whole), the busy count holds
// until the page is delivered, and no finished worker is kept.
#include <gtk/gtk.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <wx/frame.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/editor/editor_frame.h"
#include "app/editor/editor_tabbed_view.h"
#include "app/editor/qv_editor_view.h"
#include "app/shell/app_singletons.h"
#include "app/shell/general_settings.h"
#include "app/utl/shell_folders.h"
#include "app/workspaces/page_source.h"
#include "charset/charsets_database.h"
#include "charset/unicode_library.h"
#include "tests/app/workspaces/workspace_host_fixture.h"
#include "tests/plugins/webkit/page_server.h"
#include "tests/support/charset_database.h"
#include "tests/support/file_bytes.h"
#include "tests/support/modal_script.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wx_app.h"

namespace {

TEST(PageSourceFileNameTest, OnePlainNameFromTheAddress) {
  const struct {
    const char* url;
    const char* name;
  } cases[] = {
      {"http://h/docs/page.html", "h_docs_page.html"},
      {"https://example.com/a/very/long/path/to/the/page/index.html", "example.com_a...ge_index.html"},
      {"http://./", "page"},
      {"http://../", "page"},
      {"http://h/a\tb\x01"
       "c.html",
       "h_a_b_c.html"},
      {"http://h/..\\..\\etc", "h_.._.._etc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(PageSourceFileName(wxString::FromUTF8(c.url)), wxString::FromUTF8(c.name));
  }
  EXPECT_EQ(PageSourceFileName("https://example.com/a/very/long/path/to/the/page/index.html").length(), 29u);
}

class PageSourceTest : public ::testing::Test {
 protected:
  // The charset database as the program loads it (the United Kingdom).
  static void SetUpTestSuite() { ASSERT_TRUE(qv_test::load_charset_database()); }

  void SetUp() override {
    ASSERT_TRUE(qv_test::start_wx_app());
    ASSERT_TRUE(qv_test::wx_has_display()) << "needs a display";
    main_ = new wxFrame(nullptr, wxID_ANY, "main");
    host_ = std::make_unique<qv_test::scoped_workspace_host>(main_);
    GetGeneralSettings().ExternalEditor = 0;
  }
  void TearDown() override {
    StopPageSource();
    SetPageSourceReader(nullptr);
    GetGeneralSettings().ExternalEditor = 0;
    if (CQVEditorFrame* editor = GetEditorFrameHolder().frame) {
      editor->Close(true);
      qv_test::wx_pump_until([&] { return GetEditorFrameHolder().frame == nullptr; });
    }
    host_.reset();
    main_->Destroy();
    qv_test::wx_pump_pending();
  }

  CQVEditorTabbedView* Tabs() const {
    CQVEditorFrame* editor = GetEditorFrameHolder().frame;
    return editor != nullptr ? editor->GetTabbedView() : nullptr;
  }
  // Waits for a tab captioned name; its view, or null.
  CQVEditorView* WaitForTab(const wxString& name) {
    CQVEditorView* found = nullptr;
    qv_test::wx_pump_until([&] {
      CQVEditorTabbedView* tabs = Tabs();
      for (int tab = 0; tabs != nullptr && tab < tabs->GetTabCount(); ++tab)
        if (tabs->GetEditorView(tab)->GetDocumentName() == name) found = tabs->GetEditorView(tab);
      return found != nullptr && GetPageSourceBusyFlag() == 0;
    });
    return found;
  }
  std::string Text(CQVEditorView* view) {
    wxString text;
    view->GetText(text);
    return text.utf8_string();
  }
  // The fake editor's arguments, one run per entry.
  std::vector<std::vector<std::string>> EditorRuns() {
    std::vector<std::vector<std::string>> runs(1);
    std::ifstream log(log_);
    for (std::string line; std::getline(log, line);) {
      if (line == "--") {
        runs.emplace_back();
      } else {
        runs.back().push_back(line);
      }
    }
    runs.pop_back();
    return runs;
  }
  void UseFakeEditor() {
    GetGeneralSettings().ExternalEditor = 1;
    GetGeneralSettings().ExternalEditorPath = QV_TEST_FAKE_EDITOR;
  }

  qv_test::temp_dir dir_;
  const std::string log_ = dir_.file("editor.log");
  qv_test::scoped_env logEnv_{"QV_FAKE_EDITOR_LOG", log_.c_str()};
  wxFrame* main_ = nullptr;
  std::unique_ptr<qv_test::scoped_workspace_host> host_;
};

TEST_F(PageSourceTest, APageIsFetchedAgainAndOpensDecodedInATabNamedAfterItsAddress) {
  qv_test::page_server server(
      {{"/docs/page.html", "<html><head><meta charset=\"windows-1252\"></head><body>caf\xE9</body></html>"}});
  const wxString url = server.url("/docs/page.html");
  ViewPageSource(url);
  CQVEditorView* view = WaitForTab(PageSourceFileName(url));
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(PageSourceFileName(url).EndsWith("_docs_page.html"));
  EXPECT_NE(Text(view).find("caf\xC3\xA9"), std::string::npos) << Text(view);
  EXPECT_EQ(view->GetEncoding(), L"windows-1252");
  EXPECT_TRUE(view->GetPath().empty()) << "a page has no file: Save runs Save As";
  EXPECT_EQ(server.requests(), std::vector<std::string>{"/docs/page.html"});
}

TEST_F(PageSourceTest, AFileAddressOpensTheFileWithoutARequest) {
  qv_test::page_server server({});
  const std::string path = dir_.file("local.html");
  std::ofstream(path) << "<p>local</p>";
  ViewPageSource("file://" + wxString::FromUTF8(path));
  CQVEditorView* view = WaitForTab("local.html");
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->GetPath(), wxString::FromUTF8(path));
  EXPECT_EQ(Text(view), "<p>local</p>");
  EXPECT_EQ(GetPageSourceBusyFlag(), 0);
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(PageSourceTest, AFailedDownloadOpensAnEmptyTab) {
  // Nothing listens on port 1.
  const wxString url = "http://127.0.0.1:1/gone.html";
  ViewPageSource(url);
  CQVEditorView* view = WaitForTab(PageSourceFileName(url));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(Text(view), "");
}

TEST_F(PageSourceTest, ASlowPageKeepsTheBusyCountUntilItIsDelivered) {
  qv_test::page_server server({{"/slow", "<p>slow</p>"}}, std::chrono::seconds(60));
  const wxString url = server.url("/slow");
  ViewPageSource(url);
  EXPECT_EQ(GetPageSourceBusyFlag(), 1);
  ASSERT_TRUE(qv_test::wx_pump_until([&] { return server.requests().size() == 1; }));
  qv_test::wx_pump_pending();
  EXPECT_EQ(GetPageSourceBusyFlag(), 1) << "still fetching";
  EXPECT_EQ(Tabs(), nullptr) << "nothing shown yet";
  server.release_held();
  CQVEditorView* view = WaitForTab(PageSourceFileName(url));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(Text(view), "<p>slow</p>");
  EXPECT_EQ(GetPageSourceBusyFlag(), 0);
}

TEST_F(PageSourceTest, TheExternalEditorGetsTheAbsolutePathAsItsOneArgument) {
  UseFakeEditor();
  // A local file whose name has spaces and quotes: the path as it is.
  const std::string odd = dir_.file("my \"odd\" page's file.html");
  std::ofstream(odd) << "<p>odd</p>";
  ViewPageSource("file://" + wxString::FromUTF8(odd));
  ASSERT_TRUE(qv_test::wx_pump_until([&] { return EditorRuns().size() == 1; }));
  EXPECT_EQ(EditorRuns()[0], std::vector<std::string>{odd});

  // A fetched page: written unchanged into the temporary folder.
  const std::string page = "<meta charset=\"windows-1252\"><p>caf\xE9</p>";
  qv_test::page_server server({{"/ext/page.html", page}});
  const wxString url = server.url("/ext/page.html");
  ViewPageSource(url);
  ASSERT_TRUE(qv_test::wx_pump_until([&] { return EditorRuns().size() == 2; }));
  const std::string written = (GetAppTempFolder() + PageSourceFileName(url)).utf8_string();
  EXPECT_EQ(EditorRuns()[1], std::vector<std::string>{written});
  EXPECT_EQ(written.front(), '/');
  EXPECT_EQ(qv_test::read_bytes(written), page);
  EXPECT_EQ(GetEditorFrameHolder().frame, nullptr) << "the program's editor stays closed";
}

// Each fetch's worker is joined as its page arrives: a session that views
// the source of many pages keeps none of their finished workers.
TEST_F(PageSourceTest, EachFetchWorkerIsJoinedAsItsPageArrives) {
  qv_test::page_server server({{"/a.html", "<p>a</p>"}, {"/b.html", "<p>b</p>"}, {"/c.html", "<p>c</p>"}});
  for (const char* page : {"/a.html", "/b.html", "/c.html"}) {
    SCOPED_TRACE(page);
    const wxString url = server.url(page);
    ViewPageSource(url);
    EXPECT_EQ(GetPageSourceWorkerCount(), 1) << "the fetch runs on its worker";
    ASSERT_NE(WaitForTab(PageSourceFileName(url)), nullptr);
    EXPECT_EQ(GetPageSourceWorkerCount(), 0) << "the finished worker is kept";
  }
  // A failed download ends its worker too.
  const wxString gone = "http://127.0.0.1:1/gone.html";
  ViewPageSource(gone);
  ASSERT_NE(WaitForTab(PageSourceFileName(gone)), nullptr);
  EXPECT_EQ(GetPageSourceWorkerCount(), 0);
}

// The external editor's file in the temporary folder: one that cannot be
// written whole shows the error box with its path and the reason, and the
// editor still starts on it; one that cannot be made at all shows nothing
// and starts nothing.
TEST_F(PageSourceTest, TheExternalEditorsFileThatCannotBeWrittenSaysSoAndTheEditorStillStarts) {
  UseFakeEditor();
  qv_test::page_server server({{"/full/page.html", "<p>no room</p>"}, {"/dir/page.html", "<p>no file</p>"}});

  // The file's name in the temporary folder leads to a device that is
  // always full: it opens, and every write fails.
  const wxString full = server.url("/full/page.html");
  const std::string fullPath = (GetAppTempFolder() + PageSourceFileName(full)).utf8_string();
  ASSERT_EQ(::symlink("/dev/full", fullPath.c_str()), 0) << fullPath;
  std::string box;
  {
    qv_test::modal_script script({{"Quenvar", [&box](GtkWindow* window) {
                                     gchar* text = nullptr;
                                     g_object_get(window, "text", &text, nullptr);
                                     box = text != nullptr ? text : "";
                                     g_free(text);
                                     return qv_test::xdo("key Return");
                                   }}});
    ViewPageSource(full);
    ASSERT_TRUE(qv_test::wx_pump_until([&] { return script.finished() && EditorRuns().size() == 1; }))
        << "box: " << box;
  }
  ::unlink(fullPath.c_str());
  EXPECT_NE(box.find(fullPath), std::string::npos) << box;
  EXPECT_NE(box.find(std::error_code(ENOSPC, std::generic_category()).message()), std::string::npos) << box;
  EXPECT_EQ(EditorRuns()[0], std::vector<std::string>{fullPath});
  EXPECT_EQ(GetPageSourceBusyFlag(), 0);

  // A folder where the file would go: nothing shown, no editor.
  const wxString dir = server.url("/dir/page.html");
  const std::string dirPath = (GetAppTempFolder() + PageSourceFileName(dir)).utf8_string();
  ASSERT_EQ(::mkdir(dirPath.c_str(), 0700), 0) << dirPath;
  {
    // A box, were one shown, is closed and counted.
    qv_test::modal_script boxes({{"Quenvar", [](GtkWindow*) { return qv_test::xdo("key Return"); }}});
    ViewPageSource(dir);
    ASSERT_TRUE(qv_test::wx_pump_until(
        [&] { return server.requests().size() == 2 && GetPageSourceBusyFlag() == 0; }));
    qv_test::wx_pump_pending();
    EXPECT_EQ(boxes.done, 0u) << "no box";
  }
  ::rmdir(dirPath.c_str());
  EXPECT_EQ(EditorRuns().size(), 1u) << "no editor for a file that was not made";
}

}  // namespace
