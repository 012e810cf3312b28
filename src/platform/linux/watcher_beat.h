// A saver started by the idle watcher tells it, over a pipe it inherits, that it still shows
// frames: the watcher ends one that has stopped (SIGSTOP, a driver that never returns) on
// every window system alike, whatever the input does.
#pragma once

namespace platform {

// The environment variable that names the inherited pipe's write end.
constexpr const char* kWatcherBeatVariable = "LUMIVANE_WATCHER_FD";

// At the start: takes the pipe named in the environment (and takes the name out of it, so
// that nothing this process starts inherits it). Anything but a pipe open for writing is
// left alone: false then.
bool OpenWatcherBeat();

// After each frame shown; writes at most a few times a second and never waits.
void BeatToWatcher();

}  // namespace platform
