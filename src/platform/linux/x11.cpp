#include "platform/linux/x11.h"

namespace platform::x11 {

namespace {
bool errorSeen = false;
int noteError(Display*, XErrorEvent*) {
  errorSeen = true;
  return 0;
}
}  // namespace

bool TrapErrors(Display* display, const std::function<bool()>& requests) {
  XSync(display, False);
  errorSeen = false;
  auto previous = XSetErrorHandler(noteError);
  const bool result = requests();
  XSync(display, False);
  XSetErrorHandler(previous);
  return result && !errorSeen;
}

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace platform::x11
