BUILD ?= build
JOBS  ?= $(shell nproc)
# Tests at a time: two a core up to eight. Many of them spend most of their
# time waiting (on X servers, timers, held files), and every test passes
# eight at a time beside a busy machine.
TEST_JOBS ?= $(shell n=$$(nproc); t=$$((2 * n)); [ $$t -le 8 ] || t=8; [ $$t -ge $$n ] || t=$$n; echo $$t)
# The whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer,
# in a build folder of its own; unoptimised, it builds about as fast as `build`.
SANITIZE_BUILD ?= build-sanitize
# The threaded parts (history store, disk scanner, live and space screens)
# under ThreadSanitizer, in a build folder of their own.
TSAN_BUILD ?= build-tsan
TSAN_PROGRAMS ?= test_probe test_store test_probe_disk test_app_live test_app_space
# Extra CMake settings for every build folder; CI turns warnings into errors
# and leaves debug information out (see .ci/run).
CMAKE_FLAGS ?=

.PHONY: all deps configure build test build-sanitize test-sanitize test-tsan run bench clean

all: build

deps:
	@scripts/install-deps

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(TEST_JOBS)

$(SANITIZE_BUILD)/build.ninja: | deps
	cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DLUMETRY_ASAN=ON -DLUMETRY_BENCH=OFF -DCMAKE_BUILD_TYPE=None \
	  -DCMAKE_CXX_FLAGS="-O0 -fno-sanitize-recover=undefined" $(CMAKE_FLAGS)

build-sanitize: $(SANITIZE_BUILD)/build.ninja
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)

test-sanitize: build-sanitize
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/support/lsan.supp:print_suppressions=0 \
	  ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(TEST_JOBS)

$(TSAN_BUILD)/build.ninja: | deps
	cmake -S . -B $(TSAN_BUILD) -G Ninja -DLUMETRY_TSAN=ON -DLUMETRY_BENCH=OFF -DCMAKE_BUILD_TYPE=None \
	  -DCMAKE_CXX_FLAGS="-O1" $(CMAKE_FLAGS)

# Each test carries its program's name as a label.
test-tsan: $(TSAN_BUILD)/build.ninja
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target $(TSAN_PROGRAMS)
	TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$(CURDIR)/tests/support/tsan.supp" \
	  ctest --test-dir $(TSAN_BUILD) --output-on-failure -j $(JOBS) -L '^($(shell echo $(TSAN_PROGRAMS) | tr ' ' '|'))$$'

run: build
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  exec $(BUILD)/lumetry; \
	else \
	  echo "No display (DISPLAY and WAYLAND_DISPLAY are unset): running lumetry --check instead" >&2; \
	  exec $(BUILD)/lumetry --check; \
	fi

bench: build
	@for b in $(BUILD)/bench/bench_*; do echo "== $$b"; $$b; done

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(TSAN_BUILD)
