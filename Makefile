# marvoc: `make run` builds and starts the program on the shipped examples,
# `make test` builds and runs every test (plain, sanitizer and clang builds), `make bench` prints
# figures, `make fuzz` fuzzes every fuzz target for FUZZ_SECONDS each, `make install` (PREFIX,
# DESTDIR) installs a Release build and `make uninstall` removes it, `make deb` builds the
# Debian package.
BUILD         ?= build
ASAN_BUILD    ?= build-asan
CLANG_BUILD   ?= build-clang
FUZZ_BUILD    ?= build-fuzz
FUZZ_SECONDS  ?= 60
RELEASE_BUILD ?= build-release
DEB_BUILD     ?= build-deb
JOBS          ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX        ?= /usr/local
DESTDIR       ?=

# The builds, test runs, `make run`, `make install` and `make deb` say one line a step and show a
# step's whole output only when it fails (VERBOSE=1 shows everything); ctest's closing lines
# stay for every build.
MAKEFLAGS += --no-print-directory
QUIETLY   := bash scripts/quietly.sh
RUN_TESTS := bash scripts/run-tests.sh

.PHONY: all setup setup-build setup-package build build-asan build-clang run test test-plain \
        test-asan test-clang bench fuzz install uninstall deb clean

all: build

setup:
	@bash scripts/setup-machine.sh

setup-build:
	@bash scripts/setup-machine.sh build

setup-package:
	@bash scripts/setup-machine.sh package

build: setup
	@$(QUIETLY) "$(BUILD)/: configure (RelWithDebInfo)" $(BUILD)/configure.log \
	  cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	@$(QUIETLY) "$(BUILD)/: compile" $(BUILD)/compile.log cmake --build $(BUILD) -j $(JOBS)

build-asan: setup
	@$(QUIETLY) "$(ASAN_BUILD)/: configure (Debug, address and undefined-behaviour sanitizers)" \
	  $(ASAN_BUILD)/configure.log cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DMARVOC_SANITIZE=ON
	@$(QUIETLY) "$(ASAN_BUILD)/: compile" $(ASAN_BUILD)/compile.log cmake --build $(ASAN_BUILD) -j $(JOBS)

# The same program and tests built with clang (one that has std::source_location).
build-clang: setup
	@cxx=$$(bash scripts/setup-clang.sh) && \
	  $(QUIETLY) "$(CLANG_BUILD)/: configure (RelWithDebInfo, $$cxx)" $(CLANG_BUILD)/configure.log \
	    cmake -S . -B $(CLANG_BUILD) -DCMAKE_CXX_COMPILER="$$cxx" -DCMAKE_BUILD_TYPE=RelWithDebInfo
	@$(QUIETLY) "$(CLANG_BUILD)/: compile" $(CLANG_BUILD)/compile.log cmake --build $(CLANG_BUILD) -j $(JOBS)

# Builds the program alone, one line a step as the other builds, and nothing once it is up to
# date (the compiler's output only when a step fails). The program's exit status is not make's
# business here (scripts run $(BUILD)/marvoc for it), so a run that ends with an error report
# does not add make's "Error" line under it.
run: setup-build
	@[ -f $(BUILD)/CMakeCache.txt ] || $(QUIETLY) "$(BUILD)/: configure (RelWithDebInfo)" \
	  $(BUILD)/configure.log cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	@$(QUIETLY) --build "$(BUILD)/: compile (the program alone)" $(BUILD)/compile-program.log \
	  cmake --build $(BUILD) --target marvoc -j $(JOBS)
	@MARVOC_DRIVE_C="$(CURDIR)/examples" $(BUILD)/marvoc || true

# Why a test or a part of one skipped comes once, at the end, with the builds it skipped in.
test: export MARVOC_SKIPS := later
test: test-plain test-asan test-clang
	@$(RUN_TESTS) --skips $(BUILD) $(ASAN_BUILD) $(CLANG_BUILD)
	@echo "make test: the plain, sanitizer and clang builds pass"

test-plain: build
	@$(RUN_TESTS) $(BUILD) -j $(JOBS)

test-asan: build-asan
	@ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  $(RUN_TESTS) $(ASAN_BUILD) -j $(JOBS)

test-clang: build-clang
	@$(RUN_TESTS) $(CLANG_BUILD) -j $(JOBS)

bench: build
	bash bench/run.sh $(BUILD)

# libFuzzer builds of the fuzz targets (clang, both sanitizers), each fuzzed for FUZZ_SECONDS.
fuzz: setup
	cxx=$$(bash scripts/setup-clang.sh --fuzzer) && \
	  cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER="$$cxx" -DMARVOC_FUZZ=ON \
	    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets
	bash fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

install: setup-build
	@$(QUIETLY) "$(RELEASE_BUILD)/: configure (Release, prefix $(PREFIX))" $(RELEASE_BUILD)/configure.log \
	  cmake -S . -B $(RELEASE_BUILD) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
	    -DCMAKE_INSTALL_PREFIX="$(PREFIX)"
	@$(QUIETLY) "$(RELEASE_BUILD)/: compile" $(RELEASE_BUILD)/compile.log \
	  cmake --build $(RELEASE_BUILD) -j $(JOBS)
	@$(QUIETLY) "$(RELEASE_BUILD)/: install into $(DESTDIR)$(PREFIX)" $(RELEASE_BUILD)/install.log \
	  env DESTDIR="$(DESTDIR)" cmake --install $(RELEASE_BUILD)

# Removes what the last `make install` put down (the Release build's install manifest lists
# it); give it the same DESTDIR as that install.
uninstall:
	cmake -DBUILD_DIR="$(RELEASE_BUILD)" -DSTAGE="$(DESTDIR)" -P cmake/uninstall.cmake

# The last line names the package built.
deb: setup-package
	@$(QUIETLY) "$(DEB_BUILD)/: configure (Release, prefix /usr)" $(DEB_BUILD)/configure.log \
	  cmake -S . -B $(DEB_BUILD) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
	    -DCMAKE_INSTALL_PREFIX=/usr
	@$(QUIETLY) "$(DEB_BUILD)/: compile" $(DEB_BUILD)/compile.log cmake --build $(DEB_BUILD) -j $(JOBS)
	@$(QUIETLY) "$(DEB_BUILD)/: package" $(DEB_BUILD)/package.log \
	  sh -c 'cd "$$1" && cpack -G DEB' sh $(DEB_BUILD)
	@[ -n "$(VERBOSE)" ] || sed -n 's|^CPack: - package: .*/\([^/]*\.deb\) generated\.$$|make deb: $(DEB_BUILD)/\1|p' \
	  $(DEB_BUILD)/package.log

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(CLANG_BUILD) $(FUZZ_BUILD) $(RELEASE_BUILD) $(DEB_BUILD)
