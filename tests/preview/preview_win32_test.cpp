// The adoption layer over GLFW on Windows: the record it makes, the flags it reads from the
// host's styles, the context by the hinted creation API, and the host handed back intact by
// glfwDestroyWindow and glfwTerminate. Then the preview's own child window in the host, and
// the wait for the single-instance guard.
#include <gtest/gtest.h>
#include <windows.h>

#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_WIN32
#include <GLFW/glfw3native.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "shell/launch.h"
#include "shell/preview.h"
#include "shell/win32/glfw_adopt_win32.h"

namespace {

// Each GLFW error in order, as code and text, with a null description kept as empty; SetUp clears
// the list so each test sees only its own errors.
std::vector<std::pair<int, std::string>> errors;
void recordError(int code, const char* description) { errors.emplace_back(code, description ? description : ""); }

// The host procedure counts WM_APP messages, so a count that rises proves the host's own procedure
// is receiving messages again, and one that stays flat proves another procedure intercepted them.
int hostMessages = 0;
LRESULT CALLBACK hostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_APP) ++hostMessages;
  return DefWindowProcW(window, message, wParam, lParam);
}

const wchar_t* hostClass() {
  // The static initializer registers the class once per process, on the first call; later calls
  // return the same name.
  static const wchar_t* name = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = hostProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"LumivaneAdoptTestHost";
    RegisterClassExW(&wc);
    return wc.lpszClassName;
  }();
  return name;
}

