# Lorvane: `make run` and `make test` do all the set-up on a fresh Debian 12 machine.
BUILD   ?= build
HOMEDIR ?= $(BUILD)/home
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
WIN_BUILD ?= build-win
FUZZ_SECONDS ?= 60
JOBS    ?= $(shell nproc)
PREFIX  ?= /usr/local
# The one version of the program (packages, installer, Windows file properties).
LORVANE_VERSION := $(shell head -n1 VERSION)

.PHONY: all deps build home run install test unit unit-asan asan-build windows-tests-build e2e bench bench-core bench-latency stress fuzz fuzz-deps clean \
        windows windows-build unit-windows windows-installer windows-installer-test deb deb-test \
        e2e-windows test-windows

all: build

deps:
	@bash scripts/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

# The files the program ships with: the pages of Menu/ and the demo bank
# built from bank/demo. The built program finds them beside itself; tests run
# on copies of them.
home: build
	@bash scripts/make-home.sh $(BUILD) $(HOMEDIR)

# The learner's data lives in ~/.local/share/lorvane (XDG data home), made
# from the shipped files on the first run and never overwritten by a build.
run: home
	LORVANE_SHARE=$(abspath $(HOMEDIR)) $(BUILD)/lorvane

# make install [PREFIX=/usr/local] [DESTDIR=...]: program, shipped files,
# desktop launcher and icon.
install: home
	@bash scripts/install.sh $(BUILD) $(HOMEDIR) $(PREFIX) $(DESTDIR)

# $(BUILD)/lorvane_<version>-1_amd64.deb: the layout of `make install
# PREFIX=/usr` with the metainfo, copyright and control data; an error of
# lintian fails it. deb-test installs it with apt-get (as root), serves one
# page from the installed program and purges it.
DEB = $(BUILD)/lorvane_$(LORVANE_VERSION)-1_amd64.deb
deb: home
	@bash scripts/make-deb.sh $(BUILD) $(HOMEDIR) $(BUILD)
	@lintian --fail-on error $(DEB)

deb-test: deb
	bash tests/packaging/deb-install.sh $(DEB)

unit: home
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

