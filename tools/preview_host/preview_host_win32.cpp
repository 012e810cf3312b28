// lumivane-preview-host (Windows): a stand-in for the settings dialog's preview pane. Opens a
// window, runs the saver in it with "/p <window handle>", and then does to it what the dialog
// does: resizes, disables or destroys the window, or closes the saver's child window in it to
// stop the preview and starts the next one in the same window. Reports what it sees.
//
//   lumivane-preview-host [--size WxH] [--step SECONDS:COMMAND]... [--report FILE]
//                         [--replacing SAVER.scr [--gap MS]] (--in-process | SAVER.scr)
//
// COMMAND is "resize WxH", "disable", "enable", "destroy" (the host), "close" (WM_CLOSE to the
// saver's child window, as the dialog stops a preview), "destroy-child" (DestroyWindow on that
// child) or "start" (the saver again, in the same host). SECONDS count from the moment the
// first saver's child window is in the host; a command on the child waits for the child, and
// "start" for the last saver to end.
//
// With SAVER.scr the saver is a process of its own, as Windows starts it. --in-process runs
// the saver's entry point on the host's own thread instead, and reads frames back from the
// saver's context to match them against the effect's formula: Wine shows no GL in child
// windows, so that is how to see the picture there.
//
// --replacing first runs SAVER.scr as its own process in a host of its own, destroys that host
// once the saver's child is in it, and opens the host proper GAP ms later (default 0): a
// dialog that makes a new preview window when the user picks another saver.
//
// Lines (standard output or FILE):
//   host <handle>                    saver <pid>
//   child found: owner pid <pid> (the saver|not the saver), size WxH, host client WxH,
//     <n> child windows, <ms> ms after start
//   child size WxH, host client WxH  (the child's size changed)
//   resized WxH | disabled | enabled | closed the child | destroyed the child (...) |
//     destroyed (DestroyWindow took <ms> ms)
//   box "<title>" from the saver     (a message box of the saver's process)
//   frame WxH t=<s>: largest channel difference <n>, <p>% beyond 2   (--in-process)
//   saver exited code <n> [<ms> ms after <command>]
//   old ...                          (the same, for the host --replacing made)
// The host's exit code is the last saver's; 3 when a saver outlives the command that should
// end it by 10 s (it is then ended).
#include <windows.h>

#include <chrono>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "common/gl_window.h"
#include "shell/launch.h"
#include "shell/main_loop.h"
#include "support/effect_reference.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Step {
  double seconds;
  std::string command;
};

double millisecondsSince(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

FILE* report = stdout;

void say(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(report, format, args);
  va_end(args);
  std::fputc('\n', report);
  std::fflush(report);
}

bool parseSize(const std::string& text, int* width, int* height) {
  return std::sscanf(text.c_str(), "%dx%d", width, height) == 2 && *width >= 0 && *height >= 0;
}

std::uint64_t systemNow() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  return (std::uint64_t{now.dwHighDateTime} << 32) | now.dwLowDateTime;
}

std::string handleText(HWND window) { return std::to_string(reinterpret_cast<std::uintptr_t>(window)); }

SIZE clientSize(HWND window) {
  RECT rect{};
  GetClientRect(window, &rect);
  return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

LRESULT CALLBACK hostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

const wchar_t* hostClass(HINSTANCE instance) {
  static const wchar_t* name = [instance] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = hostProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    // Magenta where the saver does not draw, so a picture that misses part of the host shows.
    wc.hbrBackground = CreateSolidBrush(RGB(255, 0, 255));
    wc.lpszClassName = L"LumivanePreviewHost";
    RegisterClassExW(&wc);
    return wc.lpszClassName;
  }();
  return name;
}

HWND openHost(HINSTANCE instance, const wchar_t* title, int width, int height) {
  RECT rect{0, 0, width, height};
  AdjustWindowRectEx(&rect, WS_OVERLAPPEDWINDOW, FALSE, 0);
  HWND window = CreateWindowExW(0, hostClass(instance), title, WS_OVERLAPPEDWINDOW, 40, 40, rect.right - rect.left,
                                rect.bottom - rect.top, nullptr, nullptr, instance, nullptr);
  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);
  return window;
}

void pumpMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// One host window and the saver previews in it, one after another.
struct Pane {
  const char* prefix = "";  // "old " for the host --replacing made
  HWND host = nullptr;
  bool destroyed = false;
  std::string saverPath;  // empty: the saver runs in this process
  HANDLE process = nullptr;
  DWORD saverPid = 0;
  Clock::time_point started;
  // The command that should end the saver, and when it was given.
  std::string ending;
  Clock::time_point endingAt;
  std::uint64_t endingAtSystem = 0;  // the same moment on the clock process exit times use
  HWND child = nullptr;
  SIZE childSize{};
  std::set<HWND> boxes;
  bool exited = false;
  DWORD exitCode = 0;

