# Thin driver over CMake. `make run` and `make test` are the whole set-up:
# each first makes sure the Debian packages it needs are there. Every build
# folder is configured by scripts/configure, which configures it afresh when
# the flags differ from the ones it was configured with.
# TARGET=aarch64 cross-builds every target below for 64-bit ARM with Debian's
# cross toolchain, in folders of its own, and runs what it built here under
# qemu-user (its tests, `make run`, the package's check). `make corpus
# TARGET=aarch64` compares that program with this machine's, session by
# session.
TARGET ?=
ifeq ($(TARGET),aarch64)
BUILD_DIR ?= build-aarch64
DEB_DIR ?= build-deb-aarch64
TARGET_FLAGS := -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/aarch64-linux-gnu.cmake
TARGET_PACKAGES := g++-aarch64-linux-gnu libc6-dev-arm64-cross qemu-user-static
EMULATOR := qemu-aarch64-static
else ifneq ($(TARGET),)
$(error TARGET=$(TARGET): the targets known are aarch64, or none for this machine)
endif
BUILD_DIR ?= build
CMAKE_FLAGS ?=
override CMAKE_FLAGS := $(TARGET_FLAGS) $(CMAKE_FLAGS)
PREFIX ?= /usr/local

# The tests' build requires GoogleTest, so that it cannot leave them out.
TEST_FLAGS := -DTAVIR_TESTS=ON

RUN_PACKAGES := cmake ninja-build g++ $(TARGET_PACKAGES)
# CXX=clang++-16 builds with Clang (CXX is read when a build folder is
# configured).
ifneq ($(findstring clang++-16,$(CXX)),)
RUN_PACKAGES += clang-16
endif
# The quick tier needs GoogleTest, and MPFR for the decimal proof it builds;
# a cross build compiles GoogleTest from the sources this package ships.
CHECK_PACKAGES := $(RUN_PACKAGES) libgtest-dev libgmock-dev libmpfr-dev
ifneq ($(TARGET),)
CHECK_PACKAGES += googletest
endif
# The whole suite also needs real terminals (tmux, and xterm on a private X
# server driven by xdotool), a print scheduler of its own (cups,
# cups-client) and man-db for the manual page's check.
TEST_PACKAGES := $(CHECK_PACKAGES) tmux xvfb xterm xdotool cups cups-client man-db
FUZZ_PACKAGES := cmake ninja-build clang-16 libclang-rt-16-dev
BENCH_PACKAGES := $(RUN_PACKAGES) libbenchmark-dev
# The tests in real terminals alone (`make test` runs them too).
TERMINAL_PACKAGES := $(TEST_PACKAGES)
# readelf checks that the packaged program is static; dpkg-deb and man check
# the built package.
DEB_PACKAGES := $(RUN_PACKAGES) binutils dpkg-dev lintian man-db

