/*
 * Turns process signals into calls on the main loop by way of a pipe: WriteSignal puts the number
 * in from the handler, and OnPipeReadable takes it out in normal code and passes it to onSignal_.
 * The handler gets no object pointer, so the pipe's ends are file-wide variables, which allows one
 * live object at a time.
 */
#include "app/shell/close_signals.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <glib-unix.h>
#include <glib.h>

#include <stdexcept>

namespace {

// The pipe's ends; -1 while no object lives.
volatile sig_atomic_t g_writeEnd = -1;
int g_readEnd = -1;

void WriteSignal(int number) {
  // The interrupted code may be about to read errno, which write can change.
  const int saved = errno;
  const int fd = g_writeEnd;
  if (fd >= 0) {
    const unsigned char byte = static_cast<unsigned char>(number);
    // A full pipe drops the byte: enough of them are waiting already.
    (void)!::write(fd, &byte, 1);
  }
  errno = saved;
}

}  // namespace

const int CCloseSignals::kSignals[3] = {SIGTERM, SIGINT, SIGHUP};

CCloseSignals::CCloseSignals(std::function<void(int)> onSignal) : onSignal_(std::move(onSignal)) {
  if (g_readEnd >= 0) throw std::logic_error("the close signals are taken already");
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("no pipe for the close signals");
  g_readEnd = ends[0];
  g_writeEnd = ends[1];
  source_ = g_unix_fd_add(g_readEnd, G_IO_IN,
                          reinterpret_cast<GUnixFDSourceFunc>(&CCloseSignals::OnPipeReadable), this);
  struct sigaction action {};
  action.sa_handler = WriteSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  // The handlers go in last, when pipe and source are ready for the first signal.
  for (int number : kSignals) ::sigaction(number, &action, nullptr);
}

CCloseSignals::~CCloseSignals() {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  // The default actions return before the pipe closes, so no new signal starts the handler on a
  // closed descriptor.
  for (int number : kSignals) ::sigaction(number, &action, nullptr);
  if (source_ != 0) g_source_remove(source_);
  const int writeEnd = g_writeEnd;
  g_writeEnd = -1;
  ::close(writeEnd);
  ::close(g_readEnd);
  g_readEnd = -1;
}

int CCloseSignals::OnPipeReadable(int fd, unsigned, void* self) {
  auto* signals = static_cast<CCloseSignals*>(self);
  unsigned char numbers[64];
  // A failed read gives -1 and the loop does nothing; more than 64 waiting bytes leave the pipe
  // readable, so GLib calls again.
  const ssize_t count = ::read(fd, numbers, sizeof numbers);
  // Nothing may leave through GLib's C frames.
  try {
    for (ssize_t i = 0; i < count; ++i) signals->onSignal_(numbers[i]);
  } catch (...) {
  }
  return G_SOURCE_CONTINUE;
}
