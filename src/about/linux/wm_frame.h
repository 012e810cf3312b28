// The frame a window manager puts around the X11 About window, asked for before the window
// is mapped so that the window and its frame together keep the About window's size.
#pragma once

#include <X11/Xlib.h>

namespace about {

// The frame a window manager draws around the window, in pixels.
struct FrameExtents {
  long left = 0, right = 0, top = 0, bottom = 0;
};

// Asks the window manager which frame it will give the (still unmapped) window. No answer
// within a quarter of a second counts as no frame, and so does a frame that would leave less
// than half the window. The window's events are eventMask again afterwards.
FrameExtents AskFrameExtents(Display* display, int screen, Window window, long eventMask);

}  // namespace about
