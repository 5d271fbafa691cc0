# Cross build for 64-bit Windows with Debian's mingw-w64:
#   cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake
# The -posix compilers: the default (win32 thread model) ones have no std::thread.
# Programs link statically, so they run without the MinGW runtime DLLs beside
# them (a missing DLL makes Windows end a program with status 53 and no message).
# Tests run under wine through scripts/wine-run (see scripts/windows-test).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(SERVOPROG_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${SERVOPROG_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SERVOPROG_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${SERVOPROG_MINGW_TRIPLET}-windres)

# Only the MinGW sysroot: the build machine's own libraries and headers must not leak in.
set(CMAKE_FIND_ROOT_PATH /usr/${SERVOPROG_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# No inter-procedural register allocation. With it, GCC lets a caller keep
# values in registers that its own copy of an inline function (a template's,
# say) leaves alone; but the linker keeps one copy of each such function,
# maybe another object's, which may use them. Seen with the static Qt:
# QRandomGenerator's use of std::mt19937 ran over its stack when the
# program's own copy of the engine's refill was the one linked.
set(CMAKE_C_FLAGS_INIT "-fno-ipa-ra")
set(CMAKE_CXX_FLAGS_INIT "-fno-ipa-ra")

# ctest runs every test program through wine, in a prefix inside the build folder.
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run;${CMAKE_BINARY_DIR}/wineprefix")

# GoogleTest lists a test program's tests when ctest starts, not while building,
# so `make windows` needs no wine.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
