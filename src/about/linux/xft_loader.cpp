/*
 * Loads libXft at run time once and fills the global xft table with its entries, all of them or
 * none.
 */
#include "about/linux/xft_loader.h"

#include <dlfcn.h>

namespace about {

XftApi xft;

void loadXft() {
  // Only the first call does any work.
  static bool tried = false;
  if (tried) return;
  tried = true;
  // fontconfig's entries are found through libXft's own dependency on it.
  void* library = dlopen("libXft.so.2", RTLD_NOW | RTLD_LOCAL);
  // If the library is missing, every entry keeps its do-nothing default.
  if (library == nullptr) return;
  XftApi loaded;
  // A single missing symbol stops the table from changing.
  bool complete = true;
#define LV_XFT_RESOLVE(name)                                                  \
  if (void* symbol = dlsym(library, #name); symbol != nullptr) {              \
    loaded.name = reinterpret_cast<decltype(loaded.name)>(symbol);            \
  } else {                                                                    \
    complete = false;                                                         \
  }
  LV_XFT_FUNCTIONS(LV_XFT_RESOLVE)
#undef LV_XFT_RESOLVE
  if (complete) xft = loaded;
}

}  // namespace about