  bool start() {
    std::string commandLine = "\"" + saverPath + "\" /p " + handleText(host);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessA(saverPath.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &info)) {
      say("%scannot start %s", prefix, saverPath.c_str());
      return false;
    }
    CloseHandle(info.hThread);
    process = info.hProcess;
    saverPid = info.dwProcessId;
    begin();
    return true;
  }

  // A preview starts in the host: what is seen from now on is its.
  void begin() {
    started = Clock::now();
    ending.clear();
    child = nullptr;
    exited = false;
    say("%ssaver %lu", prefix, saverPid);
  }

  void markEnding(const char* command) {
    if (ending.empty()) {
      ending = command;
      endingAt = Clock::now();
      endingAtSystem = systemNow();
    }
  }

  void run(const std::string& command) {
    int width, height;
    if (destroyed) return;
    if (command.rfind("resize ", 0) == 0 && parseSize(command.substr(7), &width, &height)) {
      RECT rect{0, 0, width, height};
      AdjustWindowRectEx(&rect, static_cast<DWORD>(GetWindowLongW(host, GWL_STYLE)), FALSE,
                         static_cast<DWORD>(GetWindowLongW(host, GWL_EXSTYLE)));
      SetWindowPos(host, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      say("%sresized %dx%d", prefix, width, height);
    } else if (command == "disable") {
      EnableWindow(host, FALSE);
      markEnding("disable");
      say("%sdisabled", prefix);
    } else if (command == "enable") {
      EnableWindow(host, TRUE);
      say("%senabled", prefix);
    } else if (command == "close") {
      // The dialog's way to stop a preview: the host stays for the next one.
      if (child == nullptr) {
        say("%sno child to close", prefix);
        return;
      }
      PostMessageW(child, WM_CLOSE, 0, 0);
      markEnding("close");
      say("%sclosed the child", prefix);
    } else if (command == "destroy-child") {
      if (child == nullptr) {
        say("%sno child to destroy", prefix);
        return;
      }
      // Windows (and Wine) refuse it for a window of another process: then it ends nothing.
      if (DestroyWindow(child)) {
        markEnding("destroy-child");
        say("%sdestroyed the child", prefix);
      } else {
        say("%sDestroyWindow of the child failed, error %lu", prefix, GetLastError());
      }
    } else if (command == "start") {
      if (saverPath.empty() || !exited) {
        say("%sstart: %s", prefix, saverPath.empty() ? "not with --in-process" : "the last saver still runs");
        return;
      }
      CloseHandle(process);
      start();
    } else if (command == "destroy") {
      // Wine without a window manager takes seconds to take a shown window down; the saver's
      // time counts from the moment the window is gone.
      const Clock::time_point asked = Clock::now();
      destroyed = true;
      DestroyWindow(host);
      markEnding("destroy");
      endingAt = Clock::now();
      endingAtSystem = systemNow();
      say("%sdestroyed (DestroyWindow took %.0f ms)", prefix, millisecondsSince(asked));
    } else {
      say("%sunknown command: %s", prefix, command.c_str());
    }
  }

  // The saver's child window and boxes, as the dialog would find them.
  void watch() {
    if (exited) return;
    if (!destroyed) {
      int children = 0;
      HWND first = nullptr;
      for (HWND w = GetWindow(host, GW_CHILD); w != nullptr; w = GetWindow(w, GW_HWNDNEXT)) {
        if (first == nullptr) first = w;
        ++children;
      }
      if (first != nullptr && first != child) {
        child = first;
        childSize = clientSize(child);
        DWORD owner = 0;
        GetWindowThreadProcessId(child, &owner);
        const SIZE hostSize = clientSize(host);
        say("%schild found: owner pid %lu (%s), size %ldx%ld, host client %ldx%ld, %d child windows, %.0f ms after "
            "start",
            prefix, owner, owner == saverPid ? "the saver" : "not the saver", childSize.cx, childSize.cy, hostSize.cx,
            hostSize.cy, children, millisecondsSince(started));
      } else if (first != nullptr) {
        const SIZE now = clientSize(child);
        if (now.cx != childSize.cx || now.cy != childSize.cy) {
          childSize = now;
          const SIZE hostSize = clientSize(host);
          say("%schild size %ldx%ld, host client %ldx%ld", prefix, now.cx, now.cy, hostSize.cx, hostSize.cy);
        }
      }
    }
    EnumWindows(noteBox, reinterpret_cast<LPARAM>(this));
  }

  // A message box of the saver's process, reported once.
  static BOOL CALLBACK noteBox(HWND window, LPARAM self) {
    Pane& pane = *reinterpret_cast<Pane*>(self);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    char className[16] = {};
    GetClassNameA(window, className, sizeof className);
    if (owner == pane.saverPid && lstrcmpA(className, "#32770") == 0 && IsWindowVisible(window) &&
        pane.boxes.insert(window).second) {
      char title[128] = {};
      GetWindowTextA(window, title, sizeof title);
      say("%sbox \"%s\" from the saver", pane.prefix, title);
    }
    return TRUE;
  }

  // afterMs: how long after the ending command the saver ended.
  void sayExit(DWORD code, double afterMs) {
    exited = true;
    exitCode = code;
    if (!ending.empty()) {
      say("%ssaver exited code %lu %.0f ms after %s", prefix, code, afterMs, ending.c_str());
    } else {
      say("%ssaver exited code %lu", prefix, code);
    }
  }

  // True once the saver process has ended (and said so).
  bool pollExit() {
    if (exited || process == nullptr) return exited;
    if (WaitForSingleObject(process, 0) != WAIT_OBJECT_0) return false;
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    // The exit time the system noted: this host may have looked late (in-process, a starting
    // saver holds the thread). One that ended while DestroyWindow was still busy counts as 0.
    FILETIME creation, exit, kernel, user;
    double afterMs = millisecondsSince(endingAt);
    if (!ending.empty() && GetProcessTimes(process, &creation, &exit, &kernel, &user)) {
      const std::uint64_t exitTime = (std::uint64_t{exit.dwHighDateTime} << 32) | exit.dwLowDateTime;
      afterMs = exitTime > endingAtSystem ? (exitTime - endingAtSystem) / 10000.0 : 0.0;
    }
    sayExit(code, afterMs);
    return true;
  }

  bool overdue() const { return !exited && !ending.empty() && millisecondsSince(endingAt) > 10000; }
};

