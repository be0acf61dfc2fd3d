# Thin driver over CMake. `make run` and `make test` are the whole set-up:
# each first makes sure the Debian packages it needs are there.
BUILD_DIR ?= build
CMAKE_FLAGS ?=
PREFIX ?= /usr/local

RUN_PACKAGES := cmake ninja-build g++
TEST_PACKAGES := $(RUN_PACKAGES) libgtest-dev libgmock-dev tmux cups cups-client
FUZZ_PACKAGES := cmake ninja-build clang-16 libclang-rt-16-dev
BENCH_PACKAGES := $(RUN_PACKAGES) libbenchmark-dev

# Fuzz targets: their own build with clang's libFuzzer, each run this long.
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 10
FUZZ_CXX ?= clang++-16
# One for each tests/fuzz/NAME_fuzz.cpp.
FUZZ_TARGETS := $(patsubst tests/fuzz/%_fuzz.cpp,%,$(wildcard tests/fuzz/*_fuzz.cpp))

# Benchmarks live in their own build folder, configured with the option that adds them.
BENCH_DIR ?= build-bench

.PHONY: all configure program run test install fuzz bench clean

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

# New inputs gather in $(FUZZ_DIR)/corpus; the seeds under tests/fuzz/corpus
# stay as they are. A crash stops the run and leaves its input in $(FUZZ_DIR).
fuzz:
	@scripts/need-packages "make fuzz" $(FUZZ_PACKAGES)
	@test -f $(FUZZ_DIR)/build.ninja || cmake -S tests/fuzz -B $(FUZZ_DIR) -G Ninja -DCMAKE_CXX_COMPILER=$(FUZZ_CXX)
	cmake --build $(FUZZ_DIR)
	@for target in $(FUZZ_TARGETS); do \
	  mkdir -p $(FUZZ_DIR)/corpus/$$target; \
	  echo "fuzz_$$target: $(FUZZ_SECONDS) s"; \
	  ./$(FUZZ_DIR)/fuzz_$$target -max_total_time=$(FUZZ_SECONDS) -timeout=10 -rss_limit_mb=2048 \
	    -artifact_prefix=$(FUZZ_DIR)/$$target- $(FUZZ_DIR)/corpus/$$target tests/fuzz/corpus/$$target \
	    >$(FUZZ_DIR)/$$target.log 2>&1 || { tail -n 60 $(FUZZ_DIR)/$$target.log; exit 1; }; \
	  grep -E '^Done [0-9]+ runs' $(FUZZ_DIR)/$$target.log; \
	done

bench:
	@scripts/need-packages "make bench" $(BENCH_PACKAGES)
	@test -f $(BENCH_DIR)/build.ninja || cmake -S . -B $(BENCH_DIR) -G Ninja -DTAVIR_BENCH=ON $(CMAKE_FLAGS)
	cmake --build $(BENCH_DIR) --target tavir_bench
	./$(BENCH_DIR)/bench/tavir_bench

clean:
	rm -rf $(BUILD_DIR)
