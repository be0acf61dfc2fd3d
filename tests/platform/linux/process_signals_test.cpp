/*
 * Checks the order in which ending actions run and what a clear removes, by calling
 * runEndingActions directly, with no signal raised; each recorder appends its letter to one shared
 * string.
 */
#include "platform/linux/process_signals.h"

#include <string>

#include <gtest/gtest.h>

namespace tavir::platform {
namespace {

std::string ran;

struct Recorder final : EndingSignalAction {
  explicit Recorder(char name) : name(name) {}
  void atEndingSignal() noexcept override { ran += name; }
  char name;
};

class ProcessSignalsTest : public ::testing::Test {
 protected:
  void SetUp() override { ran.clear(); }
  void TearDown() override {
    // The recorders are locals of the test bodies, so neither owner may keep a pointer to one.
    signals_.setAction(ProcessSignals::Owner::printJob, nullptr);
    signals_.setAction(ProcessSignals::Owner::standardStreams, nullptr);
  }
  ProcessSignals& signals_ = processSignals();
};

TEST_F(ProcessSignalsTest, ThePrintJobsActionRunsBeforeTheStandardStreams) {
  Recorder job('j'), streams('s');
  // Set in reverse of the expected order, so "js" cannot come from the order of the calls.
  signals_.setAction(ProcessSignals::Owner::standardStreams, &streams);
  signals_.setAction(ProcessSignals::Owner::printJob, &job);
  signals_.runEndingActions();
  EXPECT_EQ(ran, "js");
}

TEST_F(ProcessSignalsTest, AnOwnerClearsOnlyItsOwnActionStillInPlace) {
  Recorder first('1'), second('2');
  signals_.setAction(ProcessSignals::Owner::standardStreams, &first);
  signals_.setAction(ProcessSignals::Owner::standardStreams, &second);
  signals_.clearAction(ProcessSignals::Owner::standardStreams, &first);  // replaced already: stays
  signals_.runEndingActions();
  EXPECT_EQ(ran, "2");
  signals_.clearAction(ProcessSignals::Owner::standardStreams, &second);
  signals_.runEndingActions();
  // An action still in place would have made this "22".
  EXPECT_EQ(ran, "2");
}

}  // namespace
}  // namespace tavir::platform
