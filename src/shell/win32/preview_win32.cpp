#include <windows.h>

#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_WIN32
#include <GLFW/glfw3native.h>

#include "shell/preview.h"

namespace {

const wchar_t* previewClass() {
  static const wchar_t* name = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    // Its own device context, as GLFW's windows have, for the pixel format WGL sets on it.
    wc.style = CS_OWNDC;
    // Until the adoption gives its messages to GLFW.
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    // No background brush: GL paints every pixel, an erase would only flicker.
    wc.lpszClassName = L"LumivanePreview";
    RegisterClassExW(&wc);
    return wc.lpszClassName;
  }();
  return name;
}

}  // namespace

NativeWindow MakePreviewWindow(NativeWindow host) {
  HWND parent = reinterpret_cast<HWND>(host);
  // CreateWindowEx would make a window without a parent out of a null handle.
  if (parent == nullptr || !IsWindow(parent)) return 0;
  RECT client{};
  GetClientRect(parent, &client);
  HWND child = CreateWindowExW(
      0, previewClass(), L"Lumivane preview", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0,
      client.right - client.left, client.bottom - client.top, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
  return reinterpret_cast<NativeWindow>(child);
}

bool FollowPreviewHost(GLFWwindow* window) {
  HWND own = glfwGetWin32Window(window);
  if (own == nullptr || !IsWindow(own)) return false;
  // A window adopted as it is (no child of ours) gets the host's size messages itself.
  if ((GetWindowLongW(own, GWL_STYLE) & WS_CHILD) == 0) return true;
  // The host sizes its own window only; the child is ours to fit to it.
  RECT host{}, child{};
  if (!GetClientRect(GetAncestor(own, GA_PARENT), &host)) return true;  // the loop's host test ends it
  GetClientRect(own, &child);
  if (host.right != child.right || host.bottom != child.bottom) {
    // Sent to our own window on this thread: its WM_SIZE reaches GLFW before this returns.
    SetWindowPos(own, nullptr, 0, 0, host.right, host.bottom, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
  }
  return true;
}