Pane pane;
Pane old;
std::vector<Step> steps;
std::size_t nextStep = 0;
// Steps count from the moment the first preview is up, its child window in the host: a
// preview may first wait up to 3 s for the one before it to leave.
bool stepClockRunning = false;
Clock::time_point stepClock;

// What a step needs before it can run: the current preview's child, or its end.
bool mustWait(const std::string& command) {
  if (pane.destroyed || pane.exited) return false;
  if (command == "close" || command == "destroy-child") return pane.child == nullptr;
  return command == "start";
}

void runDueSteps() {
  pane.watch();
  if (!stepClockRunning) {
    if (pane.child == nullptr) return;
    stepClockRunning = true;
    stepClock = Clock::now();
  }
  while (nextStep < steps.size() && millisecondsSince(stepClock) >= steps[nextStep].seconds * 1000.0) {
    if (mustWait(steps[nextStep].command)) return;
    pane.run(steps[nextStep++].command);
  }
}

bool startLeft() {
  for (std::size_t i = nextStep; i < steps.size(); ++i) {
    if (steps[i].command == "start") return true;
  }
  return false;
}

// --in-process: the frame before its swap, against the formula at its size and time. One
// frame a second (the reference costs as much as many frames), and one soon after each new
// size, but not at once: Wine hands a resized child window's new buffer to its context a
// frame or two later (measured: the first frame at the new size fills only the old size).
Clock::time_point lastCheck, sizeSince;
int sizeWidth = -1, sizeHeight = -1;
bool checkedAtSize = false;
void checkFrame(int width, int height, float time) {
  if (width != sizeWidth || height != sizeHeight) {
    sizeWidth = width;
    sizeHeight = height;
    sizeSince = Clock::now();
    checkedAtSize = false;
  }
  if (millisecondsSince(sizeSince) < 300) return;
  if (checkedAtSize && millisecondsSince(lastCheck) < 1000) return;
  checkedAtSize = true;
  lastCheck = Clock::now();
  if (width <= 0 || height <= 0) return;
  const auto actual = ReadBackBuffer(width, height);
  const effect::PictureDifference d = effect::comparePictures(actual, effect::referenceImage(width, height, time));
  say("frame %dx%d t=%.3f: largest channel difference %d, %.4f%% beyond 2", width, height, time, d.largest,
      100.0 * d.shareBeyondTwo);
}

