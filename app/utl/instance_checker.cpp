/*
 * Lets a second start find the running instance, pass it a request or end it, and lets the running
 * instance publish itself. Two channels work together: a small record file, read and written under
 * a lock file, holds the state and the hand-over text, while a socket carries one-byte requests
 * and shows whether the writer still lives. On the serving side a request travels from the socket
 * thread through a hidden event handler to the user-interface thread, and the result travels back
 * as the answer. The flag mapped_ gates nearly every operation; the constructor sets it and
 * PublishMainWindow sets it anew.
 */
#include "app/utl/instance_checker.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/app.h>
#include <wx/event.h>
#include <wx/toplevel.h>

#include <cstring>
#include <thread>

#include "app/utl/folders.h"
#include "app/utl/instance_socket.h"
#include "app/utl/main_frame_messages.h"
#include "app/utl/module_text.h"
#include "app/utl/private_message.h"
#include "app/utl/string_table.h"
#include "tools/safe_file.h"

namespace utl {

namespace {

constexpr char kMappingSuffix[] = "FGF78HHAA77672HJ";
constexpr char kLockName[] = "UtlInstanceCheckerMutex";
constexpr char kSocketSuffix[] = ".socket";
constexpr std::size_t kWindowOffset = 0;
constexpr std::size_t kReadyOffset = 4;
// The text follows two 4-byte numbers, and 8 + 2 * 1024 gives the 2056 bytes of kInstanceInfoSize.
// These offsets are the format shared between processes, so changing one breaks hand-over with an
// instance that uses the old layout.
constexpr std::size_t kCommandLineOffset = 8;
// The checker's own message for the activation request; it goes only to the
// checker's hidden handler.
constexpr unsigned int kActivateMessage = 0x651;
// Connecting to a running instance.
constexpr std::chrono::milliseconds kConnectBound{2000};

std::uint32_t ReadLe32(const unsigned char* bytes) {
  // Each byte is widened before its shift; a byte of 0x80 or more shifted by 24 would not fit a
  // signed int. The bytes 01 02 00 00 give 0x0201, which is 513.
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

void WriteLe32(std::uint32_t value, unsigned char* bytes) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
}

void EncodeField(const CommandLineBuffer& field, unsigned char* bytes) {
  for (std::size_t i = 0; i < kCommandLineUnits; ++i) {
    // Low byte first: the unit 0x20AC is stored as AC 20, whatever the byte order of the machine.
    bytes[2 * i] = static_cast<unsigned char>(field[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<unsigned char>(field[i] >> 8);
  }
}

// This user's, no group or other bits, of the kind asked for.
bool IsPrivate(const struct stat& status, mode_t kind) {
  return (status.st_mode & S_IFMT) == kind && status.st_uid == ::geteuid() && (status.st_mode & 077) == 0;
}

std::string DefaultFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // A relative value is treated like an unset one, since it would name a different folder for each
  // working directory and two starts would miss each other.
  if (runtime != nullptr && runtime[0] == '/') {
    std::string folder = runtime;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder + "/Quenvar";
  }
  std::string folder = ToUtf8(GetUserDataFolder());
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  // Stays empty when no home is known; opening an empty path fails, so the checker then counts its
  // folder as unusable.
  return folder;
}

// An exclusive flock on the open lock file, taken within kLockBound.
bool LockWithin(int fd) {
  const auto until = std::chrono::steady_clock::now() + kLockBound;
  for (;;) {
    // The lock is tried without blocking because flock has no time-out of its own; the 2 ms sleeps
    // keep the wait cheap, and any error other than "held" or "interrupted" ends it at once.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

bool PreadAll(int fd, unsigned char* bytes, std::size_t length, std::size_t offset) {
  while (length > 0) {
    const ssize_t got = ::pread(fd, bytes, length, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    // Zero means the file ended before length bytes were read, so a file shortened after its size
    // check gives a failure and not a half-filled buffer.
    if (got <= 0) return false;
    bytes += got;
    length -= static_cast<std::size_t>(got);
    offset += static_cast<std::size_t>(got);
  }
  return true;
}

bool PwriteAll(int fd, const unsigned char* bytes, std::size_t length, std::size_t offset) {
  while (length > 0) {
    const ssize_t written = ::pwrite(fd, bytes, length, static_cast<off_t>(offset));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    length -= static_cast<std::size_t>(written);
    offset += static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace

InstanceInfo InstanceInfo::Decode(const unsigned char (&bytes)[kInstanceInfoSize]) {
  InstanceInfo info;
  info.mainWindow = ReadLe32(bytes + kWindowOffset);
  info.ready = ReadLe32(bytes + kReadyOffset);
  // No value is checked here: any 2056 bytes decode to something, so the callers rely on the size
  // and ownership checks of WithRecord.
  for (std::size_t i = 0; i < kCommandLineUnits; ++i) {
    const unsigned char* unit = bytes + kCommandLineOffset + 2 * i;
    info.commandLine[i] = static_cast<char16_t>(unit[0] | unit[1] << 8);
  }
  return info;
}

void InstanceInfo::Encode(unsigned char (&bytes)[kInstanceInfoSize]) const {
  WriteLe32(mainWindow, bytes + kWindowOffset);
  WriteLe32(ready, bytes + kReadyOffset);
  EncodeField(commandLine, bytes + kCommandLineOffset);
}

wxString CommandLineText(const CommandLineBuffer& field) {
  std::size_t length = 0;
  while (length < field.size() && field[length] != 0) ++length;
  return ToWxString(field.data(), length);
}

// The checker's hidden handler on the user-interface thread: the socket
// thread's requests arrive here as private messages.
class InstanceChecker::UiHandler : public wxEvtHandler {
 public:
  explicit UiHandler(InstanceChecker* checker) : checker_(checker) {
    Bind(EVT_PRIVATE_MESSAGE, &UiHandler::OnRequest, this, kActivateMessage);
    Bind(EVT_PRIVATE_MESSAGE, &UiHandler::OnRequest, this, WM_QV_OPENCOMMANDLINE);
  }

 private:
  void OnRequest(PrivateMessageEvent& message) {
    const unsigned char request =
        message.GetMessage() == kActivateMessage ? kInstanceActivate : kInstanceOpenCommandLine;
    // The result becomes the value that SendPrivateMessage hands back to the waiting socket
    // thread, which turns it into the answer byte.
    message.SetResult(checker_->HandleOnUiThread(request) ? 1 : 0);
  }
  InstanceChecker* checker_;
};

InstanceChecker::InstanceChecker() : InstanceChecker(DefaultFolder()) {}

InstanceChecker::InstanceChecker(const std::string& folder) : folder_(folder) {
  while (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();
  ::mkdir(folder_.c_str(), 0700);
  InstanceInfo info;
  // The order matters: the socket is tried only once folder and record have passed. A record left
  // by a crashed instance can still read as ready, and only the unanswered connect tells that it
  // is stale.
  mapped_ = IsFolderUsable() && ReadInfo(info) && SocketAnswers();
}

InstanceChecker::~InstanceChecker() {
  // The socket thread may wait for the handler; it ends first.
  server_.reset();
  uiHandler_.reset();
}

wxString InstanceChecker::GetMappingName() {
  return LoadString(57344) + kMappingSuffix;
}

std::string InstanceChecker::RecordPath() const {
  return folder_ + "/" + ToUtf8(GetMappingName());
}
std::string InstanceChecker::SocketPath() const {
  return RecordPath() + kSocketSuffix;
}
std::string InstanceChecker::LockPath() const {
  return folder_ + "/" + kLockName;
}

int InstanceChecker::OpenFolder() const {
  const int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat status;
  // The checks look at the opened descriptor and not at the path, so what is checked is what gets
  // used even if the name is replaced meanwhile.
  if (::fstat(fd, &status) != 0 || !IsPrivate(status, S_IFDIR)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool InstanceChecker::IsFolderUsable() const {
  const int fd = OpenFolder();
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

template <class Work>
bool InstanceChecker::WithLock(Work work) {
  // Calls must not nest: a flock belongs to the open file, so a second WithLock inside work would
  // wait for the first one until kLockBound runs out and then fail.
  const int folder = OpenFolder();
  if (folder < 0) return false;
  bool ok = false;
  const int lock = ::openat(folder, kLockName, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  struct stat status;
  if (lock >= 0 && ::fstat(lock, &status) == 0 && IsPrivate(status, S_IFREG) && LockWithin(lock)) {
    ok = work(folder);
    ::flock(lock, LOCK_UN);
  }
  if (lock >= 0) ::close(lock);
  ::close(folder);
  return ok;
}

template <class Access>
bool InstanceChecker::WithRecord(Access access) {
  return WithLock([&](int folder) {
    const std::string name = ToUtf8(GetMappingName());
    // Without O_CREAT a missing record is a plain failure; creating one is left to ReplaceRecord.
    const int record = ::openat(folder, name.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (record < 0) return false;
    struct stat status;
    const bool ok = ::fstat(record, &status) == 0 && IsPrivate(status, S_IFREG) &&
                    status.st_size == static_cast<off_t>(kInstanceInfoSize) && access(record);
    ::close(record);
    return ok;
  });
}

bool InstanceChecker::ReadInfo(InstanceInfo& info) {
  return WithRecord([&info](int record) {
    unsigned char bytes[kInstanceInfoSize];
    if (!PreadAll(record, bytes, sizeof bytes, 0)) return false;
    info = InstanceInfo::Decode(bytes);
    return true;
  });
}

bool InstanceChecker::WriteRange(std::size_t offset, const unsigned char* bytes, std::size_t length) {
  return WithRecord([&](int record) { return PwriteAll(record, bytes, length, offset); });
}

bool InstanceChecker::ReplaceRecord(const InstanceInfo& info) {
  return WithLock([&](int) {
    // A new file renamed over whatever holds the name (a torn record, a
    // link, a file of another mode): the name itself is replaced, never
    // what a link points to. Until the rename it has no name, so a start
    // killed meanwhile leaves nothing behind.
    tools::replacement_file file;
    std::error_code error;
    if (!file.open(RecordPath(), false, error)) return false;
    unsigned char bytes[kInstanceInfoSize];
    info.Encode(bytes);
    // The commit runs only after all bytes are written, so readers never find a partly written
    // record under the name.
    return PwriteAll(file.descriptor(), bytes, sizeof bytes, 0) && file.commit(error);
  });
}

bool InstanceChecker::SocketAnswers() const {
  return InstanceConnection::Open(SocketPath(), ::geteuid(), kConnectBound) != nullptr;
}

bool InstanceChecker::Request(unsigned char request) {
  if (!IsFolderUsable()) return false;
  auto connection = InstanceConnection::Open(SocketPath(), ::geteuid(), kConnectBound);
  if (!connection) return false;
  // A missing answer compares unequal too, so a time-out and a closed connection both come out as
  // false.
  return connection->Request(request, kAnswerBound) == request;
}

bool InstanceChecker::IsStarting() {
  InstanceInfo info;
  // Zero is what ClearReadyFlag leaves behind, so this is true for an instance on its way out. An
  // unreadable record gives false.
  return mapped_ && ReadInfo(info) && info.ready == 0;
}

WindowId InstanceChecker::ActivateRunningInstance() {
  InstanceInfo info;
  if (!mapped_ || !ReadInfo(info)) return 0;
  // The result is not used: the window id comes from the record even when the instance did not
  // answer.
  Request(kInstanceActivate);
  return info.mainWindow;
}

bool InstanceChecker::TerminateRunningInstance() {
  InstanceInfo info;
  if (!mapped_ || !ReadInfo(info) || !IsFolderUsable()) return false;
  auto connection = InstanceConnection::Open(SocketPath(), ::geteuid(), kConnectBound);
  if (!connection) return false;
  const pid_t pid = connection->peer_pid();
  // The process id comes from the socket's credentials, as the record holds none. Zero or a
  // negative number would make kill signal whole process groups, and the own id would end this
  // process.
  if (pid <= 0 || pid == ::getpid()) return false;
  if (::kill(pid, SIGKILL) != 0) return false;
  // The connection is kept open until here because its end is the sign that the process is gone.
  // True means that the signal was sent, even if this wait ran out.
  connection->WaitForPeerEnd(kTerminationBound);
  return true;
}

void InstanceChecker::PublishMainWindow(wxTopLevelWindow* frame) {
  if (!IsFolderUsable()) return;
  // Held as a weak reference, so it reads null once the frame is destroyed and a late request
  // finds no dangling pointer.
  frame_ = frame;
  if (!uiHandler_) uiHandler_.reset(new UiHandler(this));
  // The socket first: a start that sees the record published finds it
  // answering.
  if (!server_) {
    UiHandler* handler = uiHandler_.get();
    server_.reset(new InstanceSocketServer([handler](unsigned char request) {
      const unsigned int message = request == kInstanceActivate ? kActivateMessage : WM_QV_OPENCOMMANDLINE;
      // Runs on the socket thread and blocks it until the user-interface thread replies. No reply
      // within kUserInterfaceBound, 3 s, counts as not handled, which still reaches the second
      // start inside its own wait of 5 s.
      return SendPrivateMessage(handler, message, 0, 0, kUserInterfaceBound).value_or(0) != 0;
    }));
    // A server that cannot listen is dropped, so a later call tries again; the record is written
    // in either case.
    if (!server_->Listen(SocketPath())) server_.reset();
  }
  InstanceInfo info;
  info.mainWindow = NativeWindowId(frame);
  info.ready = 1;
  unsigned char bytes[kInstanceInfoSize];
  info.Encode(bytes);
  // All 2056 bytes are written, which also clears hand-over text left by an earlier instance. If
  // this fails, or no record was accepted at the start, the next line puts a new file in place.
  const bool written = mapped_ && WriteRange(0, bytes, sizeof bytes);
  mapped_ = written || ReplaceRecord(info);
}

void InstanceChecker::WriteCommandLine(const wxString& text) {
  if (!mapped_) return;
  CommandLineBuffer field{};
  const std::u16string units = ToUtf16(text);
  // The strict comparison keeps room for a closing zero: 1023 units fit, 1024 leave the field all
  // zeros.
  if (units.size() < kCommandLineUnits) std::copy(units.begin(), units.end(), field.begin());
  unsigned char bytes[2 * kCommandLineUnits];
  EncodeField(field, bytes);
  // Only the 2048 bytes of the field are touched, so the running instance's window id and ready
  // flag stay as they were.
  WriteRange(kCommandLineOffset, bytes, sizeof bytes);
}

bool InstanceChecker::SendOpenCommandLine() {
  return mapped_ && Request(kInstanceOpenCommandLine);
}

void InstanceChecker::ReadCommandLine(CommandLineBuffer& buffer) {
  InstanceInfo info;
  if (mapped_ && ReadInfo(info)) buffer = info.commandLine;
}

void InstanceChecker::ClearReadyFlag() {
  if (!mapped_) return;
  const unsigned char zero[4] = {0, 0, 0, 0};
  WriteRange(kReadyOffset, zero, sizeof zero);
}

bool InstanceChecker::HandleOnUiThread(unsigned char request) {
  wxTopLevelWindow* frame = frame_.get();
  if (frame == nullptr) return false;
  if (request == kInstanceActivate) {
    ActivateMainWindow(frame);
    return true;
  }
  // The frame is expected to fetch the text itself with ReadCommandLine. True says only that a
  // frame was there to be told.
  SendPrivateMessage(frame, WM_QV_OPENCOMMANDLINE);
  return true;
}

bool HandOverToRunningInstance(InstanceChecker& checker, const wxString& parameter) {
  if (!checker.HasMapping()) return false;
  if (checker.IsStarting()) {
    // The result does not matter here: this process starts normally either way and publishes
    // itself later.
    checker.TerminateRunningInstance();
    return false;
  }
  checker.ActivateRunningInstance();
  if (!parameter.empty() && !parameter.Contains("RestartByRestartManager")) {
    // The text must be in the record before the request goes out. WriteCommandLine has let go of
    // the lock by then, which the running instance needs for reading the field.
    checker.WriteCommandLine(parameter);
    checker.SendOpenCommandLine();
  }
  return true;
}

}  // namespace utl
