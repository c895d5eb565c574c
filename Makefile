# Plenova — top-level commands. `make run` builds and starts the program,
# `make test` builds and runs every test, `make bench` runs the benchmarks.
BUILD_DIR  ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS       ?= $(shell nproc)
ARGS       ?=
# Without a display `make run` runs this job on the home folder instead.
JOB_ARGS   ?= $(HOME) --summary --export=out/home_%d.csv --treemapimagefile=out/home_%d.png
SHOT_TARGET ?= /usr/share

.PHONY: pot all deps run-deps configure run-configure build run install deb test bench sanitize test-sanitize test-tsan fuzz clean format screenshots

all: build

deps:
	@scripts/install-deps.sh

run-deps:
	@scripts/install-deps.sh --run

# Tests and benchmarks on, also in a folder `make run` configured first.
configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DBUILD_TESTING=ON -DPLENOVA_BENCH=ON

# A folder configured before is kept as it is; a new one gets the program only.
run-configure: run-deps
	@if [ -f $(BUILD_DIR)/CMakeCache.txt ]; then cmake -S . -B $(BUILD_DIR); else \
	  cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DBUILD_TESTING=OFF -DPLENOVA_BENCH=OFF; fi

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# The window on the home folder (ARGS: other targets and options). Without a
# display, the home-folder job: totals, a CSV export and a treemap in ./out.
# Only the program is built; `make test` builds the tests and benchmarks.
run: run-configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target plenova
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  $(BUILD_DIR)/src/plenova $(or $(ARGS),$(HOME)); \
	else \
	  echo "No display: running the home-folder job instead of the window (outputs in ./out)."; \
	  $(BUILD_DIR)/src/plenova $(or $(ARGS),$(JOB_ARGS)); \
	fi

# The program and what a desktop needs beside it (desktop entry, icon,
# metainfo, MIME type, manual page, completions) under PREFIX; DESTDIR is
# honoured for staging.
PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

# A Debian package of the program (in ./out), built from the build folder.
deb: build
	scripts/make-deb.sh $(BUILD_DIR) out

# The README's pictures: the window on a virtual display (Xvfb), scanned and
# saved by the program itself.
screenshots: build
	mkdir -p docs
	xvfb-run -a -s "-screen 0 1280x860x24" $(BUILD_DIR)/src/plenova \
	  --configfolder=$(BUILD_DIR)/screenshot-config --screenshot=docs/window.png $(SHOT_TARGET)

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# The catalogue template of every marked interface text, and each
# language's catalogue brought up to it (new texts untranslated, gone ones
# kept as obsolete entries for the translator).
pot:
	po/extract-texts.sh po/plenova.pot
	@for po in po/*.po; do msgmerge --quiet --update --backup=none --no-wrap \
	  --add-location=file --sort-output "$$po" po/plenova.pot; done

# Benchmarks run an optimised Release build of their own; generated data
# (trees, synthetic tables, NTFS images) is kept in BENCH_DATA between runs.
BENCH_DIR  ?= build-release
BENCH_DATA ?= $(CURDIR)/$(BUILD_DIR)/bench-data
bench: deps
	cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
	cmake --build $(BENCH_DIR) -j $(JOBS)
	PLENOVA_BENCH_DATA=$(BENCH_DATA) bench/run-micro.sh $(BENCH_DIR)
	PLENOVA_BENCH_DATA=$(BENCH_DATA) bench/run-walk.sh $(BENCH_DIR)
	PLENOVA_BENCH_DATA=$(BENCH_DATA) bench/run-ncdu-json.sh $(BENCH_DIR)
	PLENOVA_BENCH_DATA=$(BENCH_DATA) bench/run-mft.sh $(BENCH_DIR)
	PLENOVA_BENCH_DATA=$(BENCH_DATA) bench/run-window.sh $(BENCH_DIR)
	PLENOVA_BENCH_DATA=$(BENCH_DATA) bench/run-shell.sh $(BENCH_DIR)
	PLENOVA_BENCH_DATA=$(BENCH_DATA) bench/run-compare.sh $(BENCH_DIR)

# Every test under AddressSanitizer and UndefinedBehaviorSanitizer, the
# window's on the offscreen platform and on Xvfb (leaks inside system
# libraries are suppressed by tests/lsan.supp). The NTFS fixtures come from
# the main build's cache.
SANITIZE_FLAGS = -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined
test-sanitize: deps
	cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	  -DCMAKE_CXX_FLAGS="$(SANITIZE_FLAGS)" -DPLENOVA_FIXTURE_CACHE=$(CURDIR)/$(BUILD_DIR)/fixtures \
	  -DPLENOVA_BENCH=OFF
	cmake --build build-asan -j $(JOBS)
	cd build-asan && LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp ctest --output-on-failure -j $(JOBS)

sanitize: test-sanitize

# The threaded parts (MFT pipeline, parallel walk, scan sessions, folder
# monitors, the window's scan controller) under ThreadSanitizer;
# tests/tsan.supp leaves out what Qt's and GLib's own threads do, which are
# not instrumented.
TSAN_TESTS = engine/engine_tests walk/walk_tests ntfs/ntfs_fixture_tests app/app_tests live/live_tests gui/gui_tests
test-tsan: deps
	cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" \
	  -DPLENOVA_FIXTURE_CACHE=$(CURDIR)/$(BUILD_DIR)/fixtures -DPLENOVA_BENCH=OFF
	cmake --build build-tsan -j $(JOBS) --target $(notdir $(TSAN_TESTS)) make-fixture-dumps plenova make-tree
	cd build-tsan && for t in $(TSAN_TESTS); do \
	  TZ=Europe/Berlin LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen \
	  TSAN_OPTIONS="halt_on_error=1 suppressions=$(CURDIR)/tests/tsan.supp" ./tests/$$t || exit 1; done

# libFuzzer targets built with clang; FUZZ_SECONDS per target.
FUZZ_SECONDS ?= 60
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLENOVA_FUZZ=ON -DPLENOVA_BENCH=OFF \
	  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=all -fno-omit-frame-pointer"
	cmake --build build-fuzz -j $(JOBS) --target fuzz-targets
	tests/fuzz/run-fuzzers.sh build-fuzz $(FUZZ_SECONDS)

format:
	find src tests tools bench -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD_DIR)
