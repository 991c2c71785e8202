// The program's own application object, made here without its main
// window, running its main loop: an exception that escapes an event
// handler (of a timer, a queued call, a button's click) neither ends the
// program nor its loop, it is reported, one line on standard error and the
// error box with the exception's text (answered here); and a termination
// signal that comes while modal loops run cancels their dialogs and then
// closes the main window. The application object is the process's, so this
// program holds these tests alone, with one object for both.

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <signal.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/shell/custom_command_line_info.h"
#include "app/shell/quenvar_app.h"
#include "tests/support/eventually.h"
#include "tests/support/modal_script.h"
#include "tests/support/scoped_env.h"
#include "tests/support/screen_pixels.h"
#include "tests/support/temp_dir.h"
#include "tests/support/window_capture.h"

namespace {

// Standard error into a file while the object lives.
class captured_stderr {
 public:
  explicit captured_stderr(const std::string& path) : path_(path) {
    std::fflush(stderr);
    saved_ = ::dup(2);
    std::FILE* file = std::fopen(path.c_str(), "w");
    ::dup2(::fileno(file), 2);
    std::fclose(file);
  }
  ~captured_stderr() { restore(); }
  void restore() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    ::dup2(saved_, 2);
    ::close(saved_);
    saved_ = -1;
  }
  std::string text() const {
    std::ifstream in(path_);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }

 private:
  std::string path_;
  int saved_ = -1;
};

// The message box of the program's caption that shows text.
std::function<bool(GtkWindow*)> error_box_with(const std::string& text) {
  return [text](GtkWindow* window) {
    const char* title = gtk_window_get_title(window);
    if (title == nullptr || std::string(title) != "Quenvar" || !GTK_IS_MESSAGE_DIALOG(window)) return false;
    gchar* shown = nullptr;
    g_object_get(window, "text", &shown, nullptr);
    const bool same = shown != nullptr && text == shown;
    g_free(shown);
    return same;
  };
}

bool press_ok(GtkWindow* box) {
  return qv_test::click_response(box, GTK_RESPONSE_OK);
}

// The application object of the process, started once; wx ends with the
// process's tests.
CQuenvarApp* StartedApp() {
  static CQuenvarApp* app = [] {
    CCustomCommandLineInfo commandLine;
    auto* made = new CQuenvarApp(commandLine);
    wxApp::SetInstance(made);
    static int argc = 1;
    static char name[] = "handler_exception_test";
    static char* argv[] = {name, nullptr};
    if (!wxEntryStart(argc, argv)) return static_cast<CQuenvarApp*>(nullptr);
    struct Ending : ::testing::Environment {
      void TearDown() override { wxEntryCleanup(); }
    };
    ::testing::AddGlobalTestEnvironment(new Ending);
    return made;
  }();
  return app;
}

class QuenvarAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr);
    ASSERT_TRUE(qv_test::eventually([] { return qv_test::window_manager_running(); }));
    app = StartedApp();
    ASSERT_NE(app, nullptr);
  }

  qv_test::temp_dir dir;
  qv_test::scoped_env runtime{"XDG_RUNTIME_DIR", dir.path().c_str()};
  qv_test::scoped_env config{"XDG_CONFIG_HOME", dir.path().c_str()};
  CQuenvarApp* app = nullptr;
};

