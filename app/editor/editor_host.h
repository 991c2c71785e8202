#pragma once

// What the source editor needs of the program above it, reached without
// knowing it: the shell implements the host and installs it when the main
// frame is made.
//
//   class ShellEditorHost : public CQVEditorHost { ... };   // app/shell
//   SetEditorHost(&host);
//   const bool numbers = GetEditorHost() != nullptr && GetEditorHost()->GetEditorLineNumbers();
//
// One host per process; the installer keeps it alive while installed.
// Without a host the editor works alone: no line numbers, the database's
// default charset names, no profile (nothing remembered) and no main
// window to show files in.
//
// Threads: the user-interface thread.

#include <wx/string.h>

#include <cstdint>

class wxWindow;

class CQVEditorHost {
 public:
  virtual ~CQVEditorHost() = default;

  // The general setting "EditorLineNumbers".
  virtual bool GetEditorLineNumbers() = 0;
  // The country whose locale names the charsets (GetEditorLanguage).
  virtual std::int32_t GetEditorLanguage() = 0;
  // The user's profile: a text (false when absent) and its writing.
  virtual bool ReadProfileString(const wxString& section, const wxString& entry, wxString& value) = 0;
  virtual void WriteProfileString(const wxString& section, const wxString& entry, const wxString& value) = 0;
  // The main window, which reloads its workspace on WM_QV_DIRECTORYCHANGED;
  // null while there is none.
  virtual wxWindow* GetMainWindow() = 0;
};

CQVEditorHost* GetEditorHost();
void SetEditorHost(CQVEditorHost* host);
