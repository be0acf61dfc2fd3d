// What `make install` lays out, and a manual page that renders cleanly.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "support/program_runner.h"

namespace tavir::app {
namespace {

using testing::runShell;

TEST(Install, LaysOutTheProgramAndItsManualPageUnderDestdirAndPrefix) {
  const std::string root = testing::testFile(".destdir");
  int status = -1;
  runShell("rm -rf " + root + " && DESTDIR=" + root + " cmake --install " TAVIR_BUILD_DIR " --prefix /opt/tavir >/dev/null",
           &status);
  ASSERT_EQ(status, 0);
  struct stat program {};
  ASSERT_EQ(::stat((root + "/opt/tavir/bin/tavir").c_str(), &program), 0);
  EXPECT_TRUE(program.st_mode & S_IXUSR);
  EXPECT_EQ(testing::readFile(root + "/opt/tavir/share/man/man1/tavir.1"), testing::readFile(TAVIR_SOURCE_DIR "/doc/tavir.1"));
  runShell("rm -rf " + root);
}

TEST(ManualPage, RendersWithoutWarnings) {
  int status = -1;
  runShell("command -v man >/dev/null 2>&1", &status);
  if (status != 0) GTEST_SKIP() << "man is not installed";
  const std::string warnings = runShell("MANWIDTH=80 man --warnings -l " TAVIR_SOURCE_DIR "/doc/tavir.1 2>&1 >/dev/null", &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(warnings, "");
  const std::string page = runShell("MANWIDTH=80 man -l " TAVIR_SOURCE_DIR "/doc/tavir.1 2>/dev/null");
  for (const char* section : {"NAME", "SYNOPSIS", "DESCRIPTION", "SCRIPTED USE", "EXIT STATUS", "FILES"})
    EXPECT_NE(page.find(std::string("\n") + section + "\n"), std::string::npos) << section;
}

}  // namespace
}  // namespace tavir::app
