// A small program on utl::InstanceChecker that starts as the real program
// does: the second-start check first (before GTK opens the display), then a
// window, which it publishes.
//
//   qv_test_instance_app [address]     the check, then (normal start) a window
//   qv_test_instance_app --at-once     returns at once (a benchmark's baseline)
//
// Standard output, one line each:
//   handed-over                 the check handed over to a running instance; exit 0
//   published <window id>       the window is shown and published
//   open <hex>                  message 0x650 arrived: the hand-over field's units
//                               up to the first zero, each as 4 hex digits
//   cleared                     the ready flag was cleared (command "clear")
// Standard input, one command a line: "clear" clears the ready flag (as the
// main frame's destruction does while the process goes on), "modal" opens a
// modal dialog titled "Quenvar test dialog" over the window, "quit" ends the
// program; the end of input ends it too.
#include <unistd.h>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/frame.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include "app/utl/instance_checker.h"
#include "app/utl/main_frame_messages.h"
#include "app/utl/private_message.h"

namespace {

// The process's one checker, as the program's singleton: made before the
// check, kept for publishing.
std::unique_ptr<utl::InstanceChecker> g_checker;

void Say(const std::string& line) {
  const std::string text = line + "\n";
  if (::write(1, text.data(), text.size()) < 0) std::exit(3);
}

class InstanceFrame : public wxFrame {
 public:
  explicit InstanceFrame(utl::InstanceChecker& checker)
      : wxFrame(nullptr, wxID_ANY, "Quenvar test instance", wxPoint(100, 100), wxSize(400, 300)),
        checker_(checker) {
    SetBackgroundColour(wxColour(30, 160, 90));
    Bind(utl::EVT_PRIVATE_MESSAGE, &InstanceFrame::OnOpenCommandLine, this, utl::WM_QV_OPENCOMMANDLINE);
  }

 private:
  void OnOpenCommandLine(utl::PrivateMessageEvent& message) {
    utl::CommandLineBuffer field{};
    checker_.ReadCommandLine(field);
    std::string hex;
    char unit[8];
    for (char16_t c : field) {
      if (c == 0) break;
      std::snprintf(unit, sizeof unit, "%04x", static_cast<unsigned>(c));
      hex += unit;
    }
    Say("open " + hex);
    message.SetResult(0);
  }

  utl::InstanceChecker& checker_;
};

}  // namespace

// The program's application object; not file-local, as wxGetApp, which
// wxIMPLEMENT_APP_NO_MAIN defines for it, is not.
class InstanceApp : public wxApp {
 public:
  bool OnInit() override {
    auto* frame = new InstanceFrame(*g_checker);
    frame_ = frame;
    frame->Show();
    // The window has its X window once it is realised and mapped (within
    // a bound, should no window manager map it).
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((utl::NativeWindowId(frame) == 0 || !frame->IsShownOnScreen()) &&
           std::chrono::steady_clock::now() < until) {
      Yield();
    }
    g_checker->PublishMainWindow(frame);
    Say("published " + std::to_string(utl::NativeWindowId(frame)));
    reader_ = std::thread([this] {
      std::string line;
      while (std::getline(std::cin, line)) {
        if (line == "quit") break;
        if (line == "clear") {
          CallAfter([] {
            g_checker->ClearReadyFlag();
            Say("cleared");
          });
        } else if (line == "modal") {
          CallAfter([this] { ShowDialog(); });
        }
      }
      CallAfter([this] { Quit(); });
    });
    reader_.detach();
    return true;
  }
  int OnExit() override {
    g_checker.reset();
    return 0;
  }

 private:
  // Ends an open dialog first; the main loop ends once the dialog's loop
  // has returned.
  void Quit() {
    quitting_ = true;
    if (dialog_ != nullptr) {
      dialog_->EndModal(wxID_CANCEL);
      return;
    }
    ExitMainLoop();
  }

  void ShowDialog() {
    wxDialog dialog(frame_, wxID_ANY, "Quenvar test dialog", wxDefaultPosition, wxSize(200, 120));
    dialog_ = &dialog;
    dialog.ShowModal();
    dialog_ = nullptr;
    if (quitting_) ExitMainLoop();
  }

  wxFrame* frame_ = nullptr;
  wxDialog* dialog_ = nullptr;
  bool quitting_ = false;
  std::thread reader_;
};

wxIMPLEMENT_APP_NO_MAIN(InstanceApp);

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--at-once") == 0) return 0;
  const wxString address = argc > 1 ? wxString::FromUTF8(argv[1]) : wxString();
  g_checker.reset(new utl::InstanceChecker);
  if (utl::HandOverToRunningInstance(*g_checker, address)) {
    Say("handed-over");
    return 0;
  }
  char* only_program[] = {argv[0], nullptr};
  int one = 1;
  return wxEntry(one, only_program);
}
