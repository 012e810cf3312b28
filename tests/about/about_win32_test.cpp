// The Win32 About window in a real (Wine or Windows) session: placement, controls, fonts,
// colours, the painted client area, the button, closing, and the failure paths.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "about/about.h"
#include "about/win32/about_win32.h"
#include "support/test_support.h"

namespace {

// The same recorder as in the platform-free tests, but it keeps the owner as an HWND so it can be
// compared with the About window's handle.
struct OpenedLink {
  HWND owner = nullptr;
  std::string link;
  int calls = 0;
};
OpenedLink opened;
void recordLink(NativeWindow owner, const char* link) {
  opened.owner = reinterpret_cast<HWND>(owner);
  opened.link = link;
  ++opened.calls;
}

// The test executable's instance, under which Create registers its window class and TearDown
// unregisters it.
HINSTANCE thisModule() { return GetModuleHandleA(nullptr); }

// Handles what is queued, up to the quit message; true when the quit message came.
bool pumpUntilQuit(DWORD timeoutMs) {
  // Subtracting unsigned tick counts still gives the elapsed time when GetTickCount wraps.
  // Sleep(5) keeps the outer loop from spinning between messages, and false means the timeout
  // passed without a quit message.
  const DWORD start = GetTickCount();
  MSG message;
  while (GetTickCount() - start < timeoutMs) {
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) return true;
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    Sleep(5);
  }
  return false;
}

// Dispatches everything already queued without waiting. A quit message found here is passed over
// rather than dispatched, so only painting and control messages run.
void pumpPending() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

// Each test gets a newly created About window, with the link opener replaced and message boxes
// captured. TearDown destroys the window if it is still there, waits for the quit message that
// destruction posts, unregisters the class and clears the global handles, so the next Create can
// register again.
class AboutWin32 : public ::testing::Test {
 protected:
  // Hidden unless the test looks at the screen: Wine waits two seconds for a window manager
  // when a shown window goes away on a bare X server.
  virtual int showCommand() const { return SW_HIDE; }

  // boxes_ is a member and is already capturing before SetUp runs, so a box shown during Create is
  // caught, and the last assertion fails the test if one was shown.
  void SetUp() override {
    opened = OpenedLink{};
    previousOpener_ = about::SetLinkOpener(recordLink);
    about_.Create(thisModule(), showCommand());
    // Create records its handles in the global gAboutHandles, not in the object, so tests read the
    // window and its controls from there.
    window_ = gAboutHandles.window;
    ASSERT_NE(window_, nullptr);
    ASSERT_TRUE(boxes_.boxes.empty());
  }
  void TearDown() override {
    // The window may already be gone, closed by WM_CLOSE or Escape in the test.
    if (IsWindow(window_)) DestroyWindow(window_);
    // Takes the quit message left by the window's destruction, so it cannot end the message loop
    // of a later test.
    pumpUntilQuit(2000);
    // Left registered, the class would make the next Create fail, as the ClassAlreadyRegistered
    // failure case shows.
    UnregisterClassA(about_.windowClassName, thisModule());
    gAboutHandles = AboutHandles{};
    about::SetLinkOpener(previousOpener_);
  }

  // GetWindowRect gives screen coordinates; mapping both corners, two POINTs, into the About
  // window gives the child's rectangle in its parent's client coordinates.
  RECT childRect(HWND child) {
    RECT rect;
    GetWindowRect(child, &rect);
    MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
  }

  // Members are built in declaration order, so the box capture exists before the AboutWindow
  // object.
  MessageBoxCapture boxes_;
  AboutWindow about_;
  HWND window_ = nullptr;
  about::LinkOpener previousOpener_ = nullptr;
};

// Tests that read painted pixels need a visible window; SW_SHOWNOACTIVATE shows it without taking
// the focus.
class AboutWin32Shown : public AboutWin32 {
 protected:
  int showCommand() const override { return SW_SHOWNOACTIVATE; }
};

