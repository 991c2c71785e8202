// The About box as a person meets it, on the private display with its
// window manager, the maker's site pointing at a server on 127.0.0.1: the
// name, version, notice and credits; the newest version the update text
// announces, with "Get latest version..." only for a newer build, whose
// real click hands exactly the announced address to the browser launcher;
// an empty version text and no button when the server is unreachable,
// silent or hostile, within the update limits. Screenshots of each case
// are written to the build's tests/screenshots folder. And the New Version
// question of the update check when its owner goes while it is open.

#include <wx/button.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <wx/timer.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/controls/resource_images.h"
#include "app/controls/static_edit.h"
#include "app/controls/static_link.h"
#include "app/shell/about_dlg.h"
#include "app/shell/app_singletons.h"
#include "app/shell/qv_profile.h"
#include "app/shell/qv_update_dialog.h"
#include "app/shell/update_checker.h"
#include "qv_version.h"
#include "tests/engine/statistics/test_http_server.h"
#include "tests/support/temp_dir.h"
#include "tests/support/window_capture.h"
#include "tests/support/wx_display_test.h"
#include "tests/support/xdo.h"

namespace {

using qv_test::DisplayTest;
using qv_test::test_http_server;
using namespace std::chrono_literals;

std::string Ok(const std::string& body) {
  return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

UpdateFetchLimits ShortLimits() {
  UpdateFetchLimits limits;
  limits.connect = 1000ms;
  limits.transfer = 1500ms;
  return limits;
}

class AboutBoxTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    if (HasFatalFailure()) return;
    SetResourceFolder(QV_OUTPUT_DIR "/data");
    wxInitAllImageHandlers();
    owner_ = NewFrame(wxSize(300, 200));
    Up(owner_);
  }
  void TearDown() override {
    for (CAboutDlg* box : boxes_) box->Destroy();
    Settle();
    DisplayTest::TearDown();
    SetResourceFolder(wxString());
  }

  // The box for a site, shown and drawn; records what reaches the launcher.
  CAboutDlg* Open(const wxString& site, const UpdateFetchLimits& limits = ShortLimits()) {
    auto* box = new CAboutDlg(owner_, site, limits, [this](const wxString& address) {
      opened_.push_back(address);
      return true;
    });
    boxes_.push_back(box);
    Up(box);
    return box;
  }

  // Mapped, active and drawn. Its size is of no interest: a dialog shown
  // before may have taught wx other decoration sizes, so it is not waited
  // for.
  void Up(wxTopLevelWindow* box) {
    box->Show();
    ASSERT_TRUE(Pump([&] { return box->IsShownOnScreen() && qv_test::is_viewable(Xid(box)); }));
    ASSERT_TRUE(qv_test::xdo("windowactivate --sync " + std::to_string(Xid(box))));
    ASSERT_TRUE(Pump([&] { return box->IsActive(); }));
    box->Update();
    Settle();
  }

  static wxString Site(const test_http_server& server) {
    return wxString::Format("http://127.0.0.1:%u", static_cast<unsigned>(server.port()));
  }

  qv_test::TestFrame* owner_ = nullptr;
  std::vector<CAboutDlg*> boxes_;
  std::vector<wxString> opened_;
};

TEST_F(AboutBoxTest, ShowsNameNoticeSiteAndCredits) {
  test_http_server server(test_http_server::answer(Ok("7;1.3.1;http://127.0.0.1:1/dl;")));
  CAboutDlg* box = Open(Site(server));
  EXPECT_EQ(box->GetTitle(), "About Quenvar");
  auto* name = dynamic_cast<wxStaticText*>(box->FindWindow(IDC_ABOUT_NAME));
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->GetLabel(), "Quenvar " QV_VERSION);
  auto* notice = dynamic_cast<wxStaticText*>(box->FindWindow(IDC_ABOUT_NOTICE));
  ASSERT_NE(notice, nullptr);
  EXPECT_NE(notice->GetLabel().Find("2009-2012 Tallowmere"), wxNOT_FOUND) << notice->GetLabel();
  EXPECT_EQ(box->GetSiteLink()->GetLabel(), Site(server));

  // One "* component, holder" line per library the program runs on.
  const wxString credits = box->GetCreditsEdit()->GetValue();
  const wxArrayString lines = wxSplit(credits, '\n', 0);
  for (const char* component : {"wxWidgets", "GTK", "WebKitGTK", "ICU", "Boost", "libcurl", "Gumbo"}) {
    bool listed = false;
    for (const wxString& line : lines) listed = listed || (line.StartsWith("* ") && line.Contains(component));
    EXPECT_TRUE(listed) << component << " in\n" << credits;
  }
  for (const wxString& line : lines) EXPECT_TRUE(line.StartsWith("* ") && line.Contains(", ")) << line;

  // The site link is drawn in the link colour (COLORREF 0x00C00000).
  const qv_test::screen_image shot = Shot(box);
  qv_test::KeepShot(shot, "about_box");
  const wxRect link = box->GetSiteLink()->GetScreenRect();
  EXPECT_GT(shot.count(link.x, link.y, link.width, link.height, 0x0000C0, 40), 10);
  // The logo draws something that is not the dialog's face.
  const wxRect logo = box->FindWindow(IDC_ABOUT_LOGO)->GetScreenRect();
  ASSERT_GT(logo.width, 0);
  const std::uint32_t face = Rgb(box->GetBackgroundColour());
  EXPECT_LT(shot.count(logo.x, logo.y, logo.width, logo.height, face, 2), logo.width * logo.height);
}

