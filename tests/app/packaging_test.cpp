// What `make install` lays out, a manual page that renders cleanly and shows
// the version, and the package's refusal of a dynamically linked program.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <string>

#include "support/program_runner.h"

namespace tavir::app {
namespace {

using testing::runShell;

const std::string manualPage = TAVIR_BUILD_DIR "/tavir.1";

// The recipe of `make install` itself, in the folder the tests were built in;
// -o program keeps make from configuring that folder again.
TEST(Install, LaysOutAStrippedProgramAndItsManualPageUnderDestdirAndPrefix) {
  const std::string root = testing::testFile(".destdir");
  int status = -1;
  runShell("rm -rf " + root +
               " && make --no-print-directory -C " TAVIR_SOURCE_DIR " -o program install BUILD_DIR=" TAVIR_BUILD_DIR
               " DESTDIR=" +
               root + " PREFIX=/opt/tavir >/dev/null",
           &status);
  ASSERT_EQ(status, 0);
  const std::string program = root + "/opt/tavir/bin/tavir";
  struct stat installed {};
  ASSERT_EQ(::stat(program.c_str(), &installed), 0);
  EXPECT_TRUE(installed.st_mode & S_IXUSR);
  const std::string sections = runShell("readelf --section-headers --wide " + program, &status);
  ASSERT_EQ(status, 0);
  EXPECT_NE(sections.find(".text"), std::string::npos);
  EXPECT_EQ(sections.find(".symtab"), std::string::npos) << "the installed program is not stripped";
  EXPECT_EQ(testing::readFile(root + "/opt/tavir/share/man/man1/tavir.1"), testing::readFile(manualPage));
  runShell("rm -rf " + root);
}

TEST(ManualPage, CarriesTheProjectVersionInItsHeader) {
  const std::string page = testing::readFile(manualPage);
  EXPECT_NE(page.find("\n.TH TAVIR 1 "), std::string::npos);
  EXPECT_NE(page.find(" \"tavir " TAVIR_VERSION "\" \"User Commands\"\n"), std::string::npos);
  EXPECT_EQ(page.find('@'), std::string::npos) << "a placeholder was left in the page";
}

TEST(ManualPage, RendersWithoutWarnings) {
  int status = -1;
  runShell("command -v man >/dev/null 2>&1", &status);
  if (status != 0) GTEST_SKIP() << "man is not installed";
  const std::string warnings = runShell("MANWIDTH=80 man --warnings -l " + manualPage + " 2>&1 >/dev/null", &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(warnings, "");
  const std::string page = runShell("MANWIDTH=80 man -l " + manualPage + " 2>/dev/null");
  for (const char* section :
       {"NAME", "SYNOPSIS", "DESCRIPTION", "SCRIPTED USE", "EXIT STATUS", "ENVIRONMENT", "KNOWN LIMITS", "FILES"})
    EXPECT_NE(page.find(std::string("\n") + section + "\n"), std::string::npos) << section;
  EXPECT_NE(page.find("\ntavir " TAVIR_VERSION " "), std::string::npos) << "the footer shows no version";
  // Every line fits the 80 columns it was rendered for: a column a
  // character, UTF-8's continuation bytes taking none.
  std::size_t columns = 0;
  std::string line;
  for (const char c : page) {
    if (c == '\n') {
      EXPECT_LE(columns, 80u) << line;
      columns = 0;
      line.clear();
      continue;
    }
    line += c;
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++columns;
  }
}

// The package declares no Depends; CPack's check of the staged files must stop
// a program that needs the dynamic loader, and pass a static one.
class StagedProgramCheck : public ::testing::Test {
 protected:
  void SetUp() override { runShell("rm -rf " + stage_ + " && mkdir -p " + stage_ + "/usr/bin"); }
  void TearDown() override { runShell("rm -rf " + stage_); }

  std::string check(const std::string& program, int* status) {
    runShell("cp " + program + " " + stage_ + "/usr/bin/tavir");
    const std::string report = runShell("cmake -DCPACK_TEMPORARY_INSTALL_DIRECTORY=" + stage_ +
                                            " -DCPACK_TAVIR_READELF=readelf -DCPACK_TAVIR_OBJCOPY=" TAVIR_OBJCOPY
                                            " -P " TAVIR_SOURCE_DIR "/cmake/tavir_check_static.cmake 2>&1",
                                        status);
    // CMake wraps its messages: one blank between words.
    std::string words;
    bool blank = false;
    for (const char c : report) {
      if (std::isspace(static_cast<unsigned char>(c))) {
        blank = true;
        continue;
      }
      if (blank && !words.empty()) words += ' ';
      blank = false;
      words += c;
    }
    return words;
  }

  const std::string stage_ = testing::testFile(".stage");
};

TEST_F(StagedProgramCheck, StopsADynamicallyLinkedProgram) {
  int status = -1;
  const std::string dynamic = runShell("command -v sh | tr -d '\\n'");
  ASSERT_NE(runShell("readelf --program-headers " + dynamic).find("program interpreter"), std::string::npos);
  const std::string report = check(dynamic, &status);
  EXPECT_NE(status, 0);
  EXPECT_NE(report.find("is dynamically linked (it has a program interpreter)"), std::string::npos) << report;
}

TEST_F(StagedProgramCheck, PassesAStaticProgramAndDropsItsCommentSection) {
  int status = -1;
  if (runShell("readelf --program-headers " TAVIR_PROGRAM_FILE).find("program interpreter") != std::string::npos)
    GTEST_SKIP() << "this build of the program is dynamic (the sanitizers need it)";
  const std::string report = check(TAVIR_PROGRAM_FILE, &status);
  EXPECT_EQ(status, 0) << report;
  EXPECT_EQ(runShell("readelf --section-headers --wide " + stage_ + "/usr/bin/tavir").find(".comment"),
            std::string::npos);
}

}  // namespace
}  // namespace tavir::app
