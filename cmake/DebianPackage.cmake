# The Debian package (make package): its manual pages, completion and contents.
# Included once the programs are defined, whose --help the pages are made from.
# The Debian package, on Linux.
if(NOT UNIX OR APPLE)
  return()
endif()
include(${CMAKE_CURRENT_LIST_DIR}/PackageDocs.cmake)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME servoprog)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "${SERVOPROG_DEVELOPER_NAME}")
set(CPACK_PACKAGE_CONTACT "${SERVOPROG_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# Debian wants the lines of the long description within 80 columns.
set(CPACK_PACKAGE_DESCRIPTION
    "servoprog reads, edits and writes the settings of digital hobby servos,
restores their factory settings, saves and loads parameter files and replaces
their firmware, through a USB HID programming adapter. It comes as a window
(servoprog), a command line for scripts (servoctl) and a simulated adapter
(servosim). A udev rule lets the user sitting at the machine open the adapter
without root.")
set(CPACK_STRIP_FILES TRUE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SERVOPROG_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${SERVOPROG_HOMEPAGE_URL}")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps finds the libraries the programs link to (Qt, hidapi, libc,
# libstdc++) with their lowest versions; without it they are named here. The
# Qt platform plugins are named either way: the window cannot open without
# one, and no binary links to them.
find_program(SERVOPROG_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(SERVOPROG_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(linked_deps "")
else()
  set(linked_deps "libhidapi-hidraw0")
  if(SERVOPROG_GUI)
    set(linked_deps "libqt6widgets6, libqt6gui6, libqt6core6, ${linked_deps}")
  endif()
endif()
if(SERVOPROG_GUI)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
  if(linked_deps)
    string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", ${linked_deps}")
  endif()
  # The window asks for Arial; Liberation Sans has its metrics.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2")
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${linked_deps}")
endif()
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${servoprog_packaging_dir}/debian/postinst
    ${servoprog_packaging_dir}/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)

include(CPack)
