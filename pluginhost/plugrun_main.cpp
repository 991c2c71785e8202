// plugrun: the plugin host program. Started by the engine library with one
// argument, the channel name.
//
// Exit codes: 0 after a normal end, and after its message (wrong argument
// count, channel that cannot be opened); 1 when its own machinery fails or
// the self-termination timer ends it.
//
// Signals: SIGTERM and SIGINT set quit (the host drains and ends as on a
// quit message). The parent's death is delivered as a real-time signal
// (kParentDeathSignal, asked for with PR_SET_PDEATHSIG; SIGUSR1 and SIGUSR2
// are left to the engines, whose script runtimes take them); it sets quit and starts the self-termination
// timer, like the watchdog, so the drain, DeinitializePlugin and event host_exiting still happen when they
// can.

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <gtk/gtk.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "pluginhost/plugin_host.h"
#include "pluginhost/x_errors.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

const char* const manual_start_text =
    "You should not be running this program manually. The application is started by Quenvar.exe.";

std::atomic<bool> quit_flag{false};
pluginhost::self_terminator* terminator_for_signals = nullptr;

void on_quit_signal(int) {
  quit_flag = true;
}

void on_parent_death(int) {
  if (terminator_for_signals) terminator_for_signals->start();
}

// The message box: a dialog with a display, standard error without.
void show_message(bool hasDisplay, bool warning) {
  if (!hasDisplay) {
    std::fprintf(stderr, "Error: %s\n", manual_start_text);
    return;
  }
  GtkWidget* dialog =
      gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, warning ? GTK_MESSAGE_WARNING : GTK_MESSAGE_INFO,
                             GTK_BUTTONS_OK, "%s", manual_start_text);
  gtk_window_set_title(GTK_WINDOW(dialog), "Error");
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

int plugrun_main(int argc, char** argv) {
  setenv("GDK_BACKEND", "x11", 1);
  const char* display = std::getenv("DISPLAY");
  const bool hasDisplay = display && *display && gtk_init_check(nullptr, nullptr);
  // The embedding program destroys its sockets, and the host's windows in
  // them, when it likes: the errors that brings are no reason to end.
  if (hasDisplay) pluginhost::ignore_x_errors(gdk_display_get_default());

  if (argc != 2) {
    show_message(hasDisplay, false);
    return 0;
  }

  const pid_t parent = getppid();
  pluginhost::self_terminator terminator(quit_flag, std::chrono::milliseconds(5000), [] { _exit(1); });
  terminator_for_signals = &terminator;
  struct sigaction quit_action {};
  quit_action.sa_handler = on_quit_signal;
  sigaction(SIGTERM, &quit_action, nullptr);
  sigaction(SIGINT, &quit_action, nullptr);
  struct sigaction death_action {};
  death_action.sa_handler = on_parent_death;
  const int kParentDeathSignal = SIGRTMIN + 2;
  sigaction(kParentDeathSignal, &death_action, nullptr);
  prctl(PR_SET_PDEATHSIG, kParentDeathSignal);
  // The parent may have gone before the request took effect.
  if (getppid() != parent) terminator.start();

  try {
    std::unique_ptr<pluginhost::plugin_host> host;
    try {
      host = std::make_unique<pluginhost::plugin_host>(argv[1], quit_flag, terminator, parent, hasDisplay);
    } catch (const pluginhost::invalid_channel_exception&) {
      show_message(hasDisplay, true);
      return 0;
    }
    host->run();
    terminator.cancel(std::chrono::milliseconds(2000));
    host.reset();
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "plugrun: %s\n", e.what());
  } catch (...) {
  }
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const int code = plugrun_main(argc, argv);
  // Threads of the plugin may still run; nothing of the process is needed
  // any more.
  std::fflush(nullptr);
#if defined(__SANITIZE_ADDRESS__)
  // _exit skips the leak check that an instrumented build runs at exit. It
  // runs here, after the host is gone, when QV_PLUGRUN_LEAK_CHECK=1 asks for
  // it (scripts/sanitize.sh, for the test engine): an engine whose threads
  // the checker cannot stop (WebKit's) makes the check itself fail.
  const char* leakCheck = std::getenv("QV_PLUGRUN_LEAK_CHECK");
  if (code == 0 && leakCheck != nullptr && leakCheck[0] == '1') __lsan_do_leak_check();
#endif
  _exit(code);
}