// The expected origin is computed with the platform-free CenteredOrigin from the primary screen's
// size, so only the window's use of that placement is checked here; the arithmetic itself is
// covered by the platform-free tests.
TEST_F(AboutWin32, FixedSizeWindowCentredOnTheScreenWithACloseBoxOnly) {
  HDC screen = GetDC(nullptr);
  const about::Point origin = about::CenteredOrigin(GetDeviceCaps(screen, HORZRES), GetDeviceCaps(screen, VERTRES));
  ReleaseDC(nullptr, screen);
  RECT outer;
  GetWindowRect(window_, &outer);
  EXPECT_EQ(outer.left, origin.x);
  EXPECT_EQ(outer.top, origin.y);
  EXPECT_EQ(outer.right - outer.left, 400);
  EXPECT_EQ(outer.bottom - outer.top, 300);

  // A caption with a close box, and no sizing frame, minimise or maximise box: the window's size
  // is fixed.
  const LONG style = GetWindowLongA(window_, GWL_STYLE);
  EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_FALSE(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_CHILD));

  char text[64] = {};
  GetWindowTextA(window_, text, sizeof(text));
  EXPECT_STREQ(text, "About");
  GetClassNameA(window_, text, sizeof(text));
  EXPECT_STREQ(text, "NorvantisWindowClass");
}

// handle is a pointer to a member of AboutHandles, so a single case table can pick which global
// handle each case checks.
struct ControlCase {
  const char* name;
  HWND AboutHandles::*handle;
  const char* className;
  const char* text;  // null: the window's notice
  about::ControlLayout layout;
  about::FontLayout font;
  bool tabStop;
};

class AboutWin32Controls : public AboutWin32, public ::testing::WithParamInterface<ControlCase> {};

// Class names are compared without regard to case, because the system may report a control's class
// in a different case than it was created with.
TEST_P(AboutWin32Controls, PlacedNamedAndLetteredAsLaidOut) {
  const ControlCase& c = GetParam();
  HWND control = gAboutHandles.*c.handle;
  ASSERT_TRUE(IsWindow(control));
  EXPECT_EQ(GetParent(control), window_);

  char text[256] = {};
  GetClassNameA(control, text, sizeof(text));
  EXPECT_EQ(lstrcmpiA(text, c.className), 0) << text;
  GetWindowTextA(control, text, sizeof(text));
  EXPECT_STREQ(text, c.text != nullptr ? c.text : about_.infoText);
  EXPECT_EQ(GetDlgCtrlID(control), c.layout.id);

  const RECT rect = childRect(control);
  EXPECT_EQ(rect.left, c.layout.x);
  EXPECT_EQ(rect.top, c.layout.y);
  EXPECT_EQ(rect.right - rect.left, c.layout.width);
  EXPECT_EQ(rect.bottom - rect.top, c.layout.height);

  const LONG style = GetWindowLongA(control, GWL_STYLE);
  EXPECT_TRUE(style & WS_CHILD);
  EXPECT_TRUE(style & WS_VISIBLE);  // shown with the window
  EXPECT_EQ((style & WS_TABSTOP) != 0, c.tabStop);
  // Masking out WS_EX_NOPARENTNOTIFY, the only extended style allowed, the remaining extended
  // style bits must all be clear.
  EXPECT_EQ(GetWindowLongA(control, GWL_EXSTYLE) & ~WS_EX_NOPARENTNOTIFY, 0);

  // WM_GETFONT returns the font set on the control; a null result would mean the control is
  // drawing with the system font.
  HFONT font = reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0));
  ASSERT_NE(font, nullptr);
  LOGFONTA logFont{};
  ASSERT_EQ(GetObjectA(font, sizeof(logFont), &logFont), static_cast<int>(sizeof(logFont)));
  EXPECT_EQ(logFont.lfHeight, c.font.height);
  EXPECT_EQ(logFont.lfWidth, c.font.width);
  EXPECT_EQ(logFont.lfWeight, c.font.weight);
  EXPECT_EQ(logFont.lfUnderline != 0, c.font.underline);
  EXPECT_EQ(logFont.lfItalic, 0);
  EXPECT_EQ(logFont.lfStrikeOut, 0);
  EXPECT_EQ(logFont.lfCharSet, DEFAULT_CHARSET);
  EXPECT_EQ(logFont.lfOutPrecision, OUT_OUTLINE_PRECIS);
  EXPECT_EQ(logFont.lfQuality, CLEARTYPE_QUALITY);
  EXPECT_EQ(logFont.lfPitchAndFamily, VARIABLE_PITCH);
  EXPECT_STREQ(logFont.lfFaceName, "Arial");
}

