# Thin driver over CMake: `make`, `make run`, `make test`.
BUILD_DIR ?= build
CMAKE_FLAGS ?=

.PHONY: all configure run test clean

all: configure
	cmake --build $(BUILD_DIR)

configure:
	@test -f $(BUILD_DIR)/build.ninja || cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS)

run: all
	./$(BUILD_DIR)/tavir

test: all
	cd $(BUILD_DIR) && ctest --output-on-failure -j2

clean:
	rm -rf $(BUILD_DIR)

# Benchmarks live in their own build folder, configured with the option that adds them.
BENCH_DIR ?= build-bench
.PHONY: bench
bench:
	@test -f $(BENCH_DIR)/build.ninja || cmake -S . -B $(BENCH_DIR) -G Ninja -DTAVIR_BENCH=ON $(CMAKE_FLAGS)
	cmake --build $(BENCH_DIR) --target tavir_bench
	./$(BENCH_DIR)/bench/tavir_bench
