// The About window drawn with Win32 and GDI.
#include "about/win32/about_win32.h"

#include <shellapi.h>

#include "about/about.h"

AboutHandles gAboutHandles;

namespace {

COLORREF toColorRef(about::Rgb colour) { return RGB(colour.red, colour.green, colour.blue); }

HFONT createFont(const about::FontLayout& unscaled, int dpi) {
  const about::FontLayout font = about::ScaleToDpi(unscaled, dpi);
  return CreateFontA(font.height, font.width, 0, 0, font.weight, FALSE, font.underline ? TRUE : FALSE, FALSE,
                     DEFAULT_CHARSET, OUT_OUTLINE_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, VARIABLE_PITCH,
                     about::kFontFace);
}

HWND createControl(const char* className, const char* text, DWORD style, const about::ControlLayout& unscaled,
                   HINSTANCE instance) {
  const about::ControlLayout layout = about::ScaleToDpi(unscaled, gAboutHandles.dpi);
  return CreateWindowExA(0, className, text, style, layout.x, layout.y, layout.width, layout.height,
                         gAboutHandles.window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(layout.id)), instance,
                         nullptr);
}

void failAndEnd(const char* text) {
  platform::ShowMessageBox(text, "Error!", MB_ICONEXCLAMATION);
  // Without a window nothing could ever end the message loop.
  platform::EndProcess(0);
}

void paint(HWND window) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  RECT client;
  GetClientRect(window, &client);
  SetBkColor(dc, toColorRef(about::kBackgroundColour));
  ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &client, nullptr, 0, nullptr);
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ previous = SelectObject(memory, gAboutHandles.picture);
  BITMAP bitmap{};
  GetObjectA(gAboutHandles.picture, sizeof(bitmap), &bitmap);
  const int dpi = gAboutHandles.dpi;
  if (dpi == about::kBaseDpi) {
    BitBlt(dc, about::kPictureX, about::kPictureY, bitmap.bmWidth, bitmap.bmHeight, memory, 0, 0, SRCCOPY);
  } else {
    // The still grows with the text around it; HALFTONE keeps it smooth.
    SetStretchBltMode(dc, HALFTONE);
    SetBrushOrgEx(dc, 0, 0, nullptr);
    StretchBlt(dc, about::ScaleToDpi(about::kPictureX, dpi), about::ScaleToDpi(about::kPictureY, dpi),
               about::ScaleToDpi(bitmap.bmWidth, dpi), about::ScaleToDpi(bitmap.bmHeight, dpi), memory, 0, 0,
               bitmap.bmWidth, bitmap.bmHeight, SRCCOPY);
  }
  SelectObject(memory, previous);
  DeleteDC(memory);
  EndPaint(window, &paint);
}

}  // namespace

LRESULT CALLBACK AboutWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  static HBRUSH backgroundBrush = CreateSolidBrush(toColorRef(about::kBackgroundColour));
  switch (message) {
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_DPICHANGED: {
      // Moved to a monitor of another DPI: the size Windows suggests, and a layout for it.
      const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      LayOutAboutWindow(HIWORD(wParam));
      return 0;
    }
    case WM_DESTROY:
      DeleteObject(gAboutHandles.picture);
      PostQuitMessage(0);
      return 0;
    case WM_PAINT:
      paint(window);
      return 0;
    case WM_COMMAND:
      // Only a click of the button: its id with notification code 0 makes up the whole wParam.
      if (wParam == static_cast<WPARAM>(about::kWebsiteButton.id)) {
        about::OpenWebsite(reinterpret_cast<NativeWindow>(window));
      }
      return 0;
    case WM_CTLCOLORSTATIC: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      const bool isTitle = reinterpret_cast<HWND>(lParam) == gAboutHandles.title;
      SetTextColor(dc, toColorRef(isTitle ? about::kTitleColour : about::kNoticeColour));
      SetBkColor(dc, toColorRef(about::kBackgroundColour));
      return reinterpret_cast<LRESULT>(backgroundBrush);
    }
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

int AboutWindowDpi(HWND window) {
  // GetDpiForWindow exists from Windows 10 (1607) on; before it the system's DPI holds for
  // every monitor.
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  static const auto getDpiForWindow = reinterpret_cast<GetDpiForWindowFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), "GetDpiForWindow")));
  if (window != nullptr && getDpiForWindow != nullptr) {
    const UINT dpi = getDpiForWindow(window);
    if (dpi > 0) return static_cast<int>(dpi);
  }
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : about::kBaseDpi;
}