INSTANTIATE_TEST_SUITE_P(
    Controls, AboutWin32Controls,
    ::testing::Values(
        ControlCase{"Notice", &AboutHandles::notice, "Static", nullptr, about::kNoticeControl, about::kNormalFont, true},
        ControlCase{"Title", &AboutHandles::title, "Static", "Lumivane 3D Screensaver", about::kTitleControl,
                    about::kTitleFont, true},
        ControlCase{"Button", &AboutHandles::button, "Button", "Visit website", about::kWebsiteButton,
                    about::kNormalFont, false}),
    [](const ::testing::TestParamInfo<ControlCase>& info) { return std::string(info.param.name); });

// At every DPI the controls sit where the scaled layout puts them, with fonts of the scaled
// size, and every text fits its control: no line is cut or wrapped.
class AboutWin32Dpi : public AboutWin32, public ::testing::WithParamInterface<int> {};

// LayOutAboutWindow re-lays out the existing window at the given DPI. Expected rectangles and font
// heights come from the same ScaleToDpi applied to the 96-DPI layout, and then each control's text
// is measured in its own font.
TEST_P(AboutWin32Dpi, ControlsScaleAndTheirTextsFit) {
  const int dpi = GetParam();
  LayOutAboutWindow(dpi);
  // The texts are null here because the check reads each control's actual text instead of
  // comparing it.
  for (const ControlCase& c :
       {ControlCase{"Notice", &AboutHandles::notice, "Static", nullptr, about::kNoticeControl, about::kNormalFont,
                    true},
        ControlCase{"Title", &AboutHandles::title, "Static", nullptr, about::kTitleControl, about::kTitleFont, true},
        ControlCase{"Button", &AboutHandles::button, "Button", nullptr, about::kWebsiteButton, about::kNormalFont,
                    false}}) {
    SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(dpi) + " DPI");
    HWND control = gAboutHandles.*c.handle;
    const about::ControlLayout at = about::ScaleToDpi(c.layout, dpi);
    const RECT rect = childRect(control);
    EXPECT_EQ(rect.left, at.x);
    EXPECT_EQ(rect.top, at.y);
    EXPECT_EQ(rect.right - rect.left, at.width);
    EXPECT_EQ(rect.bottom - rect.top, at.height);

    HFONT font = reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr);
    LOGFONTA logFont{};
    ASSERT_EQ(GetObjectA(font, sizeof(logFont), &logFont), static_cast<int>(sizeof(logFont)));
    EXPECT_EQ(logFont.lfHeight, about::ScaleToDpi(c.font.height, dpi));

    char text[256] = {};
    GetWindowTextA(control, text, sizeof(text));
    // The control's font is selected into its DC so DrawText measures with it; the previous object
    // is put back before the DC is released.
    HDC dc = GetDC(control);
    HGDIOBJ previous = SelectObject(dc, font);
    RECT needed{0, 0, 0, 0};
    // Lines as written (the notice has three), none broken: the widest must fit as it is.
    DrawTextA(dc, text, -1, &needed, DT_CALCRECT | DT_NOPREFIX);
    SelectObject(dc, previous);
    ReleaseDC(control, dc);
    // With DT_CALCRECT and no DT_WORDBREAK, DrawText grows the empty rectangle to the widest line
    // and the total height of all lines.
    EXPECT_LE(needed.right - needed.left, at.width) << text;
    EXPECT_LE(needed.bottom - needed.top, at.height) << text;
  }
}

// 100 %, 125 %, 150 % and 200 % of the base 96 DPI.
INSTANTIATE_TEST_SUITE_P(Dpis, AboutWin32Dpi, ::testing::Values(96, 120, 144, 192));

// WM_DPICHANGED is sent directly with a suggested 800 x 600 rectangle for 192 DPI. The window must
// take that size, record the new DPI and lay out its controls again, so the button's x doubles.
TEST_F(AboutWin32, MovedToAMonitorOfAnotherDpiItTakesTheSuggestedSizeAndLayout) {
  RECT suggested{100, 50, 100 + 800, 50 + 600};
  SendMessageA(window_, WM_DPICHANGED, MAKEWPARAM(192, 192), reinterpret_cast<LPARAM>(&suggested));
  RECT outer;
  GetWindowRect(window_, &outer);
  EXPECT_EQ(outer.right - outer.left, 800);
  EXPECT_EQ(outer.bottom - outer.top, 600);
  EXPECT_EQ(gAboutHandles.dpi, 192);
  EXPECT_EQ(childRect(gAboutHandles.button).left, 2 * about::kWebsiteButton.x);
}

