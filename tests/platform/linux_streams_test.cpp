/*
 * Drives LinuxStreams over real pipes and a pseudo terminal: telling a console from a pipe,
 * reading byte by byte until the end, and writing with the error reported. Where a read has to
 * wait, a second thread feeds the pipe and is joined before the pipe goes out of scope. A
 * descriptor of -1 stands for the direction a test leaves alone.
 */
#include "platform/linux_streams.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "support/pseudo_terminal.h"

namespace tavir::platform {
namespace {

struct Pipe {
  int fds[2] = {-1, -1};
  Pipe() { ::pipe2(fds, O_CLOEXEC); }
  ~Pipe() {
    closeReader();
    closeWriter();
  }
  int reader() const { return fds[0]; }
  int writer() const { return fds[1]; }
  // Marks the end as closed with -1, so a test can close it early and the destructor does not
  // close the same number again.
  void closeReader() {
    if (fds[0] >= 0) ::close(fds[0]);
    fds[0] = -1;
  }
  void closeWriter() {
    if (fds[1] >= 0) ::close(fds[1]);
    fds[1] = -1;
  }
};

TEST(LinuxStreams, KnowsATerminalFromAPipe) {
  Pipe pipe;
  testing::PseudoTerminal pty;
  ASSERT_TRUE(pty.ok());
  const LinuxStreams piped(pipe.reader(), pipe.writer());
  EXPECT_FALSE(piped.inputIsConsole());
  EXPECT_FALSE(piped.outputIsConsole());
  const LinuxStreams mixed(pty.slave(), pipe.writer());
  EXPECT_TRUE(mixed.inputIsConsole());
  EXPECT_FALSE(mixed.outputIsConsole());
}

TEST(LinuxStreams, ReadsEveryByteAcrossChunksThenTheEnd) {
  Pipe pipe;
  std::string sent;
  // 7 and 256 share no factor, so the values run through all 256 bytes, zero and 0xff included,
  // before repeating.
  for (int i = 0; i < 10000; ++i) sent.push_back(static_cast<char>(i * 7));
  std::thread writer([&] {
    // Goes out as 3000, 3000, 3000 and 1000 bytes.
    for (std::size_t at = 0; at < sent.size(); at += 3000) {
      const auto part = std::string_view(sent).substr(at, 3000);
      if (::write(pipe.writer(), part.data(), part.size()) != static_cast<ssize_t>(part.size())) break;
    }
    // The reader sees the end only once the write end is closed; without this the loop below would
    // wait forever.
    pipe.closeWriter();
  });
  LinuxStreams streams(pipe.reader(), -1);
  std::string got;
  while (const auto byte = streams.readByte()) got.push_back(static_cast<char>(*byte));
  writer.join();
  EXPECT_EQ(got, sent);
  EXPECT_FALSE(streams.readByte().has_value());  // the end stays the end
}

TEST(LinuxStreams, WaitsForInputOnADescriptorLeftNonBlocking) {
  Pipe pipe;
  ::fcntl(pipe.reader(), F_SETFL, O_NONBLOCK);
  std::thread writer([&] {
    // The delay makes it likely that the first read finds the pipe empty, where a non-blocking
    // descriptor gives EAGAIN instead of waiting.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    if (::write(pipe.writer(), "k", 1) != 1) return;
  });
  LinuxStreams streams(pipe.reader(), -1);
  EXPECT_EQ(streams.readByte(), std::optional<std::uint8_t>('k'));
  writer.join();
}

TEST(LinuxStreams, WritesAllBytesOrTellsTheError) {
  struct sigaction ignore {}, previous{};
  // With the default action, the write to the readerless pipe below would kill the test process
  // instead of returning EPIPE.
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &previous);

  Pipe pipe;
  LinuxStreams streams(-1, pipe.writer());
  // Nine bytes; the zero is added as a char because a C string would end there.
  const std::string bytes = std::string("line\r\n", 6) + '\0' + "\x1b\xff";
  EXPECT_TRUE(streams.writeBytes(bytes).ok());
  char got[64];
  const ssize_t n = ::read(pipe.reader(), got, sizeof got);
  EXPECT_EQ(std::string(got, static_cast<std::size_t>(n > 0 ? n : 0)), bytes);

  pipe.closeReader();
  EXPECT_EQ(streams.writeBytes("x").error, EPIPE);
  ::sigaction(SIGPIPE, &previous, nullptr);
}

}  // namespace
}  // namespace tavir::platform
