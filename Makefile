# Thin wrapper over CMake and CTest. `make run` and `make test` install what is missing first.
BUILD ?= build
ASAN_BUILD ?= build-asan
# The real-window test is timing-bound and its window system leaks in libraries we do not own.
ASAN_EXCLUDE ?= zuv_e2e
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
# Warnings stop the build only when asked (CI runs with WERROR=ON).
WERROR ?= OFF

.PHONY: all setup configure build run test test-asan bench screenshots fuzz clean

all: build

setup:
	@bash scripts/setup

configure: setup
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) -DZUV_WERROR=$(WERROR) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@bash scripts/run-local $(BUILD)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300

test-asan: setup
	@cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZUV_SANITIZE=ON -DZUV_BUILD_BENCH=OFF -DZUV_WERROR=$(WERROR) >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS) --timeout 600 -E '$(ASAN_EXCLUDE)'

bench: build
	@bash scripts/bench $(BUILD)

screenshots: build
	@bash scripts/screenshots $(BUILD)

# Fuzzes each target of Tests/Fuzz (FUZZ_SECONDS each) in its own clang build.
fuzz:
	@bash scripts/fuzz build-fuzz

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) build-fuzz
