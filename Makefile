# Thin driver over CMake. `make run` and `make test` are the whole set-up:
# each first makes sure the Debian packages it needs are there.
BUILD_DIR ?= build
CMAKE_FLAGS ?=
PREFIX ?= /usr/local

RUN_PACKAGES := cmake ninja-build g++
TEST_PACKAGES := $(RUN_PACKAGES) libgtest-dev libgmock-dev tmux

.PHONY: all configure program run test install clean

all: program

configure:
	@test -f $(BUILD_DIR)/build.ninja || cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS)

# The program alone: it builds without GoogleTest.
program:
	@scripts/need-packages "make run" $(RUN_PACKAGES)
	@$(MAKE) --no-print-directory configure
	cmake --build $(BUILD_DIR) --target tavir

run: program
	./$(BUILD_DIR)/tavir

test:
	@scripts/need-packages "make test" $(TEST_PACKAGES)
	@$(MAKE) --no-print-directory configure
	cmake --build $(BUILD_DIR)
	cd $(BUILD_DIR) && ctest --output-on-failure -j2

# Honours PREFIX and DESTDIR: bin/tavir and share/man/man1/tavir.1.
install: program
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD_DIR) --prefix "$(PREFIX)"

# Benchmarks live in their own build folder, configured with the option that adds them.
BENCH_DIR ?= build-bench
.PHONY: bench
bench:
	@scripts/need-packages "make bench" $(RUN_PACKAGES) libbenchmark-dev
	@test -f $(BENCH_DIR)/build.ninja || cmake -S . -B $(BENCH_DIR) -G Ninja -DTAVIR_BENCH=ON $(CMAKE_FLAGS)
	cmake --build $(BENCH_DIR) --target tavir_bench
	./$(BENCH_DIR)/bench/tavir_bench

clean:
	rm -rf $(BUILD_DIR)