TEST_F(AboutBoxTest, ANewerBuildShowsItsVersionAndTheButtonOpensOnlyItsAddress) {
  test_http_server server(test_http_server::answer(Ok("8;1.3.2;http://127.0.0.1:9/download?x=1;")));
  CAboutDlg* box = Open(Site(server));
  EXPECT_EQ(box->GetLatestVersion()->GetLabel(), "1.3.2");
  wxButton* button = box->GetDownloadButton();
  ASSERT_TRUE(button->IsShownOnScreen());
  EXPECT_EQ(button->GetLabel(), "Get latest version...");
  qv_test::KeepShot(Shot(box), "about_box_newer");

  ASSERT_TRUE(Click(button, wxPoint(button->GetSize().x / 2, button->GetSize().y / 2)));
  ASSERT_TRUE(Pump([&] { return !opened_.empty(); }));
  EXPECT_EQ(opened_, std::vector<wxString>{"http://127.0.0.1:9/download?x=1"});
  EXPECT_EQ(server.request_count(), 1u) << "nothing but the update text is fetched";
  EXPECT_NE(server.requests().at(0).find("GET /web/update.txt "), std::string::npos);
}

TEST_F(AboutBoxTest, NoButtonUnlessTheAnswerIsTakenAndNewer) {
  struct Case {
    const char* name;
    test_http_server::behaviour serve;
    const char* version;
  };
  const Case cases[] = {
      {"running build", test_http_server::answer(Ok("7;1.3.1;http://127.0.0.1:1/dl;")), "1.3.1"},
      {"file address", test_http_server::answer(Ok("8;1.3.2;file:///usr/bin/xterm;")), ""},
      {"script address", test_http_server::answer(Ok("8;1.3.2;javascript:alert(1);")), ""},
      {"error page with a valid text",
       test_http_server::answer(
           "HTTP/1.1 404 Not Found\r\nContent-Length: 30\r\n\r\n8;1.3.2;http://127.0.0.1:1/dl;"),
       ""},
      {"zero byte", test_http_server::answer(Ok(std::string("8;1.3.2;http://127.0.0.1:1/dl;\0", 31))), ""},
      {"never answers", test_http_server::never_answer(), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test_http_server server(c.serve);
    const auto start = std::chrono::steady_clock::now();
    CAboutDlg* box = Open(Site(server));
    // Connect and transfer limits bound the wait, with room for a slow run.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);
    EXPECT_EQ(box->GetLatestVersion()->GetLabel(), c.version);
    EXPECT_FALSE(box->GetDownloadButton()->IsShown());
    if (std::string(c.name) == "file address") qv_test::KeepShot(Shot(box), "about_box_refused");
    box->Close();
  }
  EXPECT_TRUE(opened_.empty());
}

TEST_F(AboutBoxTest, WithoutASiteNothingIsAskedAndTheLinkIsEmpty) {
  test_http_server server(test_http_server::answer(Ok("8;1.3.2;http://127.0.0.1:1/dl;")));
  CAboutDlg* box = Open(wxString());
  EXPECT_EQ(box->GetSiteLink()->GetLabel(), "");
  EXPECT_EQ(box->GetLatestVersion()->GetLabel(), "");
  EXPECT_FALSE(box->GetDownloadButton()->IsShown());
  EXPECT_EQ(server.request_count(), 0u);

  // An unreachable server: a port with nothing listening.
  unsigned port = 0;
  {
    test_http_server gone(test_http_server::never_answer());
    port = gone.port();
  }
  CAboutDlg* offline = Open(wxString::Format("http://127.0.0.1:%u", port));
  EXPECT_EQ(offline->GetLatestVersion()->GetLabel(), "");
  EXPECT_FALSE(offline->GetDownloadButton()->IsShown());
}

}  // namespace

namespace {

// The New Version question when its owner goes while it is open: the
// question ends as closed, nothing is stored, and nothing touches the freed
// window or checker.
class UpdateQuestionTest : public AboutBoxTest {};

TEST_F(UpdateQuestionTest, TheOwnerGoingWhileTheQuestionIsOpenEndsItAndStoresNothing) {
  qv_test::temp_dir config;
  ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
  ASSERT_EQ(GetAppProfile().GetProfileInt("Settings", "CheckedVerID", 0), 0);

  qv_test::TestFrame* owner = owner_;
  frames_.erase(std::find(frames_.begin(), frames_.end(), owner));  // this test deletes it
  auto checker = std::make_unique<CQVUpdateChecker>(owner, ShortLimits());

  wxString shown;
  bool gone = false;
  wxTimer watch;
  watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    if (gone) return;
    for (wxWindow* window : wxTopLevelWindows) {
      auto* question = dynamic_cast<CQVUpdateDialog*>(window);
      if (question == nullptr || !question->IsShownOnScreen()) continue;
      shown = question->GetMessageEdit()->GetValue();
      // As the main frame's destruction does: the checker first, then the
      // window with its children.
      gone = true;
      checker.reset();
      delete owner;
      return;
    }
  });
  watch.Start(30);
  UpdateAnnouncement announcement;
  announcement.build = 8;
  announcement.versionText = "1.3.2";
  announcement.downloadUrl = "http://127.0.0.1:1/dl";
  announcement.newer = true;
  CQVUpdateChecker* asking = checker.get();
  asking->OfferUpdate(announcement);  // returns once the question ended
  watch.Stop();

  ASSERT_TRUE(gone);
  EXPECT_EQ(shown, "The new version 1.3.2 is available. Get the latest version?");
  EXPECT_EQ(GetAppProfile().GetProfileInt("Settings", "CheckedVerID", 0), 0) << "not answered: asked again";
  ASSERT_TRUE(Pump([] {
    for (wxWindow* window : wxTopLevelWindows)
      if (dynamic_cast<CQVUpdateDialog*>(window) != nullptr) return false;
    return true;
  })) << "the question is destroyed";
}

}  // namespace
