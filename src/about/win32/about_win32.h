// The Win32 About window's process-wide handles, reachable by its window procedure and tests.
#pragma once

#include <windows.h>

struct AboutHandles {
  HWND window = nullptr;
  HWND title = nullptr;
  HWND notice = nullptr;
  HWND button = nullptr;
  HBITMAP picture = nullptr;
  // The DPI the window is laid out for, and the fonts made for it.
  int dpi = 96;
  HFONT normalFont = nullptr;
  HFONT titleFont = nullptr;
};
extern AboutHandles gAboutHandles;

LRESULT CALLBACK AboutWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The DPI of the monitor the window is on (Windows 10 and later), else the system's.
int AboutWindowDpi(HWND window);
// Places the controls, makes the fonts and sizes the picture for that DPI.
void LayOutAboutWindow(int dpi);