// The text colour one static control must get while painting.
struct StaticColourCase {
  const char* name;
  HWND AboutHandles::*handle;
  about::Rgb text;
};

class AboutWin32StaticColours : public AboutWin32, public ::testing::WithParamInterface<StaticColourCase> {};

// The message is sent as a static sends it before it paints. The DC gets arbitrary colours first,
// so the test fails unless the handler sets both the text and background colours itself; the
// returned brush must be solid and of the background colour.
TEST_P(AboutWin32StaticColours, TextColourOnTheBackgroundBrush) {
  const StaticColourCase& c = GetParam();
  HDC dc = GetDC(gAboutHandles.*c.handle);
  SetTextColor(dc, RGB(1, 2, 3));
  SetBkColor(dc, RGB(4, 5, 6));
  HBRUSH brush = reinterpret_cast<HBRUSH>(SendMessageA(window_, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                                       reinterpret_cast<LPARAM>(gAboutHandles.*c.handle)));
  // The same background colour the painted window is checked against.
  const COLORREF background = RGB(177, 232, 179);
  EXPECT_EQ(GetTextColor(dc), RGB(c.text.red, c.text.green, c.text.blue));
  EXPECT_EQ(GetBkColor(dc), background);
  ReleaseDC(gAboutHandles.*c.handle, dc);
  LOGBRUSH logBrush{};
  ASSERT_EQ(GetObjectA(brush, sizeof(logBrush), &logBrush), static_cast<int>(sizeof(logBrush)));
  EXPECT_EQ(logBrush.lbStyle, static_cast<UINT>(BS_SOLID));
  EXPECT_EQ(logBrush.lbColor, background);
}

INSTANTIATE_TEST_SUITE_P(Statics, AboutWin32StaticColours,
                         ::testing::Values(StaticColourCase{"TitleBlack", &AboutHandles::title, {0, 0, 0}},
                                           StaticColourCase{"NoticeBlue", &AboutHandles::notice, {0, 51, 255}}),
                         [](const ::testing::TestParamInfo<StaticColourCase>& info) {
                           return std::string(info.param.name);
                         });

// The picture is a 110 x 83 bitmap, and the window must paint it at kPictureX, kPictureY over the
// background colour.
TEST_F(AboutWin32Shown, PaintsTheBackgroundAndThePictureAtItsPlace) {
  EXPECT_TRUE(IsWindowVisible(window_));
  ASSERT_NE(gAboutHandles.picture, nullptr);
  BITMAP bitmap{};
  ASSERT_TRUE(GetObjectA(gAboutHandles.picture, sizeof(bitmap), &bitmap));
  EXPECT_EQ(bitmap.bmWidth, 110);
  EXPECT_EQ(bitmap.bmHeight, 83);

  // RDW_UPDATENOW paints the window and all its children before returning; pumpPending then runs
  // anything the paint queued.
  RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE | RDW_ALLCHILDREN);
  pumpPending();
  HDC windowDc = GetDC(window_);
  HDC pictureDc = CreateCompatibleDC(windowDc);
  HGDIOBJ previous = SelectObject(pictureDc, gAboutHandles.picture);
  const COLORREF background = RGB(177, 232, 179);
  // Corners of the client area that no control covers, and just outside the picture.
  const POINT backgroundPoints[] = {{2, 2}, {100, 120}, {380, 120}, {5, 260}, {141, 60}, {252, 60}, {150, 54}, {150, 138}};
  for (const POINT& p : backgroundPoints) {
    EXPECT_EQ(GetPixel(windowDc, p.x, p.y), background) << p.x << "," << p.y;
  }
  int compared = 0;
  // Samples every 9th column and every 7th row: 13 columns (0 to 108) times 12 rows (0 to 77) give
  // 156 samples, which is why more than 100 are expected.
  for (int y = 0; y < bitmap.bmHeight; y += 7) {
    for (int x = 0; x < bitmap.bmWidth; x += 9) {
      // Each window pixel at the picture's offset must equal the bitmap's own pixel, read through
      // a memory DC that has the bitmap selected.
      EXPECT_EQ(GetPixel(windowDc, about::kPictureX + x, about::kPictureY + y), GetPixel(pictureDc, x, y))
          << x << "," << y;
      ++compared;
    }
  }
  EXPECT_GT(compared, 100);
  SelectObject(pictureDc, previous);
  DeleteDC(pictureDc);
  ReleaseDC(window_, windowDc);
}

