# A short list of commands over CMake's presets (CMakePresets.json): each
# kind of build folder has its preset, and each target configures its
# folder with it, builds and runs. `make run`, `make test`, `make web` and
# `make test-web`, the users' set-up commands, first install the Debian
# packages they lack (as root); every other target names the missing ones,
# and `make deps TARGET=NAME` installs them (the lists: packages.mk).
#
#   PRESET=NAME    the build of program, run, check, test, test-build,
#                  terminal-test, install and clean: default (build/), sanitize, clang,
#                  soft (build-NAME/)
#   TARGET=NAME    cross-builds those, the package and the corpus for a
#                  target of cmake/cross/ (build-NAME/, build-deb-NAME/) and
#                  runs what it built here under qemu-user
#   WERROR=ON      warnings are errors, in every build (CI)
#   CTEST_ARGS     more ctest options for check, test and terminal-test
#                  (-LE terminal: all but the tests in real terminals)
#   CMAKE_FLAGS    more -D settings for a configure; they stay in the
#                  folder's cache
include packages.mk

CROSS_TARGETS := $(patsubst cmake/cross/%.cmake,%,$(wildcard cmake/cross/*.cmake))
TARGET ?=
# `make deps TARGET=...` names targets and cross targets alike.
ifeq ($(filter deps,$(MAKECMDGOALS)),)
CROSS := $(TARGET)
endif
ifneq ($(CROSS),)
ifneq ($(words $(CROSS)) $(filter $(CROSS),$(CROSS_TARGETS)),1 $(CROSS))
$(error TARGET=$(TARGET): the cross targets are $(CROSS_TARGETS), or none for this machine)
endif
TOOLCHAIN := $(CURDIR)/cmake/cross/$(CROSS).cmake
endif
# A cross target's setting NAME, from its line in its toolchain file:
# $(call cross_setting,TARGET,NAME).
cross_setting = $(shell sed -n 's/^set($(2) \(.*\))$$/\1/p' cmake/cross/$(1).cmake)
# A cross target's packages.
cross_packages = $(call cross_setting,$(1),TAVIR_CROSS_PACKAGES)

PRESET ?= $(or $(CROSS),default)
BUILD_DIR ?= $(if $(filter default,$(PRESET)),build,build-$(PRESET))
# A cross build's programs run through the emulator script it writes.
EMULATOR := $(if $(CROSS),$(BUILD_DIR)/emulated)
WERROR ?= OFF
CMAKE_FLAGS ?=
CTEST_ARGS ?=
PREFIX ?= /usr/local

# $(call need,NAME[,--install]): the packages of `make NAME` as this
# command line asks for it (its preset's, its cross target's).
need = @scripts/need-packages $(2) "make $(1)$(if $(CROSS), TARGET=$(CROSS))$(if $(PRESET_PACKAGES_$(PRESET)), PRESET=$(PRESET))" \
  "make deps TARGET=$(if $(CROSS),'$(1) $(CROSS)',$(1))$(if $(PRESET_PACKAGES_$(PRESET)), PRESET=$(PRESET))" \
  $($(1)_PACKAGES) $(PRESET_PACKAGES_$(PRESET)) $(if $(CROSS),$(call cross_packages,$(CROSS)) \
  $(if $(filter check test terminal-test golden,$(1)),$(CROSS_GOOGLETEST)))
# $(call configure,PRESET,DIR[,MORE]): configures DIR with PRESET. CMake
# itself keeps the folder up to date with its sources and settings.
configure = cmake --preset $(1) -B $(2) --log-level=WARNING -DTAVIR_WERROR=$(WERROR) $(CMAKE_FLAGS) $(3) >/dev/null
# The test folders require GoogleTest, so that a missing one stops the
# configure instead of leaving the tests out.
configure-tests = $(call configure,$(PRESET),$(BUILD_DIR),-DTAVIR_TESTS=ON)
# ctest over the folder, with each skipped test's reason.
run-tests = scripts/run-tests $(BUILD_DIR) $(CTEST_ARGS)

.PHONY: all program run check test test-build terminal-test golden install deb corpus fuzz fuzz-build bench clean deps

all: program

define build-program
$(call configure,$(PRESET),$(BUILD_DIR))
cmake --build $(BUILD_DIR) --target tavir
endef

# The program alone: it builds without GoogleTest.
program:
	$(call need,program)
	$(build-program)

run:
	$(call need,run,--install)
	$(build-program)
	$(EMULATOR) ./$(BUILD_DIR)/tavir

# The quick tier: the unit and program tests, which need nothing but the
# build. `make test` runs every kind, `make terminal-test` the tests in real
# terminals.
check:
	$(call need,check)
	$(configure-tests)
	cmake --build $(BUILD_DIR)
	$(run-tests) -L '^(unit|program)$$'

test:
	$(call need,test,--install)
	$(configure-tests)
	cmake --build $(BUILD_DIR)
	$(run-tests)

# What `make test` builds, and the corpus's program, without running them:
# CI builds one folder while the tests of another run.
test-build:
	$(call need,test)
	$(configure-tests)
	cmake --build $(BUILD_DIR)
	$(if $(filter default,$(PRESET)),cmake --build $(BUILD_DIR) --target session_corpus)

terminal-test:
	$(call need,terminal-test)
	$(configure-tests)
	cmake --build $(BUILD_DIR)
	$(run-tests) -L '^terminal$$'

# Rewrites tests/golden/dallas_session.txt from this build's program. Only
# for a deliberate change of the chart: read `git diff` before committing it.
golden:
	$(call need,golden)
	$(configure-tests)
	cmake --build $(BUILD_DIR) --target record_golden_session
	$(EMULATOR) ./$(BUILD_DIR)/record_golden_session > tests/golden/dallas_session.txt.new
	mv tests/golden/dallas_session.txt.new tests/golden/dallas_session.txt

# Honours PREFIX and DESTDIR: bin/tavir, stripped, and share/man/man1/tavir.1.
install: program
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD_DIR) --prefix "$(PREFIX)" --strip

# $(DEB_DIR)/tavir_VERSION_ARCH.deb, from a folder of its own with release
# settings (the preset deb, with the cross target's toolchain), checked with
# lintian (as an ordinary user: scripts/lintian) and by scripts/check-deb
# on a copy unpacked into a temporary root. A target whose file names
# another's program for its package (armhf: armel's) packs that one's,
# from that one's folder, under its own architecture.
DEB_CROSS := $(if $(CROSS),$(or $(call cross_setting,$(CROSS),TAVIR_CROSS_PACKAGE_PROGRAM),$(CROSS)))
DEB_ARCHITECTURE := $(if $(CROSS),$(call cross_setting,$(CROSS),CPACK_DEBIAN_PACKAGE_ARCHITECTURE),$(shell dpkg --print-architecture))
DEB_DIR ?= build-deb$(if $(DEB_CROSS),-$(DEB_CROSS))
deb:
	$(call need,deb)
	$(call configure,deb,$(DEB_DIR),$(if $(DEB_CROSS),--toolchain $(CURDIR)/cmake/cross/$(DEB_CROSS).cmake))
	cmake --build $(DEB_DIR) --target tavir
	rm -f $(DEB_DIR)/*_$(DEB_ARCHITECTURE).deb
	cd $(DEB_DIR) && cpack -G DEB -D CPACK_DEBIAN_PACKAGE_ARCHITECTURE=$(DEB_ARCHITECTURE) >/dev/null
	scripts/lintian $(DEB_DIR)/*_$(DEB_ARCHITECTURE).deb --fail-on error,warning --display-info
	scripts/check-deb $(DEB_DIR)/*_$(DEB_ARCHITECTURE).deb $(if $(CROSS),$(DEB_DIR)/emulated)

# The TARGET program against this machine's (built in REFERENCE_DIR) over
# CORPUS_SESSIONS redirected sessions, a share of them printed; a differing
# session's runs are kept in $(BUILD_DIR)/corpus-differences.
REFERENCE_DIR ?= build
CORPUS_SESSIONS ?= 2000
corpus: program
ifeq ($(CROSS),)
	$(error make corpus compares a cross build with this machine's: give it TARGET=NAME, one of $(CROSS_TARGETS))
endif
	@$(MAKE) --no-print-directory program TARGET= PRESET=default BUILD_DIR=$(REFERENCE_DIR)
	cmake --build $(REFERENCE_DIR) --target session_corpus
	rm -rf $(BUILD_DIR)/corpus-differences
	$(REFERENCE_DIR)/session_corpus --sessions $(CORPUS_SESSIONS) --jobs 2 --keep $(BUILD_DIR)/corpus-differences \
	  $(REFERENCE_DIR)/tavir "$(EMULATOR) $(BUILD_DIR)/tavir"

# Fuzz targets: their own build with clang's libFuzzer, each run this long.
# New inputs gather in $(FUZZ_DIR)/corpus; the seeds under tests/fuzz/corpus
# stay as they are. A crash stops the run and leaves its input in $(FUZZ_DIR).
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 10
# One for each tests/fuzz/NAME_fuzz.cpp.
FUZZ_TARGETS := $(patsubst tests/fuzz/%_fuzz.cpp,%,$(wildcard tests/fuzz/*_fuzz.cpp))
# FUZZ_JOBS targets run at once, each on a processor of its own (libFuzzer
# runs one input at a time), so each gets its FUZZ_SECONDS whole.
FUZZ_JOBS ?= 1
fuzz-build:
	$(call need,fuzz)
	$(call configure,fuzz,$(FUZZ_DIR))
	cmake --build $(FUZZ_DIR)

fuzz: fuzz-build
	@printf '%s\n' $(FUZZ_TARGETS) | xargs -P $(FUZZ_JOBS) -I@ sh -c ' \
	  target=@; mkdir -p $(FUZZ_DIR)/corpus/$$target; \
	  echo "fuzz_$$target: $(FUZZ_SECONDS) s"; \
	  ./$(FUZZ_DIR)/fuzz_$$target -max_total_time=$(FUZZ_SECONDS) -timeout=10 -rss_limit_mb=2048 \
	    -artifact_prefix=$(FUZZ_DIR)/$$target- $(FUZZ_DIR)/corpus/$$target tests/fuzz/corpus/$$target \
	    >$(FUZZ_DIR)/$$target.log 2>&1 || { tail -n 60 $(FUZZ_DIR)/$$target.log; exit 255; }; \
	  done=$$(grep -E "^Done [0-9]+ runs" $(FUZZ_DIR)/$$target.log) || exit 255; echo "fuzz_$$target: $$done"'

# Line and branch coverage of src/ over the whole suite, for people to
# read, not a gate: a summary here, each file's lines and branches in
# $(COVERAGE_DIR)/coverage/index.html. The counts start afresh each time.
# One test is left out: it limits the size of the files the program may
# write, and the program's counts, written as it ends, pass the limit.
COVERAGE_DIR ?= build-coverage
.PHONY: coverage
coverage:
	$(call need,coverage)
	$(call configure,coverage,$(COVERAGE_DIR),-DTAVIR_TESTS=ON)
	cmake --build $(COVERAGE_DIR)
	find $(COVERAGE_DIR) -name '*.gcda' -delete
	rm -rf $(COVERAGE_DIR)/coverage && mkdir $(COVERAGE_DIR)/coverage
	@status=0; scripts/run-tests $(COVERAGE_DIR) -E '^WriteFailureSignals.RaisedByTheProgramsOwnWrite' || status=$$?; \
	gcovr --root . --object-directory $(COVERAGE_DIR) --filter src/ -j 4 --exclude-directories '.*/CMakeFiles/[0-9]' \
	  --exclude-unreachable-branches --exclude-throw-branches --print-summary \
	  --txt $(COVERAGE_DIR)/coverage/coverage.txt --html-details $(COVERAGE_DIR)/coverage/index.html \
	  || exit 1; \
	echo "coverage: each file's lines and branches in $(COVERAGE_DIR)/coverage/index.html"; \
	[ "$$status" -eq 0 ] || echo "coverage: some tests failed (above); the report counts the runs as they went"; \
	exit $$status

BENCH_DIR ?= build-bench
bench:
	$(call need,bench)
	$(call configure,bench,$(BENCH_DIR))
	cmake --build $(BENCH_DIR) --target tavir_bench
	./$(BENCH_DIR)/bench/tavir_bench

clean:
	rm -rf $(BUILD_DIR)

# Each make target's packages and each cross target's, a line each
# (`make -s packages`), as the check of CONTRIBUTING.md's table reads them.
PACKAGE_TARGETS = $(sort $(patsubst %_PACKAGES,%,$(filter %_PACKAGES,$(.VARIABLES))))
.PHONY: packages
packages:
	@$(foreach name,$(PACKAGE_TARGETS),echo 'make $(name): $($(name)_PACKAGES)';)
	@$(foreach name,$(CROSS_TARGETS),echo 'TARGET=$(name): $(call cross_packages,$(name))';)

# Installs the packages of each NAME in TARGET: a make target (lint, deb,
# fuzz...) or a cross target (its compilers and emulator, and what its tests
# build), with PRESET's extras: make deps TARGET='lint deb aarch64'.
deps:
	$(if $(TARGET),,$(error make deps TARGET=NAME...: name make targets ($(PACKAGE_TARGETS)) or cross targets ($(CROSS_TARGETS))))
	@scripts/need-packages --install "make deps TARGET='$(TARGET)'" "" $(PRESET_PACKAGES_$(PRESET)) \
	  $(foreach name,$(TARGET),$(if $(filter $(name),$(CROSS_TARGETS)),$(call cross_packages,$(name)) $(CROSS_GOOGLETEST),\
	    $(if $(filter undefined,$(origin $(name)_PACKAGES)),$(error make deps: $(name) is neither a make target with packages nor a cross target),$($(name)_PACKAGES))))

# Formatting and lint: clang-format 16 and clang-tidy 16, pinned, since other
# versions format and lint differently. `make format` formats the C++
# sources in place; `make format-check` changes nothing and fails when a file
# is not formatted.
.PHONY: format format-check lint

format:
	$(call need,format)
	scripts/format

format-check:
	$(call need,format-check)
	scripts/format --check

# The lint: shellcheck, eslint (pinned in package-lock.json, installed
# into node_modules/ here) and clang-tidy, which reads the compilation
# database of a folder of its own (the preset lint), only configured, never
# built: the program with its tests, benchmarks, tools and fuzz targets.
LINT_DIR ?= build-lint
lint:
	$(call need,lint)
	@[ node_modules/.package-lock.json -nt package-lock.json ] || \
	  { echo "lint: eslint from package-lock.json into node_modules/ (npm ci)"; npm ci --no-audit --no-fund; }
	$(call configure,lint,$(LINT_DIR))
	@# Never built, so the compile commands are brought up to date here: the
	@# sources found by the globs, and CMake's files, may have changed.
	@cmake --build $(LINT_DIR) --target build.ninja
	scripts/lint $(LINT_DIR)

# The page: the program compiled to wasm with emscripten and laid out with
# xterm.js in $(WEB_DIR), a folder of static files (`make serve-web` serves
# it on 127.0.0.1). `make test-web` runs the wasm module under node against
# the Linux build, and the page in Debian's Chromium and Firefox ESR; the
# screenshot of a chart that it takes is $(WEB_BUILD_DIR)/page.png.
WEB_DIR ?= build-web
WEB_BUILD_DIR ?= build-web-cmake
WEB_PORT ?= 8024
# em++ runs its helpers with the machine's node, which looks for Debian's
# JavaScript modules only here.
WEB_ENV := NODE_PATH=/usr/share/nodejs

.PHONY: web serve-web test-web

web:
	$(call need,web,--install)
	@[ web/node_modules/.package-lock.json -nt web/package-lock.json ] || (cd web && npm ci --no-audit --no-fund)
	$(WEB_ENV) $(call configure,web,$(WEB_BUILD_DIR),-DTAVIR_SITE_DIR=$(abspath $(WEB_DIR)))
	$(WEB_ENV) cmake --build $(WEB_BUILD_DIR)

serve-web: web
	node web/serve.mjs $(WEB_DIR) 127.0.0.1 $(WEB_PORT)

test-web:
	$(call need,test-web,--install)
	@$(MAKE) --no-print-directory web program PRESET=default BUILD_DIR=build
	TAVIR_SITE_DIR=$(abspath $(WEB_DIR)) TAVIR_BINARY=$(abspath build)/tavir \
	  TAVIR_SCREENSHOT=$(abspath $(WEB_BUILD_DIR))/page.png node --test tests/web/
