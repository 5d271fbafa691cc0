# Quick start:  make demo  (the window on a simulated adapter)   make test  (everything)
BUILD ?= build
PKG_BUILD ?= build-package
SAN_BUILD ?= build-sanitize
WIN_BUILD ?= build-windows
WIN_GUI_BUILD ?= build-windows-gui
FUZZ_BUILD ?= build-fuzz
# make fuzz: how long each fuzz target runs; make test: the short run that catches new crashes.
FUZZ_SECONDS ?= 300
FUZZ_TEST_SECONDS ?= 30
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all build deps configure test test-sanitize demo package clean windows windows-cli windows-gui \
        windows-installer test-windows test-windows-gui fuzz fuzz-build fuzz-test

all: build

deps:
	@scripts/install-deps

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	@scripts/install-deps --kernel || echo "make: the kernel test's VM tools are missing; it will be skipped"
	cd $(BUILD) && QT_QPA_PLATFORM=$${QT_QPA_PLATFORM:-offscreen} ctest --output-on-failure -j $(JOBS)
	$(MAKE) fuzz-test
	$(MAKE) test-windows

# The libFuzzer targets (fuzz/), built with clang in their own folder.
fuzz-build:
	@scripts/install-deps --fuzz
	FUZZ_BUILD=$(FUZZ_BUILD) FUZZ_JOBS=$(JOBS) scripts/fuzz build

# Each target over its corpus, then a run of FUZZ_SECONDS for each.
fuzz: fuzz-build
	FUZZ_BUILD=$(FUZZ_BUILD) FUZZ_JOBS=$(JOBS) scripts/fuzz regress
	FUZZ_BUILD=$(FUZZ_BUILD) FUZZ_JOBS=$(JOBS) scripts/fuzz run $(FUZZ_SECONDS)

# The same with a short run, so that make test catches a new crash.
fuzz-test:
	$(MAKE) fuzz FUZZ_SECONDS=$(FUZZ_TEST_SECONDS)

# 64-bit Windows, cross-built with mingw-w64: servoctl.exe (make windows-cli)
# and servoprog.exe (make windows-gui).
windows: windows-cli windows-gui

# The core, servoctl and the core tests. make test runs these: no Qt needed.
windows-cli:
	@scripts/install-deps --windows
	cmake -S . -B $(WIN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake \
	  -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DSERVOPROG_GUI=OFF -DSERVOPROG_BENCH=OFF
	cmake --build $(WIN_BUILD) -j $(JOBS)

# The window: one static servoprog.exe, with servoctl.exe and the window's
# tests beside it. Its Qt is built from Debian's source the first time (about
# half an hour) and kept in ~/.cache/servoprog (scripts/build-qt-windows).
windows-gui:
	@scripts/install-deps --windows-gui
	qt=$$(JOBS=$(JOBS) scripts/build-qt-windows) && \
	cmake -S . -B $(WIN_GUI_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake \
	  -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DSERVOPROG_QT_WINDOWS="$$qt" -DSERVOPROG_GUI=ON -DSERVOPROG_BENCH=OFF
	cmake --build $(WIN_GUI_BUILD) -j $(JOBS) --target servoprog servoctl servoprog_gui_tests

# servoprog-<version>-setup.exe and servoprog-<version>-windows.zip, in $(WIN_GUI_BUILD).
windows-installer: windows-gui
	cmake --build $(WIN_GUI_BUILD) -j $(JOBS) --target windows_installer

# The core tests under wine.
test-windows: windows-cli
	JOBS=$(JOBS) scripts/windows-test $(WIN_BUILD)

# The window's tests under wine on a virtual display, and the installer.
test-windows-gui: windows-installer
	JOBS=$(JOBS) xvfb-run -a -s "-screen 0 1280x1024x24" scripts/windows-test $(WIN_GUI_BUILD) -L "gui|installer"

test-sanitize: deps
	cmake -S . -B $(SAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSERVOPROG_SANITIZE=ON -DSERVOPROG_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(SAN_BUILD) -j $(JOBS)
	cd $(SAN_BUILD) && QT_QPA_PLATFORM=$${QT_QPA_PLATFORM:-offscreen} ASAN_OPTIONS=detect_leaks=1 \
	  UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS) -LE kernel

# The Debian package, into $(PKG_BUILD)/servoprog_<version>_<arch>.deb: a build folder of its own that
# builds only what the package ships (no tests, no benchmarks), with Debian's hardening flags.
package: deps
	DEB_BUILD_MAINT_OPTIONS=hardening=+all; export DEB_BUILD_MAINT_OPTIONS; \
	cmake -S . -B $(PKG_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSERVOPROG_TESTS=OFF -DSERVOPROG_BENCH=OFF \
	  -DCMAKE_CXX_FLAGS="$$(dpkg-buildflags --get CPPFLAGS) $$(dpkg-buildflags --get CXXFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$(dpkg-buildflags --get LDFLAGS)" $(CMAKE_FLAGS)
	cmake --build $(PKG_BUILD) -j $(JOBS)
	cd $(PKG_BUILD) && cpack -G DEB

demo: build
	$(BUILD)/src/gui/servoprog --device sim

clean:
	rm -rf $(BUILD) $(PKG_BUILD) $(SAN_BUILD) $(WIN_BUILD) $(WIN_GUI_BUILD) $(FUZZ_BUILD)
