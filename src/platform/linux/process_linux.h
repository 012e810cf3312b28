// How a Linux run of the saver ends when the outside world ends it.
#pragma once

namespace platform {

// A standard stream that the launcher closed (">&-") becomes /dev/null. Left closed, its
// number would go to the next file the run opens, the X connection say, and the model's
// progress lines or a note would be written into that.
void KeepStandardStreamsOpen();

// SIGTERM (how xscreensaver and xsecurelock stop their hacks), SIGINT and SIGHUP end the
// process by that same signal, as its sender expects: a daemon counts any exit status after
// its SIGTERM, 0 included, as a crash. The loss of the X server ends it with code 0. Either
// way the kernel closes the X connection, which takes our windows with it, and the
// single-instance guard, which dies with the process. A write to a closed standard output
// or error (a launcher that closed its log, "lumivane /s | true") fails quietly instead of
// ending the run by SIGPIPE.
void InstallStopHandlers();

// What the loss of the X server writes on standard error before the run ends with 0 (a whole
// line, with its newline; null: nothing), in place of "lumivane: X connection lost". The
// pointer is kept: a string literal.
void SetLostDisplayLine(const char* line);

// For a thread of the run's own (a watch beside the main loop): the stop signals stay with the
// main thread, whose handler ends the run by them.
void KeepStopSignalsOffThisThread();

// Ends the run with code 0 after LINE on standard error, from any thread, whatever the others
// are doing (inside stdio's lock, or stuck in the GL driver): one write, then _exit. The
// kernel closes the display connection, and the display server drops the run's windows and
// grabs with it.
[[noreturn]] void EndNowWithLine(const char* line);

}  // namespace platform