# Fuzz targets: their own build with clang's libFuzzer, each run this long.
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 10
FUZZ_CXX ?= clang++-16
# One for each tests/fuzz/NAME_fuzz.cpp.
FUZZ_TARGETS := $(patsubst tests/fuzz/%_fuzz.cpp,%,$(wildcard tests/fuzz/*_fuzz.cpp))

# Benchmarks live in their own build folder, configured with the option that adds them.
BENCH_DIR ?= build-bench

# The Debian package: a folder of its own with release settings and only
# these flags, so that it never takes a sanitized or dynamic program.
DEB_DIR ?= build-deb
DEB_FLAGS := -DCMAKE_BUILD_TYPE=Release -DTAVIR_PACKAGE=ON $(TARGET_FLAGS)

.PHONY: all configure program run check test terminal-test golden install deb corpus fuzz bench clean

all: program

configure:
	@scripts/configure . $(BUILD_DIR) "$(CMAKE_FLAGS)" "$(TEST_FLAGS) $(CMAKE_FLAGS)"

# The program alone: it builds without GoogleTest, also in a folder that is
# configured for the tests.
program:
	@scripts/need-packages "make run" $(RUN_PACKAGES)
	@$(MAKE) --no-print-directory configure
	cmake --build $(BUILD_DIR) --target tavir

run: program
	$(EMULATOR) ./$(BUILD_DIR)/tavir

# The quick tier: the unit and program tests (ctest -L unit, -L program),
# which need nothing but the build. `make test` runs every kind.
check:
	@scripts/need-packages "make check" $(CHECK_PACKAGES)
	@scripts/configure . $(BUILD_DIR) "$(TEST_FLAGS) $(CMAKE_FLAGS)"
	cmake --build $(BUILD_DIR)
	cd $(BUILD_DIR) && ctest --output-on-failure --no-tests=error -j2 -L '^(unit|program)$$'

test:
	@scripts/need-packages "make test" $(TEST_PACKAGES)
	@scripts/configure . $(BUILD_DIR) "$(TEST_FLAGS) $(CMAKE_FLAGS)"
	cmake --build $(BUILD_DIR)
	cd $(BUILD_DIR) && ctest --output-on-failure --no-tests=error -j2

terminal-test:
	@scripts/need-packages "make terminal-test" $(TERMINAL_PACKAGES)
	@scripts/configure . $(BUILD_DIR) "$(TEST_FLAGS) $(CMAKE_FLAGS)"
	cmake --build $(BUILD_DIR)
	cd $(BUILD_DIR) && ctest --output-on-failure --no-tests=error -j2 -R '^RealTerminal'

# Rewrites tests/golden/dallas_session.txt from this build's program. Only
# for a deliberate change of the chart: read `git diff` before committing it.
golden:
	@scripts/need-packages "make check" $(CHECK_PACKAGES)
	@scripts/configure . $(BUILD_DIR) "$(TEST_FLAGS) $(CMAKE_FLAGS)"
	cmake --build $(BUILD_DIR) --target record_golden_session
	$(EMULATOR) ./$(BUILD_DIR)/record_golden_session > tests/golden/dallas_session.txt.new
	mv tests/golden/dallas_session.txt.new tests/golden/dallas_session.txt

# Honours PREFIX and DESTDIR: bin/tavir, stripped, and share/man/man1/tavir.1.
install: program
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD_DIR) --prefix "$(PREFIX)" --strip

# $(DEB_DIR)/tavir_VERSION_ARCH.deb, checked with lintian (as an ordinary
# user: scripts/lintian) and by scripts/check-deb on a copy unpacked into a
# temporary root.
deb:
	@scripts/need-packages "make deb" $(DEB_PACKAGES)
	@scripts/configure . $(DEB_DIR) "$(DEB_FLAGS)"
	cmake --build $(DEB_DIR) --target tavir
	rm -f $(DEB_DIR)/*.deb
	cd $(DEB_DIR) && cpack -G DEB
	scripts/lintian $(DEB_DIR)/*.deb --fail-on error,warning --display-info
	scripts/check-deb $(DEB_DIR)/*.deb $(EMULATOR)

# The TARGET program against this machine's (built in REFERENCE_DIR) over
# CORPUS_SESSIONS redirected sessions, a share of them printed; a differing
# session's runs are kept in $(BUILD_DIR)/corpus-differences.
REFERENCE_DIR ?= build
CORPUS_SESSIONS ?= 2000
corpus: program
ifeq ($(TARGET),)
	$(error make corpus compares a cross build with this machine's: give it TARGET=aarch64)
endif
	@$(MAKE) --no-print-directory program TARGET= BUILD_DIR=$(REFERENCE_DIR)
	cmake --build $(REFERENCE_DIR) --target session_corpus
	rm -rf $(BUILD_DIR)/corpus-differences
	$(REFERENCE_DIR)/session_corpus --sessions $(CORPUS_SESSIONS) --jobs 2 --keep $(BUILD_DIR)/corpus-differences \
	  $(REFERENCE_DIR)/tavir "$(EMULATOR) $(BUILD_DIR)/tavir"

# New inputs gather in $(FUZZ_DIR)/corpus; the seeds under tests/fuzz/corpus
# stay as they are. A crash stops the run and leaves its input in $(FUZZ_DIR).
fuzz:
	@scripts/need-packages "make fuzz" $(FUZZ_PACKAGES)
	@scripts/configure tests/fuzz $(FUZZ_DIR) "-DCMAKE_CXX_COMPILER=$(FUZZ_CXX)"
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
	@scripts/configure . $(BENCH_DIR) "-DTAVIR_BENCH=ON $(CMAKE_FLAGS)"
	cmake --build $(BENCH_DIR) --target tavir_bench
	./$(BENCH_DIR)/bench/tavir_bench

clean:
	rm -rf $(BUILD_DIR)

# Formatting and lint: clang-format 16 and clang-tidy 16, pinned, since other
# versions format and lint differently. `make format` formats the C++
# sources in place; `make format-check` changes nothing and fails when a file
# is not formatted.
FORMAT_PACKAGES := clang-format-16
# The lint reads the compilation database of a build folder of its own, only
# configured, never built: the program with its tests, benchmarks, tools and
# fuzz targets (TAVIR_LINT). clang-tools-16 has clang-query, which finds the
# names with a k prefix; libclang-rt-16-dev the fuzzers' header.
LINT_PACKAGES := $(RUN_PACKAGES) libgtest-dev libgmock-dev libmpfr-dev libbenchmark-dev clang-16 clang-tidy-16 clang-tools-16 libclang-rt-16-dev
LINT_DIR ?= build-lint
LINT_FLAGS := $(TEST_FLAGS) -DTAVIR_BENCH=ON -DTAVIR_LINT=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON

.PHONY: format format-check lint

format:
	@scripts/need-packages "make format" $(FORMAT_PACKAGES)
	scripts/format

format-check:
	@scripts/need-packages "make format-check" $(FORMAT_PACKAGES)
	scripts/format --check

lint:
	@scripts/need-packages "make lint" $(LINT_PACKAGES)
	@scripts/configure . $(LINT_DIR) "$(LINT_FLAGS)"
	@# Never built, so the compile commands are brought up to date here: the
	@# sources found by the globs, and CMake's files, may have changed.
	@cmake --build $(LINT_DIR) --target build.ninja
	scripts/lint $(LINT_DIR)

# The page: the program compiled to wasm with emscripten and laid out with
# xterm.js in $(WEB_DIR), a folder of static files (`make serve-web` serves
# it on 127.0.0.1). `make test-web` runs the wasm module under node against
# the Linux build, and the page in Debian's chromium; the screenshot of a
# chart that it takes is $(WEB_BUILD_DIR)/page.png.
WEB_DIR ?= build-web
WEB_BUILD_DIR ?= build-web-cmake
WEB_PORT ?= 8024
WEB_PACKAGES := cmake ninja-build emscripten
WEB_TEST_PACKAGES := $(WEB_PACKAGES) $(RUN_PACKAGES) chromium poppler-utils tmux
# em++ runs its helpers with the machine's node, which looks for Debian's
# JavaScript modules only here.
WEB_ENV := NODE_PATH=/usr/share/nodejs

.PHONY: web serve-web test-web

web/node_modules/.package-lock.json: web/package-lock.json
	cd web && npm ci --no-audit --no-fund

web: web/node_modules/.package-lock.json
	@scripts/need-packages "make web" $(WEB_PACKAGES)
	@$(WEB_ENV) scripts/configure web $(WEB_BUILD_DIR) \
	  "-DCMAKE_TOOLCHAIN_FILE=$$(em-config EMSCRIPTEN_ROOT)/cmake/Modules/Platform/Emscripten.cmake -DTAVIR_SITE_DIR=$(abspath $(WEB_DIR))"
	$(WEB_ENV) cmake --build $(WEB_BUILD_DIR)

serve-web: web
	node web/serve.mjs $(WEB_DIR) 127.0.0.1 $(WEB_PORT)

test-web: web
	@scripts/need-packages "make test-web" $(WEB_TEST_PACKAGES)
	@$(MAKE) --no-print-directory program
	TAVIR_SITE_DIR=$(abspath $(WEB_DIR)) TAVIR_BINARY=$(abspath $(BUILD_DIR))/tavir \
	  TAVIR_SCREENSHOT=$(abspath $(WEB_BUILD_DIR))/page.png node --test tests/web/
