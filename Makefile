# Quenvar: `make run` and `make test` do all set-up on a fresh Debian 12
# machine (the packages are installed by scripts/install-deps.sh).

BUILD_DIR ?= build
BUILD_TYPE ?= Release
JOBS ?= $(shell nproc)

.PHONY: all deps configure build run lint layers test test-build bench bench-build sanitize clean

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@bash scripts/run.sh $(BUILD_DIR)

# The format gate: every C++ file as .clang-format says.
lint: deps
	@bash scripts/lint.sh

# The layer gate: each library of app/ links and includes only those before
# it in the order app/CMakeLists.txt names.
layers:
	@bash scripts/check-layers.sh

# `make test` checks the format and the layers first, then builds what the
# tests run (the target qv_tests) and runs every test.
test-build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target qv_tests

test: lint layers test-build
	@bash scripts/run-tests.sh $(BUILD_DIR)

bench-build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target bench_all

bench: bench-build
	@bash scripts/run-benchmarks.sh $(BUILD_DIR)

# The engine events' and synchronous scripts' tests under AddressSanitizer
# (with LeakSanitizer) and ThreadSanitizer, in build-asan and build-tsan.
sanitize: deps
	@JOBS=$(JOBS) bash scripts/sanitize.sh

clean:
	@rm -rf $(BUILD_DIR)
