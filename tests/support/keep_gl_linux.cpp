// Linked into every Linux test. A test that ends GLFW (a failed start) closes its X display,
// and Mesa unloads its software driver (and LLVM with it); the allocations the driver keeps
// for the process then come from no known module at the leak check, where the suppressions
// (tests/lsan.supp) cannot name them. The saver ends GLFW only on its way out; the tests
// keep the driver loaded instead.
#include <dlfcn.h>
#include <link.h>

#include <string>

namespace {

void* keepSoftwareDriver() {
  // Mesa looks for its drivers in dri/ beside its own GLX library.
  void* mesa = dlopen("libGLX_mesa.so.0", RTLD_NOW);
  link_map* map = nullptr;
  if (mesa == nullptr || dlinfo(mesa, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) return nullptr;
  const std::string library = map->l_name;
  const std::string driver = library.substr(0, library.rfind('/') + 1) + "dri/swrast_dri.so";
  return dlopen(driver.c_str(), RTLD_NOW | RTLD_GLOBAL);
}

void* const kKeepDriverLoaded = keepSoftwareDriver();

}  // namespace
