#pragma once

// The body of the program's main.
//
//   int main(int argc, char** argv) { return QuenvarMain(argc, argv); }
//
// In order: GDK_BACKEND=x11; the command line is parsed; the single-instance
// check (GetInstanceChecker, utl::HandOverToRunningInstance) runs before GTK
// opens the display: when a running instance takes the parameter over, this
// process makes no window and returns 0. Otherwise the message queues that
// killed or crashed programs of this user left in /dev/shm are removed
// (qvengine::remove_stale_channel_queues), so are the temporaries their
// saves left in the per-user folder (RemoveStaleSaveTemporaries,
// per_user_file.h), and wx starts with the
// application object (CQuenvarApp) and no arguments (the parameter is data
// for the main frame, never options for wx or GTK); wx's own log messages go
// to standard error. At the end the program's teardown list runs, when the
// application object's destructor has not run it (a hand-over, or no
// application object).
//
// Returns 0 after a hand-over or a normal end, 1 when the start failed (no
// display, no main frame) or an exception reached it.

int QuenvarMain(int argc, char** argv);

// GTK's GL set-up, which loads the system's GL drivers when the display
// opens, is switched off for the program's own process: its windows draw
// with cairo alone, and the engines draw in their hosts. A GDK_GL the user
// set is left as it is.
//
// SwitchGtkGlOffForStart sets GDK_GL=disable before wx starts GTK (and
// before the splash's thread starts), when the environment has no GDK_GL; it
// says whether it set it. RestoreGtkGlAfterStart takes it back out once GTK
// has read it and the splash has painted (the main frame's creation, right
// before the engine hosts start), so the processes the program starts (the
// plugin hosts with their engines) get the user's environment; it does
// nothing when the switch did not set it. Main thread, while no other
// thread reads the environment.
bool SwitchGtkGlOffForStart();
void RestoreGtkGlAfterStart();
