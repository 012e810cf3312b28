# Release packages with CPack, one per build: the Linux build gives the Debian package,
# the Windows build the zip. scripts/package runs both into dist/.
set(CPACK_PACKAGE_NAME lumivane)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "The Lumivane developers")
set(CPACK_PACKAGE_CONTACT "${LUMIVANE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_STRIP_FILES ON)
# Directories the install step creates get the usual modes whatever the builder's umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME "lumivane-${PROJECT_VERSION}-win32")
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    # One zip for Windows: this build's saver and documents, and the 64-bit build's saver
    # in x64/. Packing fails when that build is missing (scripts/package builds both).
    set(LUMIVANE_WINDOWS64_BUILD "${CMAKE_SOURCE_DIR}/build/windows64" CACHE PATH
        "The 64-bit Windows build whose lumivane.scr the zip carries in x64/")
    # The setup program carries both savers too (scripts/package runs makensis on it).
    set(LV_SETUP_SCR32 "${CMAKE_BINARY_DIR}/src/lumivane.scr")
    set(LV_SETUP_SCR64 "${LUMIVANE_WINDOWS64_BUILD}/src/lumivane.scr")
    set(LV_SETUP_LICENSE "${CMAKE_BINARY_DIR}/LICENSE.txt")
    set(LV_SETUP_ICON "${CMAKE_SOURCE_DIR}/resources/images/lumivane.ico")
    configure_file("${CMAKE_SOURCE_DIR}/packaging/windows/setup.nsi.in" "${CMAKE_BINARY_DIR}/setup.nsi" @ONLY)
    set(CPACK_INSTALL_CMAKE_PROJECTS
        "${CMAKE_BINARY_DIR};Lumivane;ALL;/"
        "${LUMIVANE_WINDOWS64_BUILD};Lumivane;saver;/x64")
  endif()
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION x11)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # CPack names the build host's architecture by default: the arm64 build says its own.
  if(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
  endif()
  # The About window opens Xft at run time, and the Wayland shell the GL library: both out of
  # shlibdeps' sight.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libxft2, libgl1")
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS xscreensaver)
  set(CPACK_PACKAGE_DESCRIPTION [=[
Glowing curved streaks wave over a dark ground, every pixel computed by a
fragment shader with OpenGL. The package installs it as a hack of
xscreensaver, with its entry for the settings dialog and its manual, and as
the command lumivane for running it by hand. On a Wayland session with
layer-shell (sway, Hyprland, KDE Plasma) it covers every output, started by
swayidle. On any desktop, lumivane --idle starts it when the session is idle,
and holds it back while a video player asks the screensaver to wait.]=])
endif()
include(CPack)