void LayOutAboutWindow(int dpi) {
  gAboutHandles.dpi = dpi;
  const struct {
    HWND control;
    const about::ControlLayout& layout;
  } controls[] = {{gAboutHandles.notice, about::kNoticeControl},
                  {gAboutHandles.title, about::kTitleControl},
                  {gAboutHandles.button, about::kWebsiteButton}};
  for (const auto& c : controls) {
    const about::ControlLayout at = about::ScaleToDpi(c.layout, dpi);
    if (c.control != nullptr) MoveWindow(c.control, at.x, at.y, at.width, at.height, TRUE);
  }
  HFONT normalFont = createFont(about::kNormalFont, dpi);
  HFONT titleFont = createFont(about::kTitleFont, dpi);
  SendMessageA(gAboutHandles.notice, WM_SETFONT, reinterpret_cast<WPARAM>(normalFont), TRUE);
  SendMessageA(gAboutHandles.title, WM_SETFONT, reinterpret_cast<WPARAM>(titleFont), TRUE);
  SendMessageA(gAboutHandles.button, WM_SETFONT, reinterpret_cast<WPARAM>(normalFont), TRUE);
  // The controls hold the new fonts now: the old ones can go.
  if (gAboutHandles.normalFont != nullptr) DeleteObject(gAboutHandles.normalFont);
  if (gAboutHandles.titleFont != nullptr) DeleteObject(gAboutHandles.titleFont);
  gAboutHandles.normalFont = normalFont;
  gAboutHandles.titleFont = titleFont;
  if (gAboutHandles.window != nullptr) InvalidateRect(gAboutHandles.window, nullptr, TRUE);
}

namespace about {
void OpenLinkWithSystem(NativeWindow owner, const char* link) {
  // A link that cannot be opened leaves the window as it is; nothing is reported.
  ShellExecuteA(reinterpret_cast<HWND>(owner), "open", link, nullptr, nullptr, SW_SHOWNORMAL);
}
}  // namespace about

void AboutWindow::Create(NativeInstance nativeInstance, int showCommand) {
  HINSTANCE instance = static_cast<HINSTANCE>(nativeInstance);
  HICON smallIcon = static_cast<HICON>(
      LoadImageA(GetModuleHandleA("user32.dll"), MAKEINTRESOURCEA(104), IMAGE_ICON, 16, 16, LR_SHARED));

  WNDCLASSA windowClass{};
  windowClass.style = 0;
  windowClass.lpfnWndProc = AboutWindowProc;
  windowClass.cbClsExtra = 0;
  windowClass.cbWndExtra = 0;
  windowClass.hInstance = instance;
  windowClass.hIcon = smallIcon;
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
  windowClass.lpszMenuName = nullptr;
  windowClass.lpszClassName = windowClassName;
  if (!RegisterClassA(&windowClass)) failAndEnd("Window Registration Failed!");

  // Sizes and positions are physical pixels, laid out for the screen's DPI. The manifest makes
  // the process aware of each monitor's DPI; a program without it (a test) is at least aware
  // of the system's.
  SetProcessDPIAware();

  HDC screen = GetDC(nullptr);
  gAboutHandles.dpi = AboutWindowDpi(nullptr);
  const int width = about::ScaleToDpi(about::kWindowWidth, gAboutHandles.dpi);
  const int height = about::ScaleToDpi(about::kWindowHeight, gAboutHandles.dpi);
  const about::Point origin =
      about::CenteredOrigin(GetDeviceCaps(screen, HORZRES), GetDeviceCaps(screen, VERTRES), width, height);
  ReleaseDC(nullptr, screen);

  // WS_SYSMENU alone: a caption with a close box, no minimise or maximise box, no sizing border.
  gAboutHandles.window = CreateWindowExA(0, windowClassName, caption, WS_SYSMENU, origin.x, origin.y, width, height,
                                         nullptr, nullptr, instance, nullptr);
  if (gAboutHandles.window == nullptr) failAndEnd("Window Creation Failed!");

  gAboutHandles.picture = static_cast<HBITMAP>(
      LoadImageA(instance, MAKEINTRESOURCEA(about::kPictureResource), IMAGE_BITMAP, 0, 0, LR_SHARED));

  const DWORD staticStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
  gAboutHandles.notice = createControl("static", "ST_U", staticStyle, about::kNoticeControl, instance);
  SetWindowTextA(gAboutHandles.notice, infoText);

  gAboutHandles.title = createControl("static", "ST_U", staticStyle, about::kTitleControl, instance);
  SetWindowTextA(gAboutHandles.title, titleText);

  gAboutHandles.button = createControl("BUTTON", buttonCaption, WS_CHILD | WS_VISIBLE, about::kWebsiteButton, instance);
  // The monitor the window opened on may have a DPI of its own.
  LayOutAboutWindow(AboutWindowDpi(gAboutHandles.window));

  ShowWindow(gAboutHandles.window, showCommand);
  UpdateWindow(gAboutHandles.window);
}

void AboutWindow::RunMessageLoop() {
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    // Escape closes the window, as it closes any About box, also while the button has the
    // focus: the key goes to the focused control, so it is taken here, before dispatch.
    const HWND window = gAboutHandles.window;
    if (message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE && window != nullptr &&
        (message.hwnd == window || IsChild(window, message.hwnd))) {
      SendMessageA(window, WM_CLOSE, 0, 0);
      continue;
    }
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}
