BUILD ?= build
JOBS  ?= $(shell nproc)
# The whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer,
# in a build folder of its own; unoptimised, it builds about as fast as `build`.
SANITIZE_BUILD ?= build-sanitize

.PHONY: all deps configure build test test-sanitize run bench clean

all: build

deps:
	@scripts/install-deps

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

$(SANITIZE_BUILD)/build.ninja: | deps
	cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DLUMETRY_ASAN=ON -DLUMETRY_BENCH=OFF -DCMAKE_BUILD_TYPE=None \
	  -DCMAKE_CXX_FLAGS="-O0 -fno-sanitize-recover=undefined"

test-sanitize: $(SANITIZE_BUILD)/build.ninja
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(JOBS)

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
	rm -rf $(BUILD) $(SANITIZE_BUILD)