// wParam packs the control id in its low word and the notification code in its high word.
struct CommandCase {
  const char* name;
  WPARAM wParam;
  bool opens;
};

class AboutWin32Commands : public AboutWin32, public ::testing::WithParamInterface<CommandCase> {};

// lParam is always the button's handle, so the outcome depends only on the id and the code: only a
// click opens the link, and the window stays open in every case.
TEST_P(AboutWin32Commands, OnlyAButtonClickOpensTheLinkAndTheWindowStays) {
  SendMessageA(window_, WM_COMMAND, GetParam().wParam, reinterpret_cast<LPARAM>(gAboutHandles.button));
  EXPECT_EQ(opened.calls, GetParam().opens ? 1 : 0);
  EXPECT_TRUE(IsWindow(window_));
}

INSTANTIATE_TEST_SUITE_P(
    Commands, AboutWin32Commands,
    ::testing::Values(CommandCase{"Click", MAKEWPARAM(10, BN_CLICKED), true},
                      CommandCase{"FocusOfTheButton", MAKEWPARAM(10, BN_SETFOCUS), false},
                      CommandCase{"DoubleClick", MAKEWPARAM(10, BN_DOUBLECLICKED), false},
                      CommandCase{"TitleId", MAKEWPARAM(30, 0), false}, CommandCase{"Zero", 0, false}),
    [](const ::testing::TestParamInfo<CommandCase>& info) { return std::string(info.param.name); });

// BM_CLICK makes the button go through a press and release, so it sends BN_CLICKED to its parent
// the way a real click does; the link must open owned by the About window.
TEST_F(AboutWin32, ClickingTheButtonOpensTheSiteOwnedByTheWindow) {
  SendMessageA(gAboutHandles.button, BM_CLICK, 0, 0);
  pumpPending();
  EXPECT_EQ(opened.calls, 1);
  EXPECT_EQ(opened.owner, window_);
  EXPECT_EQ(opened.link, "https://www.lumivane.net/?utm_source=About");
  EXPECT_TRUE(IsWindow(window_));
}

// The mouse messages go to the notice itself; the notice's id matches the button's, yet no link
// may open.
TEST_F(AboutWin32, ClickingTheNoticeDoesNothingAlthoughItSharesTheButtonsId) {
  const LPARAM inside = MAKELPARAM(10, 10);
  SendMessageA(gAboutHandles.notice, WM_LBUTTONDOWN, MK_LBUTTON, inside);
  SendMessageA(gAboutHandles.notice, WM_LBUTTONUP, 0, inside);
  pumpPending();
  EXPECT_EQ(opened.calls, 0);
}

// Ends a message loop that would otherwise run on; the code 99 tells this quit apart from the
// window's own.
void CALLBACK quitLoop(HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(99); }

// WM_CLOSE is posted so the message loop handles it. Ending in under 4 seconds, before the
// 5-second guard fires, shows that the window's own quit message ended the loop.
TEST_F(AboutWin32, CloseDestroysTheWindowAndEndsTheLoop) {
  PostMessageA(window_, WM_CLOSE, 0, 0);
  // The loop must end by itself; a timer ends a loop that would not, so the test fails instead of hanging.
  const UINT_PTR guard = SetTimer(nullptr, 0, 5000, quitLoop);
  const DWORD start = GetTickCount();
  about_.RunMessageLoop();
  KillTimer(nullptr, guard);
  EXPECT_LT(GetTickCount() - start, 4000u);
  EXPECT_FALSE(IsWindow(window_));
  EXPECT_EQ(opened.calls, 0);
}

// Escape closes the window as it closes any About box: also when the button, clicked just
// before, has the focus and so receives the key. Other keys leave it open.
struct KeyCase {
  const char* name;
  HWND AboutHandles::*target;
  WPARAM key;
  bool closes;
};

