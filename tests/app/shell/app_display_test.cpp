// The application's main window in this process, on a private X display with
// a window manager: the single-document template makes it with its caption
// and renews the document on Ctrl+N, the edit keys act in the focused text
// field, Ctrl+P, Ctrl+S and F6 do nothing, a frame that cannot be made is
// reported as the document failure; and a real second Quenvar hands its
// address to this process as the running instance.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/clipbrd.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/app_singletons.h"
#include "app/shell/main_frame.h"
#include "app/shell/quenvar_app.h"
#include "app/shell/quenvar_doc_manager.h"
#include "app/utl/instance_checker.h"
#include "app/utl/main_frame_messages.h"
#include "app/utl/module_text.h"
#include "app/utl/private_message.h"
#include "app/utl/window_activation.h"
#include "tests/support/child_process.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "tests/support/window_capture.h"
#include "tests/support/wx_app.h"

namespace {

using namespace std::chrono_literals;

const std::string kProgram = std::string(QV_OUTPUT_DIR) + "/Quenvar";

void run_xdotool(const std::vector<std::string>& args) {
  qv_test::child_process xdotool("/usr/bin/xdotool", args);
  // xdotool ends on its own; the pump keeps this process answering the X
  // server meanwhile.
  EXPECT_TRUE(qv_test::wx_pump_until([&] { return xdotool.wait_for_exit(0ms); }, 30000ms));
}

void press(const std::string& keys) {
  run_xdotool({"key", "--clearmodifiers", keys});
}

// The folders of this process's single-instance check: fixed for the whole
// program, since the checker is made once.
qv_test::temp_dir& Folders() {
  static qv_test::temp_dir* dir = [] {
    auto* made = new qv_test::temp_dir;
    ::mkdir(made->file("run").c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", made->file("run").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", made->file("config").c_str(), 1);
    return made;
  }();
  return *dir;
}

class AppDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Folders();
    ASSERT_TRUE(qv_test::start_wx_app());
    ASSERT_TRUE(qv_test::wx_has_display());
  }
  void TearDown() override {
    if (frame != nullptr) {
      frame->Close(true);
      ASSERT_TRUE(qv_test::wx_pump_until([&] { return frame == nullptr; }));
    }
    manager.reset();
    qv_test::wx_pump_pending();
  }

  // Opens the first document through the template; the main frame with two
  // text fields, shown and active.
  void Open() {
    manager.reset(new CQuenvarDocManager);
    std::vector<wxString> reports;
    ASSERT_TRUE(OpenFirstDocument(*manager, [&](const wxString& text) { reports.push_back(text); }));
    EXPECT_TRUE(reports.empty());
    frame = manager->GetMainFrame();
    ASSERT_NE(frame.get(), nullptr);
    auto* panel = new wxPanel(frame.get());
    first = new wxTextCtrl(panel, wxID_ANY);
    second = new wxTextCtrl(panel, wxID_ANY);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(first, 0, wxEXPAND | wxALL, 8);
    sizer->Add(second, 0, wxEXPAND | wxALL, 8);
    panel->SetSizer(sizer);
    frame->Layout();
    ASSERT_TRUE(qv_test::wx_pump_until([&] { return frame->IsShownOnScreen(); }));
    window = utl::NativeWindowId(frame.get());
    ASSERT_NE(window, 0u);
    run_xdotool({"windowactivate", "--sync", std::to_string(window)});
    ASSERT_TRUE(qv_test::wx_pump_until([&] { return frame->IsActive(); }));
  }

  // Puts the keyboard focus into a field and waits until it is there.
  void FocusOn(wxTextCtrl* field) {
    field->SetFocus();
    ASSERT_TRUE(qv_test::wx_pump_until([&] { return wxWindow::FindFocus() == field; }));
  }

  std::unique_ptr<CQuenvarDocManager> manager;
  wxWeakRef<CMainFrame> frame;
  wxTextCtrl* first = nullptr;
  wxTextCtrl* second = nullptr;
  unsigned long window = 0;
};

