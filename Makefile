# Thin driver over CMake: `make`, `make run`, `make test`, `make fuzz`.
BUILD_DIR ?= build
CMAKE_FLAGS ?=
# Fuzz targets: their own build with clang's libFuzzer, each run this long.
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 10
FUZZ_CXX ?= clang++-16
FUZZ_TARGETS := reply_items numeric_template key_decoder line_editor whole_run

.PHONY: all configure run test clean fuzz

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

# New inputs gather in $(FUZZ_DIR)/corpus; the seeds under tests/fuzz/corpus
# stay as they are. A crash stops the run and leaves its input in $(FUZZ_DIR).
fuzz:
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