// GLFW initialised with the saver's hints for each test, and the host windows it made.
// Hosts stay hidden where being seen does not matter: Wine without a window manager takes
// two seconds to take a shown window down.
class AdoptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    errors.clear();
    // The callback goes in before glfwInit so that init errors are recorded too; the hints follow
    // glfwInit, which restores default hints, and they ask for a 2.0 context that is lost on
    // reset.
    glfwSetErrorCallback(recordError);
    ASSERT_EQ(glfwInit(), GLFW_TRUE);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    glfwWindowHint(GLFW_CONTEXT_ROBUSTNESS, GLFW_LOSE_CONTEXT_ON_RESET);
  }
  void TearDown() override {
    // Terminating first hands every adopted host back before the test's windows are destroyed;
    // IsWindow skips those a test already destroyed itself.
    glfwTerminate();
    for (HWND window : made_) {
      if (IsWindow(window)) DestroyWindow(window);
    }
    glfwSetErrorCallback(nullptr);
  }
  // width and height are the outer window size, frame included; windows are placed at (10,10), and
  // every one is recorded so TearDown can destroy it.
  HWND makeHost(DWORD style, DWORD exStyle = 0, HWND parent = nullptr, int width = 160, int height = 120) {
    HWND window = CreateWindowExW(exStyle, hostClass(), L"adopt test", style, 10, 10, width, height, parent, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    made_.push_back(window);
    return window;
  }
  static NativeWindow native(HWND window) { return reinterpret_cast<NativeWindow>(window); }
  // The host as its owner left it: its procedure, no "GLFW" property, its own properties.
  static void expectHandedBack(HWND host) {
    // Callers must set the "Owner" marker property on the host before adopting it, or the property
    // check fails.
    EXPECT_TRUE(IsWindow(host));
    EXPECT_EQ(GetWindowLongPtrW(host, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(hostProc));
    EXPECT_EQ(GetPropW(host, L"GLFW"), nullptr);
    EXPECT_EQ(GetPropW(host, L"Owner"), reinterpret_cast<HANDLE>(0x1234));
    const int before = hostMessages;
    // SendMessageW is synchronous, so the counter can be compared as soon as it returns.
    SendMessageW(host, WM_APP, 0, 0);
    EXPECT_EQ(hostMessages, before + 1) << "the host's procedure gets its messages again";
  }

 private:
  std::vector<HWND> made_;
};

TEST_F(AdoptTest, RecordTakesOverTheHostAndDestroyHandsItBack) {
  HWND host = makeHost(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  SetPropW(host, L"Owner", reinterpret_cast<HANDLE>(0x1234));
  HICON ownIcon = LoadIcon(nullptr, IDI_APPLICATION);
  // The host's own icon is set before adoption; after glfwSetWindowIcon and destruction it must
  // still be the one the host reports.
  SendMessageW(host, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(ownIcon));

  GLFWwindow* window = glfwAdoptNativeWindow(native(host), nullptr);
  ASSERT_NE(window, nullptr) << (errors.empty() ? "" : errors.back().second);
  EXPECT_EQ(glfwGetWin32Window(window), host);
  WNDPROC saved = nullptr;
  // The adoption record keeps the host's original procedure, and the host's GWLP_WNDPROC now
  // points elsewhere (GLFW's procedure).
  EXPECT_EQ(glfwGetAdoptedWindowWin32(window, &saved), GLFW_TRUE);
  EXPECT_EQ(saved, hostProc);
  EXPECT_EQ(GetPropW(host, L"GLFW"), static_cast<HANDLE>(window));
  EXPECT_NE(GetWindowLongPtrW(host, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(hostProc));
  const int before = hostMessages;
  SendMessageW(host, WM_APP, 0, 0);
  EXPECT_EQ(hostMessages, before) << "GLFW's procedure passes on to DefWindowProcW, not to the host's";

  // The ordinary calls of the saver's start-up and loop.
  RECT client;
  GetClientRect(host, &client);
  int width = 0, height = 0;
  glfwGetWindowSize(window, &width, &height);
  // GetClientRect's origin is (0,0), so right and bottom are the client width and height.
  EXPECT_EQ(width, client.right);
  EXPECT_EQ(height, client.bottom);
  glfwMakeContextCurrent(window);
  EXPECT_EQ(glfwGetCurrentContext(), window);
  EXPECT_EQ(glfwGetWindowAttrib(window, GLFW_CONTEXT_VERSION_MAJOR) >= 2, true);
  // Only the first byte is 255; the rest of the 16x16 RGBA image is zero.
  unsigned char pixels[16 * 16 * 4] = {255};
  GLFWimage icon{16, 16, pixels};
  glfwSetWindowIcon(window, 1, &icon);
  glfwSwapInterval(1);
  glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_HIDDEN);
  glfwSwapBuffers(window);
  glfwPollEvents();
  EXPECT_EQ(glfwGetKey(window, GLFW_KEY_ESCAPE), GLFW_RELEASE);
  EXPECT_EQ(glfwWindowShouldClose(window), GLFW_FALSE);
  static int buttons = 0;
  glfwSetMouseButtonCallback(window, [](GLFWwindow*, int, int, int) { ++buttons; });
  // No poll is needed: the sent message reaches GLFW's procedure and the callback before
  // SendMessageW returns.
  SendMessageW(host, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  EXPECT_EQ(buttons, 1) << "the host's mouse messages reach the saver's callbacks";
  // A posted close waits in the queue until glfwPollEvents dispatches it; it only raises the
  // should-close flag.
  PostMessageW(host, WM_CLOSE, 0, 0);
  glfwPollEvents();
  EXPECT_EQ(glfwWindowShouldClose(window), GLFW_TRUE) << "a close request reaches GLFW and leaves the host be";
  EXPECT_TRUE(IsWindow(host));

  glfwDestroyWindow(window);
  expectHandedBack(host);
  EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(host, WM_GETICON, ICON_BIG, 0)), ownIcon)
      << "the host keeps no icon GLFW destroyed";
  // Asked about the pointer of a window already destroyed, the query answers GLFW_FALSE.
  EXPECT_EQ(glfwGetAdoptedWindowWin32(window, nullptr), GLFW_FALSE);
  // The streamed message is evaluated only when the check fails, that is when errors is not empty,
  // so front() then has an element.
  EXPECT_TRUE(errors.empty()) << errors.front().second;
}

TEST_F(AdoptTest, TerminateHandsTheHostBackToo) {
  HWND host = makeHost(WS_OVERLAPPEDWINDOW);
  SetPropW(host, L"Owner", reinterpret_cast<HANDLE>(0x1234));
  ASSERT_NE(glfwAdoptNativeWindow(native(host), nullptr), nullptr);
  // Terminating with an adopted window still live must restore the host as glfwDestroyWindow does.
  glfwTerminate();
  expectHandedBack(host);
  ASSERT_EQ(glfwInit(), GLFW_TRUE);  // for TearDown
}

TEST_F(AdoptTest, SizeMessagesOfTheHostReachTheSizeCallback) {
  HWND host = makeHost(WS_OVERLAPPEDWINDOW);
  GLFWwindow* window = glfwAdoptNativeWindow(native(host), nullptr);
  ASSERT_NE(window, nullptr);
  static int reported[2];
  reported[0] = reported[1] = -1;
  glfwSetWindowSizeCallback(window, [](GLFWwindow*, int w, int h) {
    reported[0] = w;
    reported[1] = h;
  });
  RECT rect{0, 0, 230, 170};
  // Computes the outer size that gives a 230x170 client area under the host's own style, so the
  // callback should report exactly 230x170.
  AdjustWindowRectEx(&rect, WS_OVERLAPPEDWINDOW, FALSE, 0);
  SetWindowPos(host, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top, SWP_NOMOVE | SWP_NOZORDER);
  glfwPollEvents();
  EXPECT_EQ(reported[0], 230);
  EXPECT_EQ(reported[1], 170);
}

struct StyleCase {
  const char* name;
  DWORD style;
  DWORD exStyle;
  bool child;
  // Each of these holds the GLFW_TRUE or GLFW_FALSE value expected from glfwGetWindowAttrib.
  int resizable, decorated, floating, maximized, iconified;
};

class AdoptStyleTest : public AdoptTest, public ::testing::WithParamInterface<StyleCase> {};

TEST_P(AdoptStyleTest, FlagsFollowTheHost) {
  const StyleCase c = GetParam();
  // A WS_CHILD host needs a parent window, so the child row gets a 300x200 one.
  HWND parent = c.child ? makeHost(WS_OVERLAPPEDWINDOW, 0, nullptr, 300, 200) : nullptr;
  HWND host = makeHost(c.style, c.exStyle, parent);
  ASSERT_NE(host, nullptr);
  glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);  // flags only; contexts have a test of their own
  GLFWwindow* window = glfwAdoptNativeWindow(native(host), nullptr);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(glfwGetWindowAttrib(window, GLFW_RESIZABLE), c.resizable);
  EXPECT_EQ(glfwGetWindowAttrib(window, GLFW_DECORATED), c.decorated);
  EXPECT_EQ(glfwGetWindowAttrib(window, GLFW_FLOATING), c.floating);
  EXPECT_EQ(glfwGetWindowAttrib(window, GLFW_MAXIMIZED), c.maximized);
  EXPECT_EQ(glfwGetWindowAttrib(window, GLFW_ICONIFIED), c.iconified);
  EXPECT_EQ(glfwGetWindowAttrib(window, GLFW_CLIENT_API), GLFW_NO_API);
  glfwDestroyWindow(window);
  // Without a context, destruction still restores the host's own procedure.
  EXPECT_EQ(GetWindowLongPtrW(host, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(hostProc));
}

// As the rows show, resizable follows WS_THICKFRAME, which WS_OVERLAPPEDWINDOW includes; decorated
// follows a caption or a border; floating follows WS_EX_TOPMOST; and maximized and iconified
// follow WS_MAXIMIZE and WS_MINIMIZE.
INSTANTIATE_TEST_SUITE_P(
    Styles, AdoptStyleTest,
    ::testing::Values(
        //    name         style                               exStyle   child   R  D  F  Max Min
        StyleCase{"ThickFrame", WS_OVERLAPPEDWINDOW, 0, false, 1, 1, 0, 0, 0},
        StyleCase{"BorderOnly", WS_POPUP | WS_BORDER, 0, false, 0, 1, 0, 0, 0},
        StyleCase{"PlainChild", WS_CHILD, 0, true, 0, 0, 0, 0, 0},
        StyleCase{"Topmost", WS_POPUP, WS_EX_TOPMOST, false, 0, 0, 1, 0, 0},
        StyleCase{"Maximised", WS_OVERLAPPEDWINDOW | WS_MAXIMIZE, 0, false, 1, 1, 0, 1, 0},
        StyleCase{"Minimised", WS_OVERLAPPEDWINDOW | WS_MINIMIZE, 0, false, 1, 1, 0, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

struct ApiCase {
  const char* name;
  int client, source;
  bool adopts;
};

class AdoptApiTest : public AdoptTest, public ::testing::WithParamInterface<ApiCase> {};

TEST_P(AdoptApiTest, ContextByTheHintedApi) {
  const ApiCase c = GetParam();
  HWND host = makeHost(WS_OVERLAPPEDWINDOW);
  SetPropW(host, L"Owner", reinterpret_cast<HANDLE>(0x1234));
  glfwWindowHint(GLFW_CLIENT_API, c.client);
  glfwWindowHint(GLFW_CONTEXT_CREATION_API, c.source);
  GLFWwindow* window = glfwAdoptNativeWindow(native(host), nullptr);
  // Both branches end in expectHandedBack, so a refused context must restore the host exactly as a
  // destroyed window does.
  if (c.adopts) {
    ASSERT_NE(window, nullptr) << (errors.empty() ? "" : errors.back().second);
    EXPECT_EQ(glfwGetWindowAttrib(window, GLFW_CLIENT_API), c.client);
    // With no client API there is no context, so the creation API is checked only when one was
    // made.
    if (c.client != GLFW_NO_API) {
      EXPECT_EQ(glfwGetWindowAttrib(window, GLFW_CONTEXT_CREATION_API), c.source);
    }
    glfwDestroyWindow(window);
  } else {
    // No such library under this system: the failure is reported and the host restored.
    EXPECT_EQ(window, nullptr);
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.back().first, GLFW_API_UNAVAILABLE) << errors.back().second;
  }
  expectHandedBack(host);
}

// Only the native creation API adopts here; EGL and OSMesa rows expect GLFW_API_UNAVAILABLE.
INSTANTIATE_TEST_SUITE_P(Apis, AdoptApiTest,
                         ::testing::Values(ApiCase{"Wgl", GLFW_OPENGL_API, GLFW_NATIVE_CONTEXT_API, true},
                                           ApiCase{"NoApi", GLFW_NO_API, GLFW_NATIVE_CONTEXT_API, true},
                                           ApiCase{"Egl", GLFW_OPENGL_API, GLFW_EGL_CONTEXT_API, false},
                                           ApiCase{"OsMesa", GLFW_OPENGL_API, GLFW_OSMESA_CONTEXT_API, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdoptTest, RefusesWhatGlfwCreateWindowRefuses) {
  HWND host = makeHost(WS_OVERLAPPEDWINDOW);
  SetPropW(host, L"Owner", reinterpret_cast<HANDLE>(0x1234));
  // Sharing with a window that has no context.
  HWND other = makeHost(WS_OVERLAPPEDWINDOW);
  glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
  // A window adopted with GLFW_NO_API has no context, so sharing with it must fail with
  // GLFW_NO_WINDOW_CONTEXT.
  GLFWwindow* contextless = glfwAdoptNativeWindow(native(other), nullptr);
  ASSERT_NE(contextless, nullptr);
  // OpenGL is hinted again so the refusal that follows comes from the share, not from the client
  // API.
  glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_API);
  EXPECT_EQ(glfwAdoptNativeWindow(native(host), contextless), nullptr);
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors.back().first, GLFW_NO_WINDOW_CONTEXT);
  // A context configuration glfwCreateWindow would not take either.
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 5);  // there never was an OpenGL 2.5
  EXPECT_EQ(glfwAdoptNativeWindow(native(host), nullptr), nullptr);
  // errors is known to be non-empty from the check after the first refusal, so back() is the
  // newest error.
  EXPECT_EQ(errors.back().first, GLFW_INVALID_VALUE);
  // After two refused adoptions the host must carry no trace of either.
  expectHandedBack(host);
}

TEST_F(AdoptTest, NamesNoWindow) {
  HWND gone = makeHost(WS_OVERLAPPEDWINDOW);
  DestroyWindow(gone);
  // Both a null handle and a destroyed one must give exactly one GLFW_PLATFORM_ERROR; errors is
  // cleared per handle so the count belongs to that handle.
  for (HWND handle : {static_cast<HWND>(nullptr), gone}) {
    errors.clear();
    EXPECT_EQ(glfwAdoptNativeWindow(native(handle), nullptr), nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].first, GLFW_PLATFORM_ERROR);
  }
}

TEST_F(AdoptTest, HostOfNoSizeDrawsNothingAndKeepsGoing) {
  // A 0x0 popup: adoption still succeeds, and making the context current, swapping and polling
  // must all go through.
  HWND host = makeHost(WS_POPUP, 0, nullptr, 0, 0);
  GLFWwindow* window = glfwAdoptNativeWindow(native(host), nullptr);
  ASSERT_NE(window, nullptr) << (errors.empty() ? "" : errors.back().second);
  int width = -1, height = -1;
  glfwGetFramebufferSize(window, &width, &height);
  EXPECT_EQ(width, 0);
  EXPECT_EQ(height, 0);
  glfwMakeContextCurrent(window);
  glfwSwapBuffers(window);
  glfwPollEvents();
  glfwDestroyWindow(window);
  EXPECT_EQ(GetWindowLongPtrW(host, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(hostProc));
}

TEST_F(AdoptTest, DisabledOrDestroyedHostEndsThePreviewTest) {
  HWND host = makeHost(WS_OVERLAPPEDWINDOW);
  GLFWwindow* window = glfwAdoptNativeWindow(native(host), nullptr);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(platform::IsWindowEnabled(native(host)));
  // The host is enabled again before it is destroyed, so the false at the later check comes from
  // destruction alone.
  EnableWindow(host, FALSE);
  EXPECT_FALSE(platform::IsWindowEnabled(native(host)));
  EnableWindow(host, TRUE);
  DestroyWindow(host);
  EXPECT_FALSE(platform::IsWindowEnabled(native(host)));
  glfwDestroyWindow(window);  // on a host that is gone: nothing to hand back, nothing to crash
}

TEST_F(AdoptTest, PreviewWindowIsAChildOfOursCoveringTheHost) {
  HWND host = makeHost(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, nullptr, 200, 150);
  SetPropW(host, L"Owner", reinterpret_cast<HANDLE>(0x1234));
  // MakePreviewWindow takes the host's handle and returns a handle to a new child window it
  // creates inside the host.
  HWND child = reinterpret_cast<HWND>(MakePreviewWindow(native(host)));
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(GetAncestor(child, GA_PARENT), host);
  const LONG style = GetWindowLongW(child, GWL_STYLE);
  const LONG wanted = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  EXPECT_EQ(style & wanted, wanted);
  EXPECT_EQ(style & (WS_CAPTION | WS_THICKFRAME | WS_BORDER | WS_SYSMENU), 0) << "borderless and captionless";
  DWORD owner = 0;
  GetWindowThreadProcessId(child, &owner);
  EXPECT_EQ(owner, GetCurrentProcessId());
  RECT hostClient, childClient, childWindow;
  GetClientRect(host, &hostClient);
  GetClientRect(child, &childClient);
  GetWindowRect(child, &childWindow);
  // The window rectangle is in screen coordinates; mapping its two corners into the host's client
  // coordinates must give origin (0,0).
  MapWindowPoints(nullptr, host, reinterpret_cast<POINT*>(&childWindow), 2);
  EXPECT_EQ(childWindow.left, 0);
  EXPECT_EQ(childWindow.top, 0);
  // The child is borderless, so matching client sizes means it covers the host's client area
  // exactly.
  EXPECT_EQ(childClient.right, hostClient.right);
  EXPECT_EQ(childClient.bottom, hostClient.bottom);

  // Only the child is adopted, which is why the host can be checked as untouched right after.
  GLFWwindow* window = glfwAdoptNativeWindow(native(child), nullptr);
  ASSERT_NE(window, nullptr) << (errors.empty() ? "" : errors.back().second);
  static int reported[2];
  reported[0] = reported[1] = -1;
  glfwSetWindowSizeCallback(window, [](GLFWwindow*, int w, int h) {
    reported[0] = w;
    reported[1] = h;
  });
  // The host's own procedure and properties stay: only our child changed hands.
  expectHandedBack(host);

  // The host is resized by its owner, who never touches our child: the loop's follow does.
  RECT rect{0, 0, 260, 110};
  AdjustWindowRectEx(&rect, WS_OVERLAPPEDWINDOW, FALSE, 0);
  SetWindowPos(host, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top, SWP_NOMOVE | SWP_NOZORDER);
  // FollowPreviewHost resizes the child to the host's new client area and the size callback
  // reports it; it returns true while the child lives.
  EXPECT_TRUE(FollowPreviewHost(window));
  GetClientRect(child, &childClient);
  EXPECT_EQ(childClient.right, 260);
  EXPECT_EQ(childClient.bottom, 110);
  EXPECT_EQ(reported[0], 260);
  EXPECT_EQ(reported[1], 110);
  EXPECT_TRUE(FollowPreviewHost(window)) << "nothing changed: still running";

  // Closed by the host: a close request GLFW sees; the child stays until the process ends.
  PostMessageW(child, WM_CLOSE, 0, 0);
  glfwPollEvents();
  EXPECT_EQ(glfwWindowShouldClose(window), GLFW_TRUE);
  EXPECT_TRUE(IsWindow(child));
  // Destroyed by the host: the run is over.
  DestroyWindow(child);
  // Once the child is destroyed, the follow returns false, and the host is left alive.
  EXPECT_FALSE(FollowPreviewHost(window));
  EXPECT_TRUE(IsWindow(host));
  EXPECT_TRUE(errors.empty()) << errors.front().second;
}

TEST_F(AdoptTest, PreviewWindowNeedsAHost) {
  HWND gone = makeHost(WS_OVERLAPPEDWINDOW);
  DestroyWindow(gone);
  for (HWND handle : {static_cast<HWND>(nullptr), gone}) {
    // A null or destroyed parent gives handle 0: no child is made.
    EXPECT_EQ(MakePreviewWindow(native(handle)), 0u) << "no window of our own without a parent";
  }
}

// The guard held by "another process" (a handle of the test's own), released after a while
// or not at all, while the host is live or not.
struct GuardCase {
  const char* name;
  // 0 creates no event, so the guard is free; a positive value closes the event on a thread after
  // that many milliseconds; -1 keeps it until after the wait.
  int releaseAfterMs;  // -1: held throughout
  bool hostEnabled;
  bool acquired;
  int atLeastMs, atMostMs;
};

class GuardWaitTest : public ::testing::TestWithParam<GuardCase> {};

TEST_P(GuardWaitTest, WaitsForTheHolderWhileTheHostLives) {
  const GuardCase c = GetParam();
  const std::wstring name =
      L"LUMIVANE_TEST_WAIT_" + std::to_wstring(std::chrono::steady_clock::now().time_since_epoch().count());
  HANDLE held = c.releaseAfterMs == 0 ? nullptr : CreateEventW(nullptr, TRUE, FALSE, name.c_str());
  HWND host = CreateWindowExW(0, hostClass(), L"guard host", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  if (!c.hostEnabled) EnableWindow(host, FALSE);
  std::thread releaser;
  if (c.releaseAfterMs > 0) {
    // The thread captures c and held by reference; it is joined before either goes out of scope.
    releaser = std::thread([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(c.releaseAfterMs));
      CloseHandle(held);
    });
  }
  // Copies each wide character into a char; this is exact because the name is ASCII.
  const std::string narrow(name.begin(), name.end());
  const auto start = std::chrono::steady_clock::now();
  // The host is passed so the wait can stop early when the host is disabled; 600 ms is the longest
  // it waits.
  const bool acquired = WaitForInstanceGuard(narrow.c_str(), reinterpret_cast<NativeWindow>(host), 600);
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  if (releaser.joinable()) releaser.join();
  // A guard held throughout is released only after the wait has returned, so the wait saw it held
  // for its whole length.
  if (c.releaseAfterMs < 0) CloseHandle(held);
  DestroyWindow(host);
  EXPECT_EQ(acquired, c.acquired);
  EXPECT_GE(ms, c.atLeastMs);
  EXPECT_LE(ms, c.atMostMs);
}

// Free succeeds at once; released at 250 ms it succeeds between 240 and 500 ms; held throughout it
// fails after the full 600 ms; with the host disabled it gives up at once even though the guard is
// held.
INSTANTIATE_TEST_SUITE_P(Cases, GuardWaitTest,
                         ::testing::Values(
                             //        name                  release  host   taken  at least, most (ms; the wait is 600)
                             GuardCase{"Free", 0, true, true, 0, 100},
                             GuardCase{"ReleasedDuringTheWait", 250, true, true, 240, 500},
                             GuardCase{"HeldThroughout", -1, true, false, 590, 900},
                             GuardCase{"HostDisabled", -1, false, false, 0, 100}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
