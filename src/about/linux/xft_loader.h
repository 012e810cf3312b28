// The Xft and fontconfig entries of the X11 About window.
#pragma once

#include <X11/Xft/Xft.h>

#include <type_traits>

namespace about {

// Xft and fontconfig are opened with the About window, not linked: linked, they and what
// they need (freetype, libpng, expat, ...) would be loaded by every mode of the saver before
// its first frame. Until they load, or where they cannot, every entry is a stand-in that
// does nothing and answers zero: the window then shows its picture and button without text.
template <typename F>
struct Absent;
template <typename R, typename... A>
struct Absent<R (*)(A...)> {
  static R call(A...) {
    if constexpr (!std::is_void_v<R>) return R{};
  }
};

#define LV_XFT_FUNCTIONS(X) \
  X(FcPatternAddBool) \
  X(FcPatternAddDouble) \
  X(FcPatternAddInteger) \
  X(FcPatternAddMatrix) \
  X(FcPatternAddString) \
  X(FcPatternCreate) \
  X(FcPatternDestroy) \
  X(XftColorAllocValue) \
  X(XftColorFree) \
  X(XftDrawCreate) \
  X(XftDrawDestroy) \
  X(XftDrawRect) \
  X(XftDrawSetClip) \
  X(XftDrawSetClipRectangles) \
  X(XftDrawStringUtf8) \
  X(XftFontClose) \
  X(XftFontMatch) \
  X(XftFontOpenPattern) \
  X(XftTextExtentsUtf8)

struct XftApi {
#define LV_XFT_ENTRY(name) decltype(&::name) name = Absent<decltype(&::name)>::call;
  LV_XFT_FUNCTIONS(LV_XFT_ENTRY)
#undef LV_XFT_ENTRY
};
extern XftApi xft;

// Opens the libraries on the first call; later calls change nothing.
void loadXft();

}  // namespace about