TEST_F(AppDisplayTest, TheTemplateMakesTheFrameAndCtrlNRenewsTheDocumentAndActivatesItAgain) {
  Open();
  EXPECT_EQ(frame->GetTitle(), "Untitled - Quenvar");
  EXPECT_EQ(qv_test::window_title(window), "Untitled - Quenvar");
  EXPECT_EQ(frame->GetActivationCount(), 1);
  const wxDocVector documents = manager->GetDocumentsVector();
  ASSERT_EQ(documents.size(), 1u);
  wxDocument* document = documents.front();
  EXPECT_EQ(document->GetUserReadableName(), "Untitled");

  FocusOn(first);
  press("ctrl+n");
  ASSERT_TRUE(qv_test::wx_pump_until([&] { return frame->GetActivationCount() == 2; }));
  press("ctrl+n");
  ASSERT_TRUE(qv_test::wx_pump_until([&] { return frame->GetActivationCount() == 3; }));
  // Renewed in place: the same document, frame and caption.
  const wxDocVector after = manager->GetDocumentsVector();
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after.front(), document);
  EXPECT_EQ(manager->GetMainFrame(), frame.get());
  EXPECT_EQ(qv_test::window_title(window), "Untitled - Quenvar");
  EXPECT_EQ(qv_test::client_windows_of(::getpid()).size(), 1u);
}

TEST_F(AppDisplayTest, EditKeysActInTheFocusedTextField) {
  Open();
  first->ChangeValue("hello world");
  struct edit_step {
    const char* name;
    wxTextCtrl* field;
    long from, to;  // the selection before the keys
    const char* keys;
    const char* first_after;
    const char* second_after;
  };
  const edit_step steps[] = {
      {"Ctrl+C copies the selection", first, 0, 5, "ctrl+c", "hello world", ""},
      {"Ctrl+V pastes it into the other field", second, 0, 0, "ctrl+v", "hello world", "hello"},
      {"Ctrl+X cuts", first, 5, 11, "ctrl+x", "hello", "hello"},
      {"Shift+Insert pastes", second, 5, 5, "shift+Insert", "hello", "hello world"},
      {"Ctrl+Insert copies", second, 0, 2, "ctrl+Insert", "hello", "hello world"},
      {"Shift+Delete cuts", first, 0, 5, "shift+Delete", "", "hello world"},
      {"Ctrl+V pastes the last cut", first, 0, 0, "ctrl+v", "hello", "hello world"},
  };
  for (const edit_step& step : steps) {
    SCOPED_TRACE(step.name);
    FocusOn(step.field);
    step.field->SetSelection(step.from, step.to);
    press(step.keys);
    EXPECT_TRUE(qv_test::wx_pump_until(
        [&] { return first->GetValue() == step.first_after && second->GetValue() == step.second_after; },
        10000ms))
        << "\"" << first->GetValue() << "\" \"" << second->GetValue() << "\"";
  }
}

TEST_F(AppDisplayTest, CtrlPCtrlSAndF6DoNothing) {
  Open();
  FocusOn(first);
  first->ChangeValue("abc");
  first->SetInsertionPointEnd();
  for (const char* keys : {"ctrl+p", "ctrl+s", "F6", "shift+F6"}) press(keys);
  // A key typed after them shows that they were handled before it.
  press("d");
  ASSERT_TRUE(qv_test::wx_pump_until([&] { return first->GetValue() == "abcd"; }));
  EXPECT_EQ(wxWindow::FindFocus(), first);
  EXPECT_EQ(frame->GetActivationCount(), 1);
  EXPECT_EQ(wxTopLevelWindows.GetCount(), 1u);
  EXPECT_EQ(qv_test::client_windows_of(::getpid()).size(), 1u);
}

