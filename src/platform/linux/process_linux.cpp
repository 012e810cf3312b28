#include "platform/linux/process_linux.h"
#include "platform/linux/child_process.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <initializer_list>

namespace platform {
namespace {

void writeError(const char* text) {
  ssize_t ignored = write(STDERR_FILENO, text, std::strlen(text));
  (void)ignored;
}

extern "C" void onStopSignal(int signal) {
  // The signal may land inside Xlib, GL or malloc, and DieBySignal makes only
  // async-signal-safe calls. What the run holds (X connection, windows, guard socket) the
  // kernel releases with the process, so all that is left is to die by the signal itself, as
  // the sender checks. The signal is blocked while its handler runs; DieBySignal unblocks it.
  platform::DieBySignal(signal);
}

extern "C" void onBrokenPipe(int) {
  // Nothing to do: the write that met a closed stream fails with EPIPE and the run goes on.
}

const char* gLostDisplayLine = "lumivane: X connection lost\n";

int onLostDisplay(Display*) {
  // Xlib ends the process itself (with code 1) if this returns.
  if (gLostDisplayLine != nullptr) writeError(gLostDisplayLine);
  _exit(0);
}

}  // namespace

void KeepStandardStreamsOpen() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number: this one, since the ones below it are open by now.
    const int placeholder = open("/dev/null", O_RDWR);
    if (placeholder > fd) {
      dup2(placeholder, fd);
      close(placeholder);
    }
  }
}

void InstallStopHandlers() {
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
  // Caught rather than set to SIG_IGN: an ignored signal stays ignored in the programs we
  // start (the link opener and the browser it starts), a caught one goes back to its default.
  struct sigaction quietPipe {};
  quietPipe.sa_handler = onBrokenPipe;
  sigemptyset(&quietPipe.sa_mask);
  quietPipe.sa_flags = SA_RESTART;
  sigaction(SIGPIPE, &quietPipe, nullptr);
  XSetIOErrorHandler(onLostDisplay);
}

void KeepStopSignalsOffThisThread() {
  sigset_t stops;
  sigemptyset(&stops);
  for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGCHLD}) sigaddset(&stops, signal);
  pthread_sigmask(SIG_BLOCK, &stops, nullptr);
}

void SetLostDisplayLine(const char* line) { gLostDisplayLine = line; }

void EndNowWithLine(const char* line) {
  writeError(line);
  _exit(0);
}

}  // namespace platform
