// A preview's failure box against its host window: the real box of the real system, with
// the host changed from a timer that runs inside the box's own message loop.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "support/test_support.h"

namespace {

enum class Host { Live, NoWindow };
enum class WhileUp { Answer, Destroy, Disable };

HWND gHost = nullptr;
WhileUp gAction = WhileUp::Answer;
bool gBoxSeen = false;

BOOL CALLBACK findBox(HWND window, LPARAM) {
  char className[16] = {};
  GetClassNameA(window, className, sizeof className);
  if (lstrcmpA(className, "#32770") != 0 || !IsWindowVisible(window)) return TRUE;
  gBoxSeen = true;
  switch (gAction) {
    case WhileUp::Answer: PostMessageA(window, WM_COMMAND, IDOK, 0); break;
    case WhileUp::Destroy: DestroyWindow(gHost); break;
    case WhileUp::Disable: EnableWindow(gHost, FALSE); break;
  }
  return FALSE;
}

// Acts once the box is on the screen.
void CALLBACK actOnBox(HWND, UINT, UINT_PTR, DWORD) {
  if (!gBoxSeen) EnumThreadWindows(GetCurrentThreadId(), findBox, 0);
}

HWND makeHost() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "LumivaneBoxHostTest";
  RegisterClassA(&wc);  // a second registration fails harmlessly
  return CreateWindowA("LumivaneBoxHostTest", "host", WS_OVERLAPPEDWINDOW, 0, 0, 160, 120, nullptr, nullptr,
                       wc.hInstance, nullptr);
}

struct Case {
  const char* what;
  Host host;
  WhileUp action;
  bool ends;     // the process ends (with code 0) instead of the box returning
  bool boxSeen;  // a box came up at all
};

TEST(PreviewBoxes, EndWithTheHost) {
  const Case cases[] = {
      {"a live host: the box waits for its answer", Host::Live, WhileUp::Answer, false, true},
      {"the host is destroyed while the box is up", Host::Live, WhileUp::Destroy, true, true},
      {"the host is disabled while the box is up", Host::Live, WhileUp::Disable, true, true},
      {"a handle of no window: no box, the run ends", Host::NoWindow, WhileUp::Answer, true, false},
  };
  for (const Case& c : cases) {
    gHost = c.host == Host::Live ? makeHost() : reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x7FFF1234));
    ASSERT_TRUE(c.host == Host::NoWindow || gHost != nullptr) << c.what;
    gAction = c.action;
    gBoxSeen = false;
    platform::SetMessageBoxHost(reinterpret_cast<NativeWindow>(gHost));
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, actOnBox);
    int endCode = -1;
    {
      ProcessEndCatcher catcher;
      try {
        platform::ShowMessageBox("Failed to open window", "Debug", platform::kIconInformation);
      } catch (const ProcessEnded& ended) {
        endCode = ended.code;
      }
    }
    KillTimer(nullptr, timer);
    platform::ClearMessageBoxHost();
    if (c.host == Host::Live && IsWindow(gHost)) DestroyWindow(gHost);
    EXPECT_EQ(endCode, c.ends ? 0 : -1) << c.what;
    EXPECT_EQ(gBoxSeen, c.boxSeen) << c.what;
  }
}

TEST(PreviewBoxes, WithoutAHostABoxIsAnOrdinaryBox) {
  gHost = nullptr;
  gAction = WhileUp::Answer;
  gBoxSeen = false;
  const UINT_PTR timer = SetTimer(nullptr, 0, 50, actOnBox);
  ProcessEndCatcher catcher;
  // Host 0 is still a host (a preview started with "/p 0"); without any host the box waits.
  EXPECT_NO_THROW(platform::ShowMessageBox("Failed to open window", "Debug", platform::kIconInformation));
  KillTimer(nullptr, timer);
  EXPECT_TRUE(gBoxSeen);
}

}  // namespace