class AboutWin32Keys : public AboutWin32, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(AboutWin32Keys, EscapeClosesTheWindowWhereverTheFocusIs) {
  const KeyCase& c = GetParam();
  // lParam 1 is a repeat count of one. Posting to the button stands for the button having the
  // focus.
  PostMessageA(gAboutHandles.*c.target, WM_KEYDOWN, c.key, 1);
  // Queued behind the key: ends a loop that the key left running.
  if (!c.closes) PostQuitMessage(0);
  const UINT_PTR guard = SetTimer(nullptr, 0, 5000, quitLoop);
  about_.RunMessageLoop();
  KillTimer(nullptr, guard);
  // The window must be destroyed exactly when the key is meant to close it.
  EXPECT_EQ(IsWindow(window_) == FALSE, c.closes);
  EXPECT_EQ(opened.calls, 0);
  // The loop took the window's quit message; one for TearDown's wait.
  if (c.closes) PostQuitMessage(0);
}

INSTANTIATE_TEST_SUITE_P(Keys, AboutWin32Keys,
                         ::testing::Values(KeyCase{"EscapeOnTheWindow", &AboutHandles::window, VK_ESCAPE, true},
                                           KeyCase{"EscapeOnTheButton", &AboutHandles::button, VK_ESCAPE, true},
                                           KeyCase{"OtherKeyOnTheWindow", &AboutHandles::window, 'A', false},
                                           KeyCase{"EnterOnTheButton", &AboutHandles::button, VK_RETURN, false}),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// Failures: the box, then the process ends with code 0 instead of waiting in a loop forever.
HHOOK creationBlocker = nullptr;
// A CBT hook: a nonzero return for HCBT_CREATEWND makes the creation fail. Only windows of the
// About class are refused, so the error box can still be created.
LRESULT CALLBACK refuseAboutWindow(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND) {
    char name[64] = {};
    GetClassNameA(reinterpret_cast<HWND>(wParam), name, sizeof(name));
    if (lstrcmpA(name, "NorvantisWindowClass") == 0) return 1;
  }
  return CallNextHookEx(creationBlocker, code, wParam, lParam);
}

// arrange sets up the failure before Create and undo reverts it afterwards; box is the text the
// error box must show.
struct FailureCase {
  const char* name;
  void (*arrange)();
  void (*undo)();
  const char* box;
};

class AboutWin32Failures : public ::testing::TestWithParam<FailureCase> {};

// While the catcher is in scope, ending the process comes back as a ProcessEnded exception
// carrying the exit code, so the test can check the code and carry on.
TEST_P(AboutWin32Failures, ShowTheErrorBoxAndEndTheProcessWithCodeZero) {
  const FailureCase& c = GetParam();
  c.arrange();
  MessageBoxCapture boxes;
  int endCode = -1;
  {
    ProcessEndCatcher catcher;
    AboutWindow about;
    try {
      about.Create(thisModule(), SW_SHOWNOACTIVATE);
    } catch (const ProcessEnded& ended) {
      endCode = ended.code;
    }
  }
  c.undo();
  // No fixture here: the class and the global handles are cleared by hand, so the next test can
  // register and create again.
  UnregisterClassA("NorvantisWindowClass", thisModule());
  gAboutHandles = AboutHandles{};
  EXPECT_EQ(endCode, 0);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, c.box);
  EXPECT_EQ(boxes.boxes[0].title, "Error!");
  // 0x30 is MB_ICONEXCLAMATION with MB_OK: a warning icon and a single OK button.
  EXPECT_EQ(boxes.boxes[0].style, 0x30u);
  // No About window may be left after the failure.
  EXPECT_EQ(FindWindowA(nullptr, "About"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, AboutWin32Failures,
    ::testing::Values(
        FailureCase{"ClassAlreadyRegistered",
                    [] {
                      // Registering the class first makes the About window's own registration
                      // fail.
                      WNDCLASSA taken{};
                      taken.lpfnWndProc = DefWindowProcA;
                      taken.hInstance = thisModule();
                      taken.lpszClassName = "NorvantisWindowClass";
                      RegisterClassA(&taken);
                    },
                    [] {}, "Window Registration Failed!"},
        FailureCase{"CreationRefused",
                    [] { creationBlocker = SetWindowsHookExA(WH_CBT, refuseAboutWindow, nullptr, GetCurrentThreadId()); },
                    [] {
                      UnhookWindowsHookEx(creationBlocker);
                      creationBlocker = nullptr;
                    },
                    "Window Creation Failed!"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

}  // namespace
