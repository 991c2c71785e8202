#pragma once

// The body of the program's main.
//
//   int main(int argc, char** argv) { return QuenvarMain(argc, argv); }
//
// In order: GDK_BACKEND=x11; the command line is parsed; the single-instance
// check (GetInstanceChecker, utl::HandOverToRunningInstance) runs before GTK
// opens the display: when a running instance takes the parameter over, this
// process makes no window and returns 0. Otherwise wx starts with the
// application object (CQuenvarApp) and no arguments (the parameter is data
// for the main frame, never options for wx or GTK); wx's own log messages go
// to standard error. At the end the program's teardown list runs, when the
// application object's destructor has not run it (a hand-over, or no
// application object).
//
// Returns 0 after a hand-over or a normal end, 1 when the start failed (no
// display, no main frame) or an exception reached it.

int QuenvarMain(int argc, char** argv);
