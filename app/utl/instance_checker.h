#pragma once

// One instance of the program serves the user: a second start hands its
// address to the running instance and ends, or replaces an instance that is
// shutting down.
//
//   int main(int argc, char** argv) {          // before GTK opens the display
//     const wxString address = argc > 1 ? wxString::FromUTF8(argv[1]) : wxString();
//     if (utl::HandOverToRunningInstance(GetInstanceChecker(), address)) return 0;
//     ...                                        // normal start; once the main window shows:
//     GetInstanceChecker().PublishMainWindow(frame);
//   }
//   // The main frame's handler of WM_QV_OPENCOMMANDLINE (0x650):
//   utl::CommandLineBuffer field{};
//   checker.ReadCommandLine(field);
//   navigate(utl::CommandLineText(field));
//   // The main frame's destructor:
//   checker.ClearReadyFlag();
//
// The record ("mapping"): the file GetMappingName() ("Quenvar" +
// "FGF78HHAA77672HJ") of exactly 2056 bytes in the instance folder, laid
// out as InstanceInfo says. The instance folder is $XDG_RUNTIME_DIR/Quenvar,
// or the per-user folder when $XDG_RUNTIME_DIR is unset. Beside the record:
// the lock file "UtlInstanceCheckerMutex" (every access holds an exclusive
// flock on it, taken within kLockBound or the access fails) and the
// instance's socket (instance_socket.h: activation and 0x650 travel over it;
// the record only carries the hand-over text).
//
// Checks: before every use the folder must belong to this user with no
// group or other permission bits, and the record (opened without following
// links) must be this user's regular file of exactly 2056 bytes with no
// group or other bits. A folder that fails is never used: no hand-over, no
// publishing, every operation reports failure. A record that fails counts
// as no mapping, and PublishMainWindow replaces it with a new file renamed
// into place. So does a record whose socket refuses connections: the
// instance that wrote it is gone (crashed, or killed), whatever its ready
// flag says.
//
// Reads and writes use pread/pwrite (a file shortened by another process
// cannot kill this one, as a mapped view would); ReadCommandLine never reads
// past the field's 1024 units. The hand-over text is data: nothing here runs
// it, passes it to a shell or opens it.
//
// Threads: every member is called on the user-interface thread. From
// PublishMainWindow until the object goes, a thread of the checker serves
// the socket and reaches the user-interface thread with private messages
// (waiting at most kUserInterfaceBound for each). One object per process.

#include <wx/string.h>
#include <wx/weakref.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "app/utl/window_activation.h"

class wxEvtHandler;
class wxTopLevelWindow;

namespace utl {

class InstanceSocketServer;

constexpr std::size_t kInstanceInfoSize = 2056;
constexpr std::size_t kCommandLineUnits = 1024;
// Wait for the lock file.
constexpr std::chrono::milliseconds kLockBound{3000};
// Wait of the socket thread for the user-interface thread.
constexpr std::chrono::milliseconds kUserInterfaceBound{3000};
// Wait of a second start for each answer of the running instance (longer
// than the instance's own bounds).
constexpr std::chrono::milliseconds kAnswerBound{5000};
// Wait for a terminated instance to be gone.
constexpr std::chrono::milliseconds kTerminationBound{5000};

using CommandLineBuffer = std::array<char16_t, kCommandLineUnits>;

// The record's content. Bytes 0-3: the main window's X11 id, 4-7: the ready
// flag (1 published, 0 main frame gone), 8-2055: 1024 UTF-16 units of the
// hand-over text, zero-terminated and zero-filled when shorter; every number
// little-endian.
struct InstanceInfo {
  WindowId mainWindow = 0;
  std::uint32_t ready = 0;
  CommandLineBuffer commandLine{};

