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
    signals.setAction(ProcessSignals::Owner::printJob, nullptr);
    signals.setAction(ProcessSignals::Owner::standardStreams, nullptr);
  }
  ProcessSignals& signals = processSignals();
};

TEST_F(ProcessSignalsTest, ThePrintJobsActionRunsBeforeTheStandardStreams) {
  Recorder job('j'), streams('s');
  signals.setAction(ProcessSignals::Owner::standardStreams, &streams);
  signals.setAction(ProcessSignals::Owner::printJob, &job);
  signals.runEndingActions();
  EXPECT_EQ(ran, "js");
}

TEST_F(ProcessSignalsTest, AnOwnerClearsOnlyItsOwnActionStillInPlace) {
  Recorder first('1'), second('2');
  signals.setAction(ProcessSignals::Owner::standardStreams, &first);
  signals.setAction(ProcessSignals::Owner::standardStreams, &second);
  signals.clearAction(ProcessSignals::Owner::standardStreams, &first);  // replaced already: stays
  signals.runEndingActions();
  EXPECT_EQ(ran, "2");
  signals.clearAction(ProcessSignals::Owner::standardStreams, &second);
  signals.runEndingActions();
  EXPECT_EQ(ran, "2");
}

}  // namespace
}  // namespace tavir::platform