TEST_F(AppDisplayTest, AFrameThatCannotBeMadeIsTheDocumentFailureAndLeavesNoWindow) {
  struct failing_frame : CMainFrame {
    using CMainFrame::CMainFrame;
    bool Create() override { return false; }
  };
  CQuenvarDocManager failing([](CQuenvarDocManager& manager) -> CMainFrame* {
    auto* made = new failing_frame(&manager);
    if (made->Create()) return made;
    delete made;
    return nullptr;
  });
  std::vector<wxString> reports;
  EXPECT_FALSE(OpenFirstDocument(failing, [&](const wxString& text) { reports.push_back(text); }));
  EXPECT_EQ(reports, std::vector<wxString>{"Failed to create empty document."});
  EXPECT_EQ(failing.GetMainFrame(), nullptr);
  EXPECT_TRUE(failing.GetDocumentsVector().empty());
  qv_test::wx_pump_pending();
  EXPECT_EQ(wxTopLevelWindows.GetCount(), 0u);
  EXPECT_TRUE(qv_test::client_windows_of(::getpid()).empty());
}

TEST_F(AppDisplayTest, ASecondQuenvarHandsItsAddressToThisInstance) {
  Open();
  utl::InstanceChecker& checker = GetInstanceChecker();
  frame->PublishInstance(checker);
  std::vector<wxString> opened;
  frame->Bind(
      utl::EVT_PRIVATE_MESSAGE,
      [&](utl::PrivateMessageEvent& message) {
        utl::CommandLineBuffer field{};
        checker.ReadCommandLine(field);
        opened.push_back(utl::CommandLineText(field));
        message.SetResult(0);
      },
      utl::WM_QV_OPENCOMMANDLINE);

  // A page in a folder of its own, opened by a relative path from there.
  qv_test::temp_dir site;
  std::ofstream(site.file("page.html")) << "<p>page</p>";
  // The home folder the second start sees: nothing in it may go.
  qv_test::temp_dir home;
  std::ofstream(home.file("canary")) << "still here";
  const std::string rm = "\"; rm -rf ~; \"";

  struct handover_case {
    const char* name;
    std::vector<std::string> arguments;
    wxString field;
    std::string folder;  // the second start's working directory; empty: this one's
  };
  const handover_case cases[] = {
      {"an address", {"http://a.test/page.html"}, "http://a.test/page.html", ""},
      {"a leading dash is removed", {"-x"}, "x", ""},
      {"an absolute path is kept whole", {"/home/u/a.html"}, "/home/u/a.html", ""},
      {"a relative existing file hands over its address",
       {"page.html"},
       "file://" + utl::FromUtf8(site.path().string()) + "/page.html",
       site.path().string()},
      {"only the first of two arguments counts", {"http://a.test/", "http://b.test/"}, "http://a.test/", ""},
      {"invalid UTF-8",
       {"a\xff\xfe"
        "b"},
       wxString::FromUTF8("a\xef\xbf\xbd\xef\xbf\xbd"
                          "b"),
       ""},
      {"5000 characters leave the field empty", {std::string(5000, 'x')}, "", ""},
      {"shell text is data", {rm}, utl::FromUtf8(rm), ""},
  };
  for (const handover_case& c : cases) {
    SCOPED_TRACE(c.name);
    checker.WriteCommandLine("stale");
    opened.clear();
    char previous[4096];
    ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
    if (!c.folder.empty()) {
      ASSERT_EQ(::chdir(c.folder.c_str()), 0);
    }
    std::unique_ptr<qv_test::child_process> second;
    {
      qv_test::scoped_env own_home("HOME", home.path().c_str());
      second.reset(new qv_test::child_process(kProgram, c.arguments));
    }
    ASSERT_EQ(::chdir(previous), 0);
    bool mapped = false;
    ASSERT_TRUE(qv_test::wx_pump_until([&] {
      if (!qv_test::client_windows_of(second->pid()).empty()) mapped = true;
      return second->wait_for_exit(0ms);
    }));
    EXPECT_EQ(second->exit_code(), 0);
    EXPECT_FALSE(mapped) << "the second start mapped a window";
    // 0x650 was handled before the second start ended: it waits for that.
    qv_test::wx_pump_pending();
    EXPECT_EQ(opened, std::vector<wxString>{c.field});
  }
  std::ifstream canary(home.file("canary"));
  std::string kept;
  std::getline(canary, kept);
  EXPECT_EQ(kept, "still here");
  EXPECT_EQ(frame->GetActivationCount(), 1) << "a hand-over is no new document";
}

}  // namespace