e2e: home
	@if ls tests/e2e/*.test.mjs >/dev/null 2>&1; then \
	  LORVANE_BIN=$(abspath $(BUILD))/lorvane LORVANE_HOME=$(abspath $(HOMEDIR)) \
	  node --test --test-concurrency=1 tests/e2e/; fi

# The same unit tests once more under AddressSanitizer and
# UndefinedBehaviorSanitizer, in a build of their own; any report fails.
asan-build: deps
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
	  -DLORVANE_SANITIZE=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)

unit-asan: asan-build
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)

# Linux: unit tests, browser tests, the unit tests under the sanitizers, and
# the Debian package installed and started. Windows: the unit tests under
# Wine and the learner's main path in the browser on the installed program.
#
# The sanitizer and Windows builds go on at the lowest priority while the
# Linux tests run, so those take the CPU first; their output goes to
# $(BUILD)/background-builds.log, shown when a build fails. They never touch
# $(BUILD) (WIN_LINUX_BUILT), which the Linux tests rebuild as they start.
test: home
	@rm -f $(BUILD)/background-builds.rc; \
	( nice -n 19 $(MAKE) --no-print-directory asan-build windows-tests-build windows-installer WIN_LINUX_BUILT=1 \
	    > $(BUILD)/background-builds.log 2>&1; echo $$? > $(BUILD)/background-builds.rc ) & \
	$(MAKE) --no-print-directory unit e2e deb-test; rc=$$?; \
	wait; \
	if [ "$$(cat $(BUILD)/background-builds.rc 2>/dev/null)" != 0 ]; then \
	  tail -n 80 $(BUILD)/background-builds.log; \
	  echo "make test: the sanitizer or Windows build failed (the whole output: $(BUILD)/background-builds.log)"; exit 1; fi; \
	[ $$rc = 0 ] || exit $$rc; \
	$(MAKE) --no-print-directory unit-asan unit-windows e2e-windows

# Windows: the same program cross-built with MinGW-w64 in $(WIN_BUILD), against
# libraries built there from Debian's source packages (fetched once, kept
# across rebuilds). `make windows` lays out what ships in $(WIN_BUILD)/dist:
# lorvane.exe, lorvane-bank.exe, Menu/ and the demo bank, which the Linux
# lorvane-bank of $(BUILD) builds. `make unit-windows` runs the unit tests
# under Wine.
WIN_CMAKE = cmake -S . -B $(WIN_BUILD) -DCMAKE_TOOLCHAIN_FILE=$(abspath cmake/mingw-w64.cmake) \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >/dev/null

windows-build: deps
	@bash scripts/fetch-windows-deps.sh $(WIN_BUILD)
	@$(WIN_CMAKE)

windows: windows-build
	@cmake --build $(WIN_BUILD) -j $(JOBS) --target lorvane lorvane-bank
	@if [ -z "$(WIN_LINUX_BUILT)" ]; then \
	  cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null && \
	  cmake --build $(BUILD) -j $(JOBS) --target lorvane-bank; fi
	@bash scripts/make-home.sh $(BUILD) $(WIN_BUILD)/dist
	@# The debugging data stays in the build tree; what ships is stripped.
	@for p in lorvane lorvane-bank; do x86_64-w64-mingw32-strip -o $(WIN_BUILD)/dist/$$p.exe $(WIN_BUILD)/$$p.exe; done

# The installer 知行题苑-<version>-setup.exe and 知行题苑-<version>-portable.zip
# of $(WIN_BUILD)/dist, made in $(WIN_BUILD). windows-installer-test installs
# and uninstalls it silently under Wine, per user and for every user.
windows-installer: windows
	@bash scripts/make-windows-installer.sh $(WIN_BUILD)/dist $(WIN_BUILD)

windows-installer-test: windows-installer
	bash tests/packaging/windows-installer.sh "$(WIN_BUILD)/知行题苑-$(LORVANE_VERSION)-setup.exe"

# The learner's main path on the Windows build, in the browser: the installer
# run silently under Wine into a folder named in Chinese with a space, for a
# user whose name has both.
WIN_SETUP = $(abspath $(WIN_BUILD))/知行题苑-$(LORVANE_VERSION)-setup.exe
e2e-windows: windows-installer
	LORVANE_WIN_SETUP=$(WIN_SETUP) node --test --test-concurrency=1 tests/e2e-windows/

# The whole browser suite against lorvane.exe under Wine (not part of `make test`).
test-windows: windows
	LORVANE_BIN=$(abspath tests/e2e-windows/lorvane-wine.sh) LORVANE_HOME=$(abspath $(WIN_BUILD))/dist \
	  LORVANE_WIN_DIST=$(abspath $(WIN_BUILD))/dist LORVANE_WINEPREFIX=$(abspath $(WIN_BUILD))/e2e-prefix \
	  LORVANE_BANK=$(abspath $(BUILD))/lorvane-bank LORVANE_PATH_PREFIX=Z: node --test --test-concurrency=1 tests/e2e/

# Each test program runs whole under Wine (see tests/CMakeLists.txt).
windows-tests-build: windows-build
	@cmake --build $(WIN_BUILD) -j $(JOBS)

unit-windows: windows-tests-build
	cd $(WIN_BUILD) && ctest --output-on-failure -j 2

# Every fuzz target runs FUZZ_SECONDS from its seeds under tests/fuzz/corpus;
# what it finds lands in $(FUZZ_BUILD)/findings. Needs clang and libFuzzer,
# which only this target installs.
fuzz-deps:
	@LORVANE_FUZZ=1 bash scripts/install-deps.sh

fuzz: fuzz-deps
	@CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DLORVANE_FUZZ=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target lorvane_fuzz
	@bash tests/fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# Benchmarks report figures and ratios; a slow or failed benchmark never fails
# the build. bench-core: the C++ programs of bench/ (BENCH_PROGRAMS): page
# building against its bare SQL, and the review schedules on simulated
# learners; one that cannot be built is named and skipped; bench-latency: the learner's waits in the real
# browser on generated banks (LATENCY_SIZES questions, LATENCY_RUNS runs each).
BENCH_PROGRAMS ?= lorvane_bench lorvane_review_bench
LATENCY_SIZES  ?= 50000,200000
LATENCY_RUNS   ?= 3

# One after the other: a benchmark running beside another measures both.
bench:
	@$(MAKE) --no-print-directory bench-core
	@$(MAKE) --no-print-directory bench-latency

bench-core: home
	@cmake -S . -B $(BUILD) >/dev/null
	-@for p in $(BENCH_PROGRAMS); do \
	  if cmake --build $(BUILD) -j $(JOBS) --target $$p; then $(BUILD)/bench/$$p || echo "bench: $$p failed" >&2; \
	  else echo "bench: $$p not built (Google Benchmark missing?)" >&2; fi; done

bench-latency: home
	-@LORVANE_BIN=$(abspath $(BUILD))/lorvane LORVANE_HOME=$(abspath $(HOMEDIR)) \
	  LORVANE_BENCH_SIZES=$(LATENCY_SIZES) LORVANE_BENCH_RUNS=$(LATENCY_RUNS) node bench/latency.mjs

# Not part of `make test`: kills the program during saves and restores
# RUNS times each and fails when any run left half-stored data.
RUNS ?= 40
stress: home
	LORVANE_BIN=$(abspath $(BUILD))/lorvane LORVANE_HOME=$(abspath $(HOMEDIR)) node scripts/stress.mjs $(RUNS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(WIN_BUILD)
