#include "platform/linux/byte_write.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include <gtest/gtest.h>

namespace tavir::platform {
namespace {

using std::chrono::milliseconds;

// A device that takes nothing for a number of tries, answering as told, and
// then takes the byte. /dev/null stands for its descriptor: poll always calls
// it writable, as the Linux lp driver does.
struct StubbornDevice {
  int refusals;     // tries that take nothing; -1 for all of them
  ssize_t refusal;  // -1 (with `error`) or 0
  int error = EAGAIN;
  int tries = 0;

  static ssize_t write(int, const void*, std::size_t, void* context) {
    auto& self = *static_cast<StubbornDevice*>(context);
    ++self.tries;
    if (self.refusals >= 0 && self.tries > self.refusals) return 1;
    errno = self.error;
    return self.refusal;
  }
};

class ByteWriteTest : public ::testing::Test {
 protected:
  void SetUp() override { fd_ = ::open("/dev/null", O_WRONLY | O_CLOEXEC); }
  void TearDown() override { ::close(fd_); }
  int fd_ = -1;
};

TEST_F(ByteWriteTest, ADeviceThatKeepsRefusingIsWaitedForBySleepingNotSpinning) {
  constexpr milliseconds wait{400};
  for (const ssize_t refusal : {ssize_t{-1}, ssize_t{0}}) {
    StubbornDevice device{-1, refusal};
    const auto start = std::chrono::steady_clock::now();
    const ByteWrite result = writeByteWithin(fd_, 'x', wait, StubbornDevice::write, &device);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(result.kind, ByteWrite::Kind::timedOut) << refusal;
    EXPECT_GE(waited, wait);
    EXPECT_LT(waited, wait + milliseconds(500));
    // Pauses of 10 to 50 ms: at most wait / 10 tries and the last one; and it
    // keeps trying (a slow machine may sleep longer than asked).
    EXPECT_GE(device.tries, wait / longestRetryPause / 2) << refusal;
    EXPECT_LE(device.tries, wait / shortestRetryPause + 1) << refusal;
  }
}

TEST_F(ByteWriteTest, TheByteGoesOnceTheDeviceTakesIt) {
  const struct {
    StubbornDevice device;
    ByteWrite::Kind kind;
    int error;
    int tries;
  } cases[] = {
      {{0, -1}, ByteWrite::Kind::written, 0, 1},
      {{3, -1}, ByteWrite::Kind::written, 0, 4},
      {{2, 0}, ByteWrite::Kind::written, 0, 3},
      {{2, -1, EINTR}, ByteWrite::Kind::written, 0, 3},  // interrupted: tried again
      {{-1, -1, EIO}, ByteWrite::Kind::failed, EIO, 1},  // a real failure ends it at once
      {{-1, -1, EPIPE}, ByteWrite::Kind::failed, EPIPE, 1},
  };
  for (auto c : cases) {
    const ByteWrite result = writeByteWithin(fd_, 'x', milliseconds(2000), StubbornDevice::write, &c.device);
    EXPECT_EQ(result.kind, c.kind) << c.tries;
    EXPECT_EQ(result.error, c.error) << c.tries;
    EXPECT_EQ(c.device.tries, c.tries);
  }
}

TEST_F(ByteWriteTest, ARealDescriptorGetsTheByte) {
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC | O_NONBLOCK), 0);
  EXPECT_EQ(writeByteWithin(ends[1], 0xff, milliseconds(100)).kind, ByteWrite::Kind::written);
  unsigned char got = 0;
  EXPECT_EQ(::read(ends[0], &got, 1), 1);
  EXPECT_EQ(got, 0xff);
  ::close(ends[0]);
  ::close(ends[1]);
}

}  // namespace
}  // namespace tavir::platform
