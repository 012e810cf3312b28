// Platform pieces that are the same on every system: the test seams.
#include "platform/platform.h"

#include <cstdlib>
#include <utility>

namespace platform {
namespace detail {
// A function-local static: one sink per process, made on first use and empty until
// SetMessageBoxSink fills it.
MessageBoxSink& messageBoxSink() {
  static MessageBoxSink sink;
  return sink;
}
void showNativeMessageBox(const std::string& text, const std::string& title, unsigned style);
}  // namespace detail

// A non-empty sink takes every box, and the native box is not shown; an empty sink falls through
// to showNativeMessageBox.
void ShowMessageBox(const std::string& text, const std::string& title, unsigned style) {
  if (detail::messageBoxSink()) {
    detail::messageBoxSink()(text, title, style);
    return;
  }
  detail::showNativeMessageBox(text, title, style);
}

// Returns the sink it replaces, so a caller can put that one back afterwards.
MessageBoxSink SetMessageBoxSink(MessageBoxSink sink) {
  return std::exchange(detail::messageBoxSink(), std::move(sink));
}

namespace {
EndProcessHook& endProcessHook() {
  static EndProcessHook hook;
  return hook;
}
}  // namespace

// The hook only sees the code; when it returns, std::exit still ends the process with that same
// code.
void EndProcess(int code) {
  if (endProcessHook()) endProcessHook()(code);
  std::exit(code);
}

EndProcessHook SetEndProcessHook(EndProcessHook hook) {
  return std::exchange(endProcessHook(), std::move(hook));
}

namespace {
StartupFailureWait& startupFailureWait() {
  static StartupFailureWait wait;
  return wait;
}
}  // namespace

// The wait, when set, runs first; the process then ends with code 0 through EndProcess, so the end
// hook sees 0.
void EndAfterStartupFailure() {
  if (startupFailureWait()) startupFailureWait()();
  EndProcess(0);
}

StartupFailureWait SetStartupFailureWait(StartupFailureWait wait) {
  return std::exchange(startupFailureWait(), std::move(wait));
}

namespace {
StartupFailureRelease& startupFailureRelease() {
  static StartupFailureRelease release;
  return release;
}
}  // namespace

// Order: the release runs, then the wait, then EndProcess(0).
void ReleaseAndEndAfterStartupFailure() {
  if (startupFailureRelease()) startupFailureRelease()();
  EndAfterStartupFailure();
}

StartupFailureRelease SetStartupFailureRelease(StartupFailureRelease release) {
  return std::exchange(startupFailureRelease(), std::move(release));
}

}  // namespace platform