TEST_F(QuenvarAppTest, AnExceptionFromAHandlerIsReportedAndTheLoopGoesOn) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "handlers", wxDefaultPosition, wxSize(300, 200));
  auto* button = new wxButton(frame, wxID_ANY, "Throw", wxPoint(20, 20), wxSize(160, 60));
  frame->Show();
  app->SetTopWindow(frame);

  // The three handlers, one after another: each starts the next once its
  // box has been answered, which is when the loop is known to go on.
  std::vector<std::string> reached;
  wxTimer throwing(frame);
  frame->Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    reached.push_back("timer");
    throw std::runtime_error("a timer's handler failed");
  });
  const auto queued = [&] {
    reached.push_back("queued");
    throw std::logic_error("a queued call failed");
  };
  button->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) {
    reached.push_back("click");
    throw 42;
  });
  const auto click_button = [&](GtkWindow*) {
    int x = 0, y = 0;
    button->GetScreenPosition(&x, &y);
    const wxSize size = button->GetSize();
    return qv_test::xdo(qv_test::pointer_to(x + size.x / 2, y + size.y / 2) + " click 1");
  };
  bool carriedOn = false;

  qv_test::modal_script script({
      {"timer's box", error_box_with("a timer's handler failed"),
       [&](GtkWindow* box) {
         if (!press_ok(box)) return false;
         app->CallAfter(queued);
         return true;
       }},
      {"queued call's box", error_box_with("a queued call failed"),
       [&](GtkWindow* box) {
         if (!press_ok(box)) return false;
         // Once this box is gone, the frame is active again.
         return true;
       }},
      {"handlers", [&](GtkWindow*) { return click_button(nullptr); }},
      {"click's box", error_box_with("Unknown exception."),
       [&](GtkWindow* box) {
         if (!press_ok(box)) return false;
         app->CallAfter([&] {
           carriedOn = true;
           app->ExitMainLoop();
         });
         return true;
       }},
  });

  captured_stderr errors(dir.file("stderr.txt"));
  throwing.StartOnce(10);
  bool ended = false;
  try {
    app->OnRun();
  } catch (...) {
    ended = true;
  }
  errors.restore();

  EXPECT_FALSE(ended) << "an exception ended the main loop";
  EXPECT_TRUE(script.finished()) << "steps done: " << script.done;
  EXPECT_TRUE(carriedOn);
  EXPECT_EQ(reached, (std::vector<std::string>{"timer", "queued", "click"}));
  // The program's lines among whatever the toolkit wrote.
  std::vector<std::string> lines;
  std::istringstream text(errors.text());
  for (std::string line; std::getline(text, line);)
    if (line.rfind("Quenvar", 0) == 0) lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Quenvar: an event handler failed: a timer's handler failed",
                       "Quenvar: an event handler failed: a queued call failed",
                       "Quenvar: an event handler failed: Unknown exception.",
                   }));

  frame->Destroy();
}

TEST_F(QuenvarAppTest, ASignalInModalLoopsCancelsTheirDialogsThenClosesTheMainWindow) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "main", wxDefaultPosition, wxSize(300, 200));
  frame->Show();
  app->SetTopWindow(frame);
  bool closed = false;
  frame->Bind(wxEVT_CLOSE_WINDOW, [&](wxCloseEvent& event) {
    closed = true;
    app->CallAfter([&] { app->ExitMainLoop(); });
    event.Skip();
  });
  // A handler that asks twice: wx's own dialog, then the toolkit's box.
  int dialogAnswer = 0, boxAnswer = 0;
  bool asked = false;
  wxTimer asking(frame);
  frame->Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    wxDialog dialog(frame, wxID_ANY, "a question", wxDefaultPosition, wxSize(200, 100));
    dialogAnswer = dialog.ShowModal();
    boxAnswer = wxMessageBox("and another", "Quenvar", wxYES_NO, frame);
    asked = true;
  });
  // The signal once the dialog shows; the box that comes next is cancelled
  // by the same signal.
  qv_test::modal_script script({{"a question", [](GtkWindow*) { return ::raise(SIGTERM) == 0; }}});

  // A failing run still ends: modal loops that nothing ends would hold
  // the test for good.
  struct Watchdog : wxTimer {
    void Notify() override {
      ADD_FAILURE() << "the signal did not end the modal loops and close the main window";
      std::fflush(nullptr);
      std::_Exit(1);
    }
  } watchdog;
  watchdog.StartOnce(60000);

  asking.StartOnce(10);
  app->OnRun();
  watchdog.Stop();

  EXPECT_TRUE(script.finished());
  EXPECT_TRUE(asked);
  EXPECT_EQ(dialogAnswer, wxID_CANCEL);
  EXPECT_NE(boxAnswer, wxYES);
  EXPECT_TRUE(closed) << "the main window was closed";
}

}  // namespace
