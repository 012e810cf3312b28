# The arm64 Linux build (Raspberry Pi OS, Debian arm64), cross-built on an amd64 Debian with
# its multiarch arm64 libraries in /usr/lib/aarch64-linux-gnu. Tests run under qemu-user,
# started plainly: with the multiarch libraries in place the arm64 loader finds them itself
# (pointing qemu at the cross tree with -L mixes two C libraries and hangs).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(PKG_CONFIG_EXECUTABLE aarch64-linux-gnu-pkg-config CACHE FILEPATH "pkg-config for the arm64 libraries")
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 CACHE STRING "Runs the arm64 programs of the tests")
