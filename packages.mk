# The Debian packages each make target needs, each list written once: the
# Makefile checks a target's list before it runs it, `make deps TARGET=NAME`
# installs it, and CONTRIBUTING.md's table names the same. A cross target's
# packages are in its toolchain file (cmake/cross/TARGET.cmake), a preset's
# extras in PRESET_PACKAGES_NAME below.

# The program alone.
program_PACKAGES := cmake ninja-build g++
run_PACKAGES := $(program_PACKAGES)
install_PACKAGES := $(program_PACKAGES)
corpus_PACKAGES := $(program_PACKAGES)
# The quick tier: GoogleTest, MPFR for the decimal proof it builds, and git
# for the check of commit messages.
check_PACKAGES := $(program_PACKAGES) libgtest-dev libgmock-dev libmpfr-dev git
# The whole suite: real terminals (tmux, GNU screen in it, and xterm,
# rxvt-unicode, kitty, alacritty, mlterm, st (stterm) and VTE on a private
# X server driven by xdotool; kitty and alacritty draw with OpenGL, which
# Mesa's software drivers give them there, alacritty's lines are read from
# the clipboard through GTK in Python, and VTE runs in a window of the
# tests' own, in Python too), a print scheduler of its own (cups,
# cups-client) and man-db for the manual page's check.
test_PACKAGES := $(check_PACKAGES) tmux screen xvfb xterm rxvt-unicode kitty alacritty mlterm stterm \
  libgl1-mesa-dri libglx-mesa0 python3-gi gir1.2-gtk-3.0 gir1.2-vte-2.91 xdotool cups cups-client man-db
terminal-test_PACKAGES := $(test_PACKAGES)
# The golden session's recorder links the tests' support.
golden_PACKAGES := $(check_PACKAGES)
# The suite with gcov's counters, and the report.
coverage_PACKAGES := $(test_PACKAGES) gcovr
# readelf checks that the packaged program is static; dpkg-deb, lintian and
# man check the built package.
deb_PACKAGES := $(program_PACKAGES) binutils dpkg-dev lintian man-db
fuzz_PACKAGES := cmake ninja-build clang-16 libclang-rt-16-dev
bench_PACKAGES := $(program_PACKAGES) libbenchmark-dev
format_PACKAGES := clang-format-16
format-check_PACKAGES := $(format_PACKAGES)
# clang-tidy over the compile commands of every file (clang-tools-16 has
# clang-query, for the naming rule; libclang-rt-16-dev the fuzzers'
# header), eslint through npm, shellcheck.
lint_PACKAGES := $(check_PACKAGES) libbenchmark-dev clang-16 clang-tidy-16 clang-tools-16 libclang-rt-16-dev \
  nodejs npm shellcheck
# The page: emscripten, and npm for xterm.js.
web_PACKAGES := cmake ninja-build emscripten nodejs npm
serve-web_PACKAGES := $(web_PACKAGES)
# The page's tests: the Linux build to compare with, in tmux, and Debian's
# Chromium and Firefox ESR; pdftotext reads the printed page.
test-web_PACKAGES := $(web_PACKAGES) $(program_PACKAGES) chromium firefox-esr poppler-utils tmux

# The presets that need more than the default's compiler.
PRESET_PACKAGES_clang := clang-16
PRESET_PACKAGES_sanitize := clang-16 libclang-rt-16-dev
# A cross target's tests build GoogleTest from Debian's sources.
CROSS_GOOGLETEST := googletest
