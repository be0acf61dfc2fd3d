// scripts/check-commits, which CI runs over the new commits and a
// contributor's commit-msg hook over each message: a subject of at most 72
// characters, and a blank line between it and the body.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/program_runner.h"

namespace tavir::app {
namespace {

using testing::runShell;
using testing::shellQuoted;

// A repository of its own, with the script at its place, and one commit
// to count from.
class CommitRule : public ::testing::Test {
 protected:
  void SetUp() override {
    runShell("rm -rf " + root_ + " && mkdir -p " + root_ +
             "/scripts && cp " TAVIR_SOURCE_DIR "/scripts/check-commits " + root_ + "/scripts/");
    git("init -q");
    git("config user.name Tester");
    git("config user.email tester@example.invalid");
    commit("The start\n");
    base_ = git("rev-parse HEAD");
  }
  void TearDown() override { runShell("rm -rf " + root_); }

  std::string git(const std::string& arguments, int* status = nullptr) {
    std::string output = runShell("cd " + root_ + " && git " + arguments + " 2>&1", status);
    if (!output.empty() && output.back() == '\n') output.pop_back();
    return output;
  }

  // Commits `message` as it is, byte for byte; the commit's short name.
  std::string commit(const std::string& message) {
    std::ofstream(root_ + "/message") << message;
    git("commit -q --allow-empty --cleanup=verbatim -F message");
    return git("rev-parse --short HEAD");
  }

  std::string check(const std::string& arguments, int* status) {
    return runShell("cd " + root_ + " && scripts/check-commits " + arguments + " 2>/dev/null", status);
  }

  const std::string root_ = testing::testFile(".repository");
  std::string base_;
};

const std::string seventyTwo(72, 's');

struct MessageCase {
  const char* what;
  std::string message;
  bool keeps;
};

const MessageCase messageCases[] = {
    {"a subject alone", "Fix the thing\n", true},
    {"72 characters, then a body", seventyTwo + "\n\nWhy it was wrong.\n", true},
    {"73 characters", seventyTwo + "s\n", false},
    // 72 characters in 79 bytes: a character is counted, not a byte.
    {"72 characters, some of two bytes",
     "Gr\xc3\xbc\xc3\x9f\x65 " + std::string(60, 'a') + " \xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", true},
    {"a body straight under the subject", "Fix the thing\nbecause it broke\n", false},
    {"a long fixup subject, which a squash removes", "fixup! " + seventyTwo + "\n", false},
};

TEST_F(CommitRule, ACommitIsNamedWithWhatBreaksTheRule) {
  for (const MessageCase& entry : messageCases) {
    SCOPED_TRACE(entry.what);
    const std::string name = commit(entry.message);
    int status = -1;
    const std::string output = check(shellQuoted("HEAD~1..HEAD"), &status);
    if (entry.keeps) {
      EXPECT_EQ(status, 0);
      EXPECT_EQ(output, "check-commits: 1 commit(s) of HEAD~1..HEAD keep the rule\n");
    } else {
      EXPECT_EQ(status, 1);
      EXPECT_EQ(output.rfind(name + ": ", 0), 0U) << output;
    }
  }
}

TEST_F(CommitRule, SaysEachFindingOfARange) {
  const std::string longer = commit(seventyTwo + "ss\n\nWhy.\n");
  commit("Fine\n\nWhy.\n");
  const std::string joined = commit("Fine\nat once\n");
  int status = -1;
  EXPECT_EQ(check(base_ + "..HEAD", &status), longer + ": the subject is 74 characters, at most 72: " + seventyTwo +
                                                  "ss\n" + joined +
                                                  ": no blank line between the subject and the body\n");
  EXPECT_EQ(status, 1);
}

// The hook gets the message before git takes out its comments, the blank
// lines around it and a verbose commit's diff.
struct HookCase {
  const char* what;
  std::string message;
  std::string output;
};

const HookCase hookCases[] = {
    {"comments and a verbose commit's diff",
     "\n\nFix the thing\n# Please enter the commit message\n\nWhy.\n"
     "# ------------------------ >8 ------------------------\n"
     "diff --git a/x b/x\n" +
         std::string(100, '+') + "\n",
     ""},
    {"a comment between subject and body", "Fix the thing\n# a comment\nWhy.\n",
     "commit message: no blank line between the subject and the body\n"},
    {"73 characters", seventyTwo + "s\n# a comment\n",
     "commit message: the subject is 73 characters, at most 72: " + seventyTwo + "s\n"},
    {"a fixup, which goes before it lands", "fixup! " + seventyTwo + "\n", ""},
    {"nothing but comments: git itself stops", "# nothing\n", ""},
};

TEST_F(CommitRule, TheHookChecksTheMessageGitWillKeep) {
  for (const HookCase& entry : hookCases) {
    SCOPED_TRACE(entry.what);
    std::ofstream(root_ + "/hook-message") << entry.message;
    int status = -1;
    EXPECT_EQ(check("--message hook-message", &status), entry.output);
    EXPECT_EQ(status, entry.output.empty() ? 0 : 1);
  }
}

// Installed, the hook stops a commit that breaks the rule and lets the
// others through.
TEST_F(CommitRule, TheInstalledHookStopsACommit) {
  int status = -1;
  check("--install-hook", &status);
  ASSERT_EQ(status, 0);
  std::ofstream(root_ + "/message") << "Fix the thing\nat once\n";
  const std::string refused = git("commit -q --allow-empty -F message", &status);
  EXPECT_NE(status, 0);
  EXPECT_NE(refused.find("no blank line between the subject and the body"), std::string::npos) << refused;
  EXPECT_EQ(git("rev-parse HEAD"), base_);

  std::ofstream(root_ + "/message") << "Fix the thing\n\nWhy.\n";
  git("commit -q --allow-empty -F message", &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(git("log -1 --format=%s"), "Fix the thing");
}

// Another hook of the contributor's own stays as it is.
TEST_F(CommitRule, TheHookIsNotWrittenOverAnother) {
  const std::string hook = git("rev-parse --git-path hooks") + "/commit-msg";
  std::ofstream(root_ + "/" + hook) << "#!/bin/sh\nexit 0\n";
  int status = -1;
  check("--install-hook", &status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(testing::readFile(root_ + "/" + hook), "#!/bin/sh\nexit 0\n");
}

}  // namespace
}  // namespace tavir::app
