#pragma once

// The holder of the one source editor window of the process (GetEditorFrameHolder,
// app/shell/app_singletons.h). The editor frame stores itself here when it
// is made and clears the pointer in its destructor.
//
// Threads: the user-interface thread.

class CQVEditorFrame;

struct EditorFrameHolder {
  // Null while no editor window exists. Not owned: the window is destroyed
  // by the window system (closing it), never through the holder.
  CQVEditorFrame* frame = nullptr;
};
