# The header-only and source-only libraries of the Windows cross build, taken
# from Debian's packages of the build machine: GoogleTest is built from
# /usr/src/googletest, CLI11 comes from /usr/include/CLI, nlohmann-json from
# /usr/include/nlohmann. find_package() for each is answered here (redirect
# files), never from the build machine's own libraries or include folder.
set(SERVOPROG_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources to build for Windows")
set(SERVOPROG_CLI11_INCLUDE /usr/include/CLI CACHE PATH "CLI11 headers (the CLI folder)")

# CLI11 lives in /usr/include, which must not become an include folder of a
# Windows build (glibc's headers would shadow MinGW's): stage its folder alone.
set(header_stage ${CMAKE_BINARY_DIR}/cross-include)
file(MAKE_DIRECTORY ${header_stage})
file(CREATE_LINK ${SERVOPROG_CLI11_INCLUDE} ${header_stage}/CLI SYMBOLIC)
add_library(CLI11::CLI11 INTERFACE IMPORTED GLOBAL)
set_target_properties(CLI11::CLI11 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${header_stage})
file(WRITE ${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/cli11-config.cmake "# CLI11::CLI11 is defined by WindowsCrossDeps.cmake\n")

set(SERVOPROG_NLOHMANN_INCLUDE /usr/include/nlohmann CACHE PATH "nlohmann-json headers (the nlohmann folder)")
file(CREATE_LINK ${SERVOPROG_NLOHMANN_INCLUDE} ${header_stage}/nlohmann SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${header_stage})
file(WRITE ${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/nlohmann_json-config.cmake
     "# nlohmann_json::nlohmann_json is defined by WindowsCrossDeps.cmake\n")

if(SERVOPROG_TESTS)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(${SERVOPROG_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  foreach(lib gtest gtest_main gmock gmock_main)
    if(NOT TARGET GTest::${lib})
      add_library(GTest::${lib} ALIAS ${lib})
    endif()
  endforeach()
  file(WRITE ${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/gtest-config.cmake "# GTest::* are built by WindowsCrossDeps.cmake\n")
endif()

# The static Qt of the window (scripts/build-qt-windows prints its folder):
# a folder of Windows libraries like the MinGW sysroot, whose moc, rcc and uic
# are the build machine's (qt6-base-dev-tools, the same Qt version).
set(SERVOPROG_QT_WINDOWS "" CACHE PATH "The static Qt for Windows that scripts/build-qt-windows built")
if(SERVOPROG_QT_WINDOWS)
  list(APPEND CMAKE_FIND_ROOT_PATH ${SERVOPROG_QT_WINDOWS})
  set(QT_HOST_PATH /usr CACHE PATH "Where the build machine's Qt tools are")
  set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "Their CMake packages")
endif()
