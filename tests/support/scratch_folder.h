#pragma once

#include <gtest/gtest.h>

#include <string>

namespace tavir::testing {

// Every file the tests make lies in one folder of their process's own,
// made under the system's temporary folder when the tests start, and
// handed to them and to whatever they start as TEST_TMPDIR and TMPDIR
// (::testing::TempDir() reads them). When the tests end the folder goes,
// unless a test failed: then it stays, and its place is told.
class ScratchFolder : public ::testing::EmptyTestEventListener {
 public:
  void OnTestProgramStart(const ::testing::UnitTest& unit) override;
  void OnTestProgramEnd(const ::testing::UnitTest& unit) override;

 private:
  std::string folder_;
};

}  // namespace tavir::testing
