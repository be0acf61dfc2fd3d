/*
 * Makes a temporary folder before the first test, points the environment at it, and removes or
 * keeps it after the last. folder_ links the two events: while it is empty there is nothing to
 * clean up.
 */
#include "support/scratch_folder.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

namespace tavir::testing {

void ScratchFolder::OnTestProgramStart(const ::testing::UnitTest& /*unit*/) {
  std::string pattern = ::testing::TempDir() + "tavir-test-XXXXXX";
  // mkdtemp fills in the name in place, so it gets a writable, terminated copy.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (!::mkdtemp(name.data())) {
    std::fprintf(stderr, "no folder of the tests' own in %s: their files go there\n", ::testing::TempDir().c_str());
    return;
  }
  folder_ = name.data();
  ::setenv("TEST_TMPDIR", folder_.c_str(), 1);
  ::setenv("TMPDIR", folder_.c_str(), 1);
}

void ScratchFolder::OnTestProgramEnd(const ::testing::UnitTest& unit) {
  if (folder_.empty()) return;
  std::error_code error;
  // Even after a failure, an empty folder is removed.
  if (!unit.Passed() && !std::filesystem::is_empty(folder_, error)) {
    std::fprintf(stderr, "A test failed: the files of the tests are kept in %s\n", folder_.c_str());
    return;
  }
  std::filesystem::remove_all(folder_, error);
  if (error) std::fprintf(stderr, "could not remove %s: %s\n", folder_.c_str(), error.message().c_str());
}

}  // namespace tavir::testing
