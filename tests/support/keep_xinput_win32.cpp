// Linked into every Windows test. GLFW loads XInput when it starts and unloads it when it
// ends; Wine's XInput runs a thread of its own, which can still be inside the library as it
// goes: the process then dies of a page fault in unloaded code (seen in one run of five of a
// test that starts and ends GLFW again and again under wine64). The saver ends GLFW only on
// its way out; the tests keep XInput loaded for the whole process instead.
#include <windows.h>

namespace {
const HMODULE kKeepXInputLoaded = LoadLibraryA("xinput1_4.dll");
}  // namespace
