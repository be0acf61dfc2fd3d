// The main of every test program: GoogleTest's, with a scratch folder for
// the tests' files (support/scratch_folder.h).
#include <gtest/gtest.h>

#include "support/scratch_folder.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // GoogleTest owns and deletes the listener.
  ::testing::UnitTest::GetInstance()->listeners().Append(new tavir::testing::ScratchFolder);
  return RUN_ALL_TESTS();
}
