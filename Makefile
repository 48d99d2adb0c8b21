# The two set-up commands of the README:
#   make run    builds Tombasil and Orlimbex and starts Tombasil with the line lists of data/
#   make test   builds and runs every test, then the fuzz targets, the tests of the commands on several
#               threads with the thread sanitizer, and every test with the other sanitizers
# Both install the Debian packages they need first.

JOBS       ?= $(shell nproc)
BUILD      ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
# The test binaries whose code runs on several threads: only they are built with the thread sanitizer.
TSAN_TESTS ?= foundation analysis
CMAKE_ARGS ?=
FUZZ_SECONDS ?= 30
# The fuzzers' scratch files (every input is written to one) are kept in memory where possible.
FUZZ_TMPDIR ?= $(shell [ -d /dev/shm ] && [ -w /dev/shm ] && echo /dev/shm || echo /tmp)

SAN_ENV = ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1 \
          LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
          UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
TSAN_ENV = TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8

.PHONY: all deps configure build test test-release test-sanitize test-thread run bench fuzz clean

all: build

deps:
	@bash scripts/install-deps.sh

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_ARGS)

configure: deps $(BUILD)/CMakeCache.txt

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test-release: build
	cd $(BUILD) && ctest -j $(JOBS) --output-on-failure --timeout 600

$(ASAN_BUILD)/CMakeCache.txt:
	CC=clang CXX=clang++ cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug \
	  -DTOMBASIL_SANITIZE=ON -DTOMBASIL_FUZZ=ON -DTOMBASIL_BENCH=OFF $(CMAKE_ARGS)

$(TSAN_BUILD)/CMakeCache.txt:
	CC=clang CXX=clang++ cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DTOMBASIL_TSAN=ON -DTOMBASIL_BENCH=OFF $(CMAKE_ARGS)

# Death tests fork; with the pool's threads alive they re-run the binary instead.
test-thread: deps $(TSAN_BUILD)/CMakeCache.txt
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target $(addprefix test_,$(TSAN_TESTS))
	@for t in $(TSAN_TESTS); do echo "== test_$$t with the thread sanitizer"; \
	  (cd $(TSAN_BUILD)/tests/$$t && $(TSAN_ENV) ./test_$$t --gtest_brief=1 --gtest_death_test_style=threadsafe) \
	    || { echo "test_$$t: FAILED with the thread sanitizer"; exit 1; }; \
	done

# The fuzz runs and the thread sanitizer's tests come first so that CTest's summary closes the
# output. The test on a real X server answers the program's windows by timing; it runs in the
# release build, where the sanitizers' slowness cannot make it miss a window.
test-sanitize: fuzz test-thread
	cd $(ASAN_BUILD) && $(SAN_ENV) ctest -j $(JOBS) --output-on-failure --timeout 900 -E '^RealDisplay[.]'

test: test-release test-sanitize

# The two programs only: the tests and benchmarks are built by build and test.
run: configure
	cmake --build $(BUILD) -j $(JOBS) --target Tombasil Orlimbex
	@if [ ! -x $(BUILD)/ui/Tombasil ]; then echo "Tombasil's windows are not built yet (see README)"; exit 1; fi
	cd data && ../$(BUILD)/ui/Tombasil

# The benchmarks draw and build windows headless, as the tests do, so they run without a display.
bench: build
	@for b in $(BUILD)/bench/bench_*; do echo "== $$b"; QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 $$b || exit 1; done

fuzz: deps $(ASAN_BUILD)/CMakeCache.txt
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	@for f in $(ASAN_BUILD)/fuzz/fuzz_*; do [ -f "$$f" ] && [ -x "$$f" ] || continue; \
	  name=$$(basename $$f); corpus=$(ASAN_BUILD)/fuzz/corpus_$$name; log=$(ASAN_BUILD)/fuzz/$$name.log; \
	  mkdir -p $$corpus $(ASAN_BUILD)/fuzz/artifacts; \
	  echo "== $$name for $(FUZZ_SECONDS) s (log: $$log)"; \
	  if $(SAN_ENV) TMPDIR=$(FUZZ_TMPDIR) $$f -max_total_time=$(FUZZ_SECONDS) -rss_limit_mb=2048 -timeout=5 \
	       -artifact_prefix=$(ASAN_BUILD)/fuzz/artifacts/ $$corpus > $$log 2>&1; then \
	    tail -n 3 $$log; \
	  else tail -n 60 $$log; echo "$$name: FAILED"; exit 1; fi; \
	done

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD)
