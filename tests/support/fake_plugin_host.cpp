// A stand-in for the plugin host program that speaks the message catalogue
// and can be told to misbehave. Started as the real host is:
//
//   qv_test_fake_plugin_host <channel name>
//
// It opens the channel as its user side, sends event 1, answers pings (4001)
// and the version summary request (4) at once, and on the shut-down request
// (7) sends event 2 and exits 0. Test commands (4002):
//   "stop_reading"   stops reading the channel until it gets SIGUSR1
//   "hang"           stops reading for good (until it is killed)
//   "exit" i32 code  ends the process at once with that exit code
// It ends when its parent ends (PR_SET_PDEATHSIG), so a failed test leaves
// nothing behind.
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdio>
#include <exception>

#include <boost/thread/thread_time.hpp>

#include "engine/catalogue/catalogue_messages.h"
#include "tools/ipc/channel_manager.h"

namespace {

volatile sig_atomic_t resume_requested = 0;
void on_resume(int) {
  resume_requested = 1;
}

enum class mode { reading, paused, hung };

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <channel name>\n", argv[0]);
    return 2;
  }
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() == 1) return 3;

  // SIGUSR1 is only taken while the host waits in sigsuspend, so a resume
  // that comes early is not lost.
  sigset_t blocked, waiting;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGUSR1);
  sigprocmask(SIG_BLOCK, &blocked, &waiting);
  sigdelset(&waiting, SIGUSR1);
  struct sigaction action = {};
  action.sa_handler = on_resume;
  sigaction(SIGUSR1, &action, nullptr);

  try {
    tools::ipc::channel_manager channel(argv[1], tools::ipc::queue_side::user);
    bool quit = false;
    mode current = mode::reading;

    channel.set_message_handler([&](tools::ipc::imessage message) {
      const std::int32_t kind = message.read<std::int32_t>();
      switch (kind) {
        case qvengine::plugin_request::ping:
          message.get_responder().respond(tools::ipc::omessage());
          break;
        case qvengine::plugin_request::get_version_summary: {
          qvengine::PluginVersionSummary summary;
          summary.browser_name = u"Fake engine";
          summary.short_browser_name = u"Fake";
          summary.statistics_name = u"fake";
          message.get_responder().respond(qvengine::make_reply(summary));
          break;
        }
        case qvengine::plugin_request::shutdown:
          quit = true;
          break;
        case qvengine::plugin_request::test_command: {
          qvengine::test_command_request command;
          qvengine::read_fields(message, command);
          if (command.command == u"stop_reading") {
            current = mode::paused;
          } else if (command.command == u"hang") {
            current = mode::hung;
          } else if (command.command == u"exit") {
            ::_exit(message.read<std::int32_t>());
          }
          break;
        }
        default:
          break;
      }
    });

    channel.send(qvengine::make_message(qvengine::host_started_event()));
    while (!quit) {
      if (current == mode::hung) {
        ::pause();
        continue;
      }
      if (current == mode::paused) {
        if (resume_requested == 0) ::sigsuspend(&waiting);
        if (resume_requested != 0) {
          resume_requested = 0;
          current = mode::reading;
        }
        continue;
      }
      channel.receive(boost::get_system_time() + boost::posix_time::milliseconds(50));
    }
    channel.send(qvengine::make_message(qvengine::host_exiting_event()));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "fake plugin host: %s\n", error.what());
    return 1;
  }
  return 0;
}
