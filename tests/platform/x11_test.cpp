// The X11 trap against a real server: what it blames on the requests, and what it leaves.
#include <gtest/gtest.h>

#include "platform/linux/x11.h"

namespace {

// Counts the errors that reach the handler installed in SetUp: errors raised inside the trap must
// not add to it, and errors from before the trap must.
int gOuterErrors = 0;
int countOuterError(Display*, XErrorEvent*) {
  ++gOuterErrors;
  return 0;
}

class X11Trap : public ::testing::Test {
 protected:
  void SetUp() override {
    display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr) GTEST_SKIP() << "no X display";
    live_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 10, 10, 0, 0, 0);
    gone_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 10, 10, 0, 0, 0);
    // XSync makes the server process the destruction, so gone_ is an id the server no longer knows
    // and any request on it yields an error.
    XDestroyWindow(display_, gone_);
    XSync(display_, False);
    // previous_ keeps the process's handler, so TearDown puts it back before closing the display.
    previous_ = XSetErrorHandler(countOuterError);
    gOuterErrors = 0;
  }
  void TearDown() override {
    if (display_ == nullptr) return;
    XSetErrorHandler(previous_);
    XCloseDisplay(display_);
  }
  bool attributesOf(Window window) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(display_, window, &attributes) != 0;
  }

  Display* display_ = nullptr;
  Window live_ = 0, gone_ = 0;
  XErrorHandler previous_ = nullptr;
};

TEST_F(X11Trap, TellsWhetherTheRequestsFailed) {
  struct Case {
    const char* name;
    bool onLiveWindow;
    bool requestsAnswer;
    bool expected;
  };
  for (const Case& c : {Case{"live window", true, true, true}, Case{"destroyed window", false, true, false},
                        Case{"requests that say no", true, false, false}}) {
    // Rows: a map on a live window with a true callback succeeds, a map on a destroyed window
    // fails through its X error, and a callback returning false fails with no X error at all.
    const Window target = c.onLiveWindow ? live_ : gone_;
    EXPECT_EQ(platform::x11::TrapErrors(display_,
                                        [&] {
                                          // Asynchronous: its error arrives only when the trap syncs.
                                          XMapWindow(display_, target);
                                          return c.requestsAnswer;
                                        }),
              c.expected)
        << c.name;
    // XSetErrorHandler returns the handler it replaces, so getting countOuterError back proves the
    // trap restored it; installing it again changes nothing.
    EXPECT_EQ(XSetErrorHandler(countOuterError), countOuterError) << c.name << ": the handler before is back";
  }
  EXPECT_EQ(gOuterErrors, 0) << "the trapped errors stay in the trap";
}

TEST_F(X11Trap, EarlierErrorsAreNotBlamedOnTheRequests) {
  // The request is queued but not yet flushed; its error must reach the outer handler, and the
  // trap still reports success.
  XMapWindow(display_, gone_);  // not yet answered when the trap begins
  EXPECT_TRUE(platform::x11::TrapErrors(display_, [&] { return attributesOf(live_); }));
  EXPECT_EQ(gOuterErrors, 1) << "the earlier error went to the handler of its time";
}

}  // namespace