  static InstanceInfo Decode(const unsigned char (&bytes)[kInstanceInfoSize]);
  void Encode(unsigned char (&bytes)[kInstanceInfoSize]) const;
};

// The text of a hand-over field: its units up to the first zero (all 1024
// when it holds none).
wxString CommandLineText(const CommandLineBuffer& field);

class InstanceChecker {
 public:
  // Uses the instance folder (see the header comment), creating it (0700)
  // when missing, and opens the record of a running instance when there is
  // one that answers on its socket.
  InstanceChecker();
  // The same in the given folder (tests).
  explicit InstanceChecker(const std::string& folder);
  InstanceChecker(const InstanceChecker&) = delete;
  InstanceChecker& operator=(const InstanceChecker&) = delete;
  // Stops serving the socket; removes it while it is still this process's.
  ~InstanceChecker();

  // "Quenvar" (string 57344) + "FGF78HHAA77672HJ".
  static wxString GetMappingName();
  // The folder in use, and whether it passed its checks.
  const std::string& GetFolder() const { return folder_; }
  bool IsFolderUsable() const;

  // Whether a running instance's record is open (the design's mapping
  // handle is not null).
  bool HasMapping() const { return mapped_; }

  // TRUE when the record is open and its ready flag reads 0.
  bool IsStarting();

  // Asks the running instance to bring its window to the front and returns
  // the window id it published; 0 without a record.
  WindowId ActivateRunningInstance();

  // Ends the running instance with SIGKILL (the process listening on its
  // socket, only when it runs as this user; no exit code can be chosen) and
  // waits, at most kTerminationBound, for it to be gone. False without a
  // record or when no process could be ended.
  bool TerminateRunningInstance();

  // Publishes this process: starts serving the socket, then writes the
  // record (window id, ready 1, empty field), replacing a record that fails
  // its checks. The caller names its main window; a null frame publishes
  // window 0 (activation then does nothing).
  void PublishMainWindow(wxTopLevelWindow* frame);

  // Writes the hand-over field: zeros, then the text's UTF-16 units when
  // it has fewer than 1024 (a longer text leaves the field empty).
  void WriteCommandLine(const wxString& text);

  // Asks the running instance to read the field (message 0x650) and waits
  // until it did, or for kAnswerBound; whether it answered that it did.
  bool SendOpenCommandLine();

  // Copies the field's 1024 units into buffer; buffer unchanged when the
  // record cannot be read.
  void ReadCommandLine(CommandLineBuffer& buffer);

  // Sets the ready flag to 0; window id and field stay.
  void ClearReadyFlag();

  // Where the parts live in the folder.
  std::string RecordPath() const;
  std::string SocketPath() const;
  std::string LockPath() const;

 private:
  class UiHandler;

  // The folder, opened without following a link and checked; -1 when it
  // fails.
  int OpenFolder() const;
  // Runs work (given the open folder) under the lock; false when folder or
  // lock fail their checks or the lock is not had within kLockBound.
  template <class Work>
  bool WithLock(Work work);
  // Runs access on the open record under the lock; false when folder, lock
  // or record fail their checks.
  template <class Access>
  bool WithRecord(Access access);
  bool ReadInfo(InstanceInfo& info);
  bool WriteRange(std::size_t offset, const unsigned char* bytes, std::size_t length);
  bool ReplaceRecord(const InstanceInfo& info);
  // Whether a process of this user listens on the socket.
  bool SocketAnswers() const;
  bool Request(unsigned char request);
  // The socket thread's work, done on the user-interface thread.
  bool HandleOnUiThread(unsigned char request);

  std::string folder_;
  bool mapped_ = false;
  wxWeakRef<wxTopLevelWindow> frame_;
  std::unique_ptr<UiHandler> uiHandler_;
  std::unique_ptr<InstanceSocketServer> server_;
};

// The second start (the first thing the program does, before GTK opens the
// display): without a record, false (start normally). A record whose
// instance is shutting down (IsStarting): terminate it, false. Otherwise
// activate the running instance; when parameter is not empty and does not
// contain "RestartByRestartManager", write it into the field and send 0x650
// (a parameter of 1024 units or more leaves the field empty and is still
// sent); true: this process ends.
bool HandOverToRunningInstance(InstanceChecker& checker, const wxString& parameter);

}  // namespace utl
