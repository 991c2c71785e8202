#include "app/shell/quenvar_main.h"

#include <stdlib.h>

#include <X11/Xlib.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdlib>
#include <exception>

#include "app/shell/app_singletons.h"
#include "app/shell/custom_command_line_info.h"
#include "app/shell/per_user_file.h"
#include "app/shell/program_log.h"
#include "app/shell/quenvar_app.h"
#include "app/shell/qv_splash.h"
#include "app/utl/instance_checker.h"
#include "app/utl/shell_folders.h"
#include "app/utl/teardown_list.h"
#include "engine/plugin_description_prefetch.h"
#include "engine/plugin_process_registry.h"

namespace {

const char kGdkGl[] = "GDK_GL";
// Whether SwitchGtkGlOffForStart set GDK_GL.
bool g_glSwitchedOff = false;

}  // namespace

bool SwitchGtkGlOffForStart() {
  if (std::getenv(kGdkGl) != nullptr) return false;
  g_glSwitchedOff = ::setenv(kGdkGl, "disable", 0) == 0;
  return g_glSwitchedOff;
}

void RestoreGtkGlAfterStart() {
  if (!g_glSwitchedOff) return;
  g_glSwitchedOff = false;
  ::unsetenv(kGdkGl);
}

int QuenvarMain(int argc, char** argv) {
  // The splash talks to the X server from a thread of its own while the
  // toolkit starts on this one.
  XInitThreads();
  ::setenv("GDK_BACKEND", "x11", 1);
  int code = 0;
  try {
    CCustomCommandLineInfo commandLine;
    commandLine.ParseCommandLine(argc, argv);
    if (!utl::HandOverToRunningInstance(GetInstanceChecker(), commandLine.GetParameter())) {
      // wx's own messages go to standard error, never into message boxes
      // (there is no display to show them on when the start fails), and
      // without the toolkit's debug chatter; once wx runs, the
      // application's traits make the same target (program_log.h).
      delete wxLog::SetActiveTarget(new ProgramLogTarget);
      // Every change to the environment is made before the splash's thread
      // starts reading it.
      SwitchGtkGlOffForStart();
      // Queues that programs killed or crashed left behind, and the
      // temporaries of saves they were making.
      qvengine::remove_stale_channel_queues();
      RemoveStaleSaveTemporaries(GetAppDataFolder());
      // Mapped and painted while the toolkit starts; the main frame's
      // creation takes it over.
      CQVSplash::StartEarly();
      // The engines' libraries are described by a helper process while the
      // toolkit, the splash and the settings start here.
      qvengine::prefetch_plugin_descriptions();
      wxApp::SetInstance(new CQuenvarApp(commandLine));
      char* programOnly[] = {argc > 0 ? argv[0] : nullptr, nullptr};
      int count = argc > 0 ? 1 : 0;
      code = wxEntry(count, programOnly) == 0 ? 0 : 1;
    }
  } catch (const std::exception&) {
    code = 1;
  }
  // Still up when the toolkit could not start.
  CQVSplash::EndEarly();
  utl::TeardownList::Process().Run();
  return code;
}
