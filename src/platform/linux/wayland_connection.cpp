/*
 * Connects to a Wayland compositor's socket within a deadline, checks that it answers, and names
 * the session it belongs to. SocketPath gives the path that ConnectBy dials. RoundTripBy then
 * sends a sync and tells a compositor that answers (Given) from one that stays quiet until the
 * deadline (Silent) or drops the connection (Closed). SessionOf names the session by the socket
 * file's device and inode, or else by the peer's process id.
 */
#include "platform/linux/wayland_connection.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/platform.h"

namespace platform::wayland {

std::string SocketPath(const char* name, const char* runtime) {
  // A name starting with '/' is used as it is; otherwise "wayland-0" with runtime "/run/user/1000"
  // gives "/run/user/1000/wayland-0".
  if (name[0] == '/') return name;
  return std::string(runtime) + "/" + name;
}

int ConnectBy(const std::string& path, Clock::time_point deadline, bool* timedOut) {
  *timedOut = false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path and its terminating zero must fit in sun_path, or no socket is made.
  if (path.size() >= sizeof address.sun_path) return -1;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  // On the non-blocking socket, a full listen queue gives EAGAIN: retried every 10 ms until the
  // deadline.
  while (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    // A blocking connect would wait on a full queue with no time-out: try again instead.
    if (errno != EAGAIN && errno != EINTR) {
      close(fd);
      return -1;
    }
    // timedOut tells the caller that the deadline ran out, rather than that the connection was
    // refused.
    if (Clock::now() >= deadline) {
      *timedOut = true;
      close(fd);
      return -1;
    }
    platform::SleepMilliseconds(10);
  }
  // libwayland's own sockets block; its reads and writes never wait on them.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

namespace {
// Sets the done flag and frees the callback itself, so RoundTripBy destroys it only when done
// stayed false.
void syncDone(void* data, wl_callback* callback, std::uint32_t) {
  *static_cast<bool*>(data) = true;
  wl_callback_destroy(callback);
}
const wl_callback_listener kSyncListener = {syncDone};
}  // namespace

Answer RoundTripBy(wl_display* display, Clock::time_point deadline) {
  bool done = false;
  wl_callback* sync = wl_display_sync(display);
  wl_callback_add_listener(sync, &kSyncListener, &done);
  Answer answer = Answer::Given;
  while (!done) {
    if (wl_display_dispatch_pending(display) < 0) {
      answer = Answer::Closed;
      break;
    }
    if (done) break;
    // Fails while events are still queued; the next pass dispatches them first.
    if (wl_display_prepare_read(display) != 0) continue;
    if (wl_display_flush(display) < 0 && errno != EAGAIN) {
      wl_display_cancel_read(display);
      answer = Answer::Closed;
      break;
    }
    // Rounded up, so 0.4 ms left polls for 1 ms rather than giving Silent early.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      wl_display_cancel_read(display);
      answer = Answer::Silent;
      break;
    }
    pollfd fd{wl_display_get_fd(display), POLLIN, 0};
    const int ready = poll(&fd, 1, static_cast<int>(left));
    if (ready > 0) {
      if (wl_display_read_events(display) < 0) {
        answer = Answer::Closed;
        break;
      }
    } else {
      // A poll that timed out or was interrupted cancels the read; the next pass checks the
      // deadline again.
      wl_display_cancel_read(display);
      if (ready < 0 && errno != EINTR) {
        answer = Answer::Closed;
        break;
      }
    }
  }
  // The callback is still alive here; it is destroyed so that it cannot write to done after this
  // returns.
  if (!done) wl_callback_destroy(sync);
  return answer;
}

std::string SessionOf(wl_display* display, const std::string& path) {
  struct stat info {};
  // Only a path that names a socket gives device and inode; otherwise the peer's process id is
  // used.
  if (!path.empty() && stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) {
    return "socket " + std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
  }
  ucred peer{};
  socklen_t size = sizeof peer;
  if (getsockopt(wl_display_get_fd(display), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.pid > 0) {
    return "process " + std::to_string(peer.pid);
  }
  return "unknown";
}

}  // namespace platform::wayland