// In-process the saver owns the thread's message loop, so the steps and the watch come from a
// thread timer, which the saver's own event polling dispatches.
void CALLBACK onTimer(HWND, UINT, UINT_PTR, DWORD) {
  runDueSteps();
  old.pollExit();
}

int usage() {
  say("usage: lumivane-preview-host [--size WxH] [--step SECONDS:COMMAND]... [--report FILE] "
      "[--replacing SAVER.scr [--gap MS]] (--in-process | SAVER.scr)");
  return 2;
}

// --replacing: a preview in a host of its own, whose host then goes.
bool runOldPreview(HINSTANCE instance, const std::string& saver) {
  old.prefix = "old ";
  old.saverPath = saver;
  old.host = openHost(instance, L"Lumivane preview host (old)", 160, 120);
  say("old host %s", handleText(old.host).c_str());
  if (!old.start()) return false;
  while (old.child == nullptr && millisecondsSince(old.started) < 20000) {
    pumpMessages();
    old.watch();
    if (old.pollExit()) break;
    Sleep(10);
  }
  if (old.child == nullptr) {
    say("old saver made no child window");
    return false;
  }
  // Let it draw a few frames before its host goes.
  for (Clock::time_point t = Clock::now(); millisecondsSince(t) < 500; Sleep(10)) pumpMessages();
  old.run("destroy");
  return true;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  int width = 320, height = 240;
  bool inProcess = false;
  std::string saver, replacing;
  int gap = 0;
  for (int i = 1; i < __argc; ++i) {
    std::string arg = __argv[i];
    if (arg == "--size" && i + 1 < __argc) {
      if (!parseSize(__argv[++i], &width, &height)) return usage();
    } else if (arg == "--step" && i + 1 < __argc) {
      std::string step = __argv[++i];
      std::size_t colon = step.find(':');
      if (colon == std::string::npos) return usage();
      steps.push_back({std::atof(step.substr(0, colon).c_str()), step.substr(colon + 1)});
    } else if (arg == "--report" && i + 1 < __argc) {
      FILE* file = std::fopen(__argv[++i], "wb");
      if (file == nullptr) return usage();
      report = file;
    } else if (arg == "--replacing" && i + 1 < __argc) {
      replacing = __argv[++i];
    } else if (arg == "--gap" && i + 1 < __argc) {
      gap = std::atoi(__argv[++i]);
      if (gap < 0) return usage();
    } else if (arg == "--in-process") {
      inProcess = true;
    } else if (saver.empty() && arg.rfind("--", 0) != 0) {
      saver = arg;
    } else {
      return usage();
    }
  }
  if (inProcess == !saver.empty()) return usage();

  if (!replacing.empty()) {
    if (!runOldPreview(instance, replacing)) return 2;
    for (Clock::time_point t = Clock::now(); millisecondsSince(t) < gap; Sleep(1)) {
      pumpMessages();
      old.pollExit();
    }
  }

  pane.host = openHost(instance, L"Lumivane preview host", width, height);
  pane.saverPath = saver;
  say("host %s", handleText(pane.host).c_str());

  int code = 0;
  if (inProcess) {
    SetTimer(nullptr, 0, 10, onTimer);
    SetFrameObserver(checkFrame);
    pane.saverPid = GetCurrentProcessId();
    pane.begin();
    const std::string commandLine = "/p " + handleText(pane.host);
    code = LumivaneMain(instance, commandLine.c_str(), SW_SHOW);
    pane.watch();
    pane.sayExit(static_cast<DWORD>(code), millisecondsSince(pane.endingAt));
  } else {
    if (!pane.start()) return 2;
    while (true) {
      // An ended saver's handle stays signalled: then wait on messages alone.
      MsgWaitForMultipleObjects(pane.exited ? 0 : 1, &pane.process, FALSE, 10, QS_ALLINPUT);
      if (!pane.exited && pane.pollExit()) {
        code = static_cast<int>(pane.exitCode);
        // Without a child there was no preview, and no step has run.
        if (!startLeft() || !stepClockRunning) break;
      }
      pumpMessages();
      runDueSteps();
      old.pollExit();
      if (pane.overdue()) {
        say("saver still running 10 s after %s; ended", pane.ending.c_str());
        TerminateProcess(pane.process, 3);
        return 3;
      }
    }
  }
  // The replaced preview's end, when it came after the new one's.
  while (old.process != nullptr && !old.pollExit()) {
    if (old.overdue()) {
      say("old saver still running 10 s after destroy; ended");
      TerminateProcess(old.process, 3);
      return 3;
    }
    Sleep(10);
  }
  return code;
}
