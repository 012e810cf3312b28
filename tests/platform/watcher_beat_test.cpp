// The saver's half of the idle watcher's liveness check: only a pipe's write end named in the
// environment is taken, and a beat never waits, even when the watcher reads nothing.
#include "platform/linux/watcher_beat.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

struct Pipe {
  int read = -1, write = -1;
  Pipe() {
    int fds[2];
    if (pipe(fds) == 0) read = fds[0], write = fds[1];
  }
  ~Pipe() {
    close(read);
    close(write);
  }
};

bool openWith(const std::string& value) {
  setenv(platform::kWatcherBeatVariable, value.c_str(), 1);
  const bool taken = platform::OpenWatcherBeat();
  // Whatever it was, nothing the saver starts may inherit the name.
  EXPECT_EQ(std::getenv(platform::kWatcherBeatVariable), nullptr) << value;
  return taken;
}

TEST(WatcherBeat, TakesOnlyTheWriteEndOfAPipe) {
  Pipe pipe;
  const int file = open("/dev/null", O_WRONLY);
  const int closed = dup(pipe.read);
  close(closed);
  const struct {
    std::string value;
    const char* what;
  } refused[] = {
      {"", "empty"},
      {"x7", "not a number"},
      {std::to_string(pipe.write) + "x", "trailing text"},
      {"1", "standard output"},
      {"-5", "negative"},
      {"99999999999999999999", "out of range"},
      {std::to_string(pipe.read), "a read end"},
      {std::to_string(file), "not a pipe"},
      {std::to_string(closed), "a closed descriptor"},
  };
  for (const auto& c : refused) EXPECT_FALSE(openWith(c.value)) << c.what;
  close(file);
  EXPECT_FALSE(platform::OpenWatcherBeat()) << "no variable at all";

  ASSERT_TRUE(openWith(std::to_string(pipe.write)));
  EXPECT_NE(fcntl(pipe.write, F_GETFD) & FD_CLOEXEC, 0) << "a program the saver starts would keep it";
  // A watcher that reads nothing: the pipe fills, and beats still return at once.
  fcntl(pipe.read, F_SETFL, O_NONBLOCK);
  char c = '.';
  while (write(pipe.write, &c, 1) == 1) {
  }
  platform::BeatToWatcher();
  char buffer[1 << 16];
  while (read(pipe.read, buffer, sizeof buffer) > 0) {
  }
  // Emptied, the next beat (a quarter second on) reaches it; a second one at once does not.
  usleep(300000);
  platform::BeatToWatcher();
  platform::BeatToWatcher();
  EXPECT_EQ(read(pipe.read, buffer, sizeof buffer), 1);
}

}  // namespace
