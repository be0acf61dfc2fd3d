// The static program's rarely run code (cmake/rarely_run_code.cmake) stays out
// of the resident set: on each usual way through a run, stopped as it
// exits, no page of a window the section holds alone is resident. The
// kernel maps an image's pages in windows of 64 kB around each page that is
// touched, so a page resident there means the run executed (or read) one of
// the listed members, and the resident set grew by a whole window.
#include <elf.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>

#include "support/emulated_target.h"
#include "support/program_runner.h"

namespace tavir::app {
namespace {

constexpr std::uint64_t pageSize = 4096;
constexpr std::uint64_t window = 64 * 1024;

struct Section {
  std::uint64_t address;
  std::uint64_t size;
};

struct ImageFacts {
  bool dynamic = false;
  std::optional<Section> rarelyRun;
};

// Whether the 64-bit ELF program has a program interpreter, and where its
// section .text.rarely_run lies.
ImageFacts readImage(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  ImageFacts facts;
  Elf64_Ehdr header{};
  if (bytes.size() < sizeof header) return facts;
  std::memcpy(&header, bytes.data(), sizeof header);
  for (unsigned i = 0; i < header.e_phnum; ++i) {
    Elf64_Phdr program{};
    std::memcpy(&program, bytes.data() + header.e_phoff + i * header.e_phentsize, sizeof program);
    if (program.p_type == PT_INTERP) facts.dynamic = true;
  }
  Elf64_Shdr names{};
  std::memcpy(&names, bytes.data() + header.e_shoff + header.e_shstrndx * header.e_shentsize, sizeof names);
  for (unsigned i = 0; i < header.e_shnum; ++i) {
    Elf64_Shdr section{};
    std::memcpy(&section, bytes.data() + header.e_shoff + i * header.e_shentsize, sizeof section);
    if (std::strcmp(bytes.data() + names.sh_offset + section.sh_name, ".text.rarely_run") == 0)
      facts.rarelyRun = Section{section.sh_addr, section.sh_size};
  }
  return facts;
}

// Runs the built program on `input`, traced, and at its exit counts the
// resident pages of the windows wholly inside `section`. -1 if the run did
// not stop at its exit.
int residentRarelyRunPages(const std::string& input, Section section) {
  const std::string in = testing::testFile(".in");
  std::ofstream(in, std::ios::binary) << input;
  const pid_t child = ::fork();
  if (child == 0) {
    ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    const int from = ::open(in.c_str(), O_RDONLY);
    const int none = ::open("/dev/null", O_WRONLY);
    ::dup2(from, STDIN_FILENO);
    ::dup2(none, STDOUT_FILENO);
    ::dup2(none, STDERR_FILENO);
    ::setsid();  // no controlling terminal to draw on
    ::execl(TAVIR_PROGRAM_FILE, TAVIR_PROGRAM_FILE, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int resident = -1;
  int status = 0;
  if (child > 0 && ::waitpid(child, &status, 0) == child && WIFSTOPPED(status)) {
    ::ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACEEXIT);
    ::ptrace(PTRACE_CONT, child, nullptr, nullptr);
    while (::waitpid(child, &status, 0) == child && WIFSTOPPED(status)) {
      int signal = 0;
      if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
        const std::uint64_t first = (section.address + window - 1) / window * window;
        const std::uint64_t end = (section.address + section.size) / window * window;
        const int pagemap = ::open(("/proc/" + std::to_string(child) + "/pagemap").c_str(), O_RDONLY);
        resident = pagemap < 0 ? -1 : 0;
        for (std::uint64_t page = first; pagemap >= 0 && page < end; page += pageSize) {
          std::uint64_t entry = 0;
          if (::pread(pagemap, &entry, sizeof entry, static_cast<off_t>(page / pageSize * sizeof entry)) !=
                  sizeof entry ||
              (entry >> 63) != 0)
            ++resident;
        }
        if (pagemap >= 0) ::close(pagemap);
      } else {
        signal = WSTOPSIG(status);
      }
      ::ptrace(PTRACE_CONT, child, nullptr, signal);
    }
  }
  ::unlink(in.c_str());
  return resident;
}

struct Way {
  const char* name;
  const char* input;
  friend void PrintTo(const Way& way, std::ostream* out) { *out << way.name; }
};

class RarelyRunCode : public ::testing::TestWithParam<Way> {};

TEST_P(RarelyRunCode, HasNoResidentPageAtTheEndOfTheRun) {
  if (testing::underEmulator) GTEST_SKIP() << "under qemu-user the pages are the emulator's";
  const ImageFacts image = readImage(TAVIR_PROGRAM_FILE);
  if (image.dynamic) GTEST_SKIP() << "the dynamically linked build (the sanitizers') keeps the linker's own layout";
  ASSERT_TRUE(image.rarelyRun) << "the static program has no section .text.rarely_run";
  // The section must hold windows of its own, or the check checks nothing.
  ASSERT_GE(image.rarelyRun->size, 2 * window);
  EXPECT_EQ(residentRarelyRunPages(GetParam().input, *image.rarelyRun), 0);
}

INSTANTIATE_TEST_SUITE_P(Ways, RarelyRunCode,
                         ::testing::Values(Way{"TwoCharts", "y\rDallas\r9\rd32\r97\rsxDallas\r9\rd32\r97\rs "},
                                           Way{"NoReplyAtTheFirstQuestion", ""},
                                           Way{"InputEndsAtTheClosingKey", "y\rDallas\r9\rd32\r97\rs"},
                                           Way{"NoAtTheFirstQuestion", "n\r"}),
                         [](const ::testing::TestParamInfo<Way>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavir::app
