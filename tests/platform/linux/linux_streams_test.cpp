/*
 * Exercises LinuxStreams over real pipes and a pseudo terminal: telling a console from a pipe,
 * reading byte by byte, and gathering output. On the output side, writeBytes and gatherFitting
 * append to one buffer, which reaches the descriptor at a flush, when the next bytes would pass
 * redirectedOutputBound, or when the ending-signal actions run. The tests look into the pipe
 * between these steps, so an empty read shows that bytes are still held back. A descriptor of -1
 * stands for the side a test leaves alone.
 */
#include "platform/linux/linux_streams.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/linux/process_signals.h"
#include "support/pseudo_terminal.h"

namespace tavir::platform {
namespace {

// Owns both ends, yet lets a test close either one early: closing the writer gives the reader its
// end of input, closing the reader makes writes fail.
struct Pipe {
  int fds[2] = {-1, -1};
  Pipe() { ::pipe2(fds, O_CLOEXEC); }
  ~Pipe() {
    closeReader();
    closeWriter();
  }
  int reader() const { return fds[0]; }
  int writer() const { return fds[1]; }
  void closeReader() {
    if (fds[0] >= 0) ::close(fds[0]);
    // Marking the end as closed keeps the destructor from closing the number again, when it may
    // already belong to another descriptor.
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
  // One end of each kind shows that input and output are judged separately.
  const LinuxStreams mixed(pty.slave(), pipe.writer());
  EXPECT_TRUE(mixed.inputIsConsole());
  EXPECT_FALSE(mixed.outputIsConsole());
}

TEST(LinuxStreams, ReadsEveryByteAcrossChunksThenTheEnd) {
  Pipe pipe;
  std::string sent;
  // 7 and 256 share no factor, so each run of 256 bytes holds every value once, zero and 0xff
  // included: 0, 7, 14, ... 252, then 259 wraps to 3.
  for (int i = 0; i < 10000; ++i) sent.push_back(static_cast<char>(i * 7));
  std::thread writer([&] {
    for (std::size_t at = 0; at < sent.size(); at += 3000) {
      const auto part = std::string_view(sent).substr(at, 3000);
      if (::write(pipe.writer(), part.data(), part.size()) != static_cast<ssize_t>(part.size())) break;
    }
    // The reading loop ends only when the write end is closed; left open, it would wait forever
    // after the last piece of 1000 bytes.
    pipe.closeWriter();
  });
  LinuxStreams streams(pipe.reader(), -1);
  std::string got;
  while (const auto byte = streams.readByte()) got.push_back(static_cast<char>(*byte));
  writer.join();
  EXPECT_EQ(got, sent);
  EXPECT_FALSE(streams.readByte().has_value());  // the end stays the end
}

TEST(LinuxStreams, TellsWhetherTheNextByteIsAlreadyReadAhead) {
  Pipe pipe;
  ASSERT_EQ(::write(pipe.writer(), "ab", 2), 2);
  LinuxStreams streams(pipe.reader(), -1);
  EXPECT_FALSE(streams.inputReadAhead());  // nothing read yet
  EXPECT_EQ(streams.readByte(), 'a');
  EXPECT_TRUE(streams.inputReadAhead());  // "b" came with it
  EXPECT_EQ(streams.readByte(), 'b');
  EXPECT_FALSE(streams.inputReadAhead());  // the next byte needs a read
}

TEST(LinuxStreams, WaitsForInputOnADescriptorLeftNonBlocking) {
  Pipe pipe;
  ::fcntl(pipe.reader(), F_SETFL, O_NONBLOCK);
  std::thread writer([&] {
    // The pause lets the reader most likely meet an empty pipe first, where a non-blocking read
    // fails with EAGAIN; that must not pass for the end of input.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    if (::write(pipe.writer(), "k", 1) != 1) return;
  });
  LinuxStreams streams(pipe.reader(), -1);
  EXPECT_EQ(streams.readByte(), std::optional<std::uint8_t>('k'));
  writer.join();
}

// Drains what the pipe holds now and returns an empty string if that is nothing. The descriptor
// stays non-blocking, since with the writer still open a plain read would hang once the pipe is
// empty.
std::string readAvailable(int fd) {
  std::string got;
  ::fcntl(fd, F_SETFL, O_NONBLOCK);
  char chunk[65536];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n <= 0) return got;
    got.append(chunk, static_cast<std::size_t>(n));
  }
}

TEST(LinuxStreams, GathersOutputUntilTheFlushAndTellsTheError) {
  struct sigaction ignore {
  }, previous{};
  // With SIGPIPE ignored, writing to a pipe without a reader returns EPIPE instead of ending the
  // test process; the old handling is put back last.
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &previous);

  Pipe pipe;
  LinuxStreams streams(-1, pipe.writer());
  // Nine bytes, with a zero, an escape and 0xff among them, which must pass through unchanged. The
  // zero is added as a char because a literal would stop there.
  const std::string bytes = std::string("line\r\n", 6) + '\0' + "\x1b\xff";
  EXPECT_TRUE(streams.writeBytes(bytes).ok());
  EXPECT_TRUE(streams.writeBytes("more").ok());
  EXPECT_EQ(readAvailable(pipe.reader()), "");
  EXPECT_TRUE(streams.flushOutput().ok());
  EXPECT_EQ(readAvailable(pipe.reader()), bytes + "more");
  EXPECT_TRUE(streams.flushOutput().ok());  // nothing gathered: nothing written

  pipe.closeReader();
  // Gathering still succeeds without a reader; the error appears only when the flush really
  // writes.
  EXPECT_TRUE(streams.writeBytes("x").ok());
  EXPECT_EQ(streams.flushOutput().error, EPIPE);
  ::sigaction(SIGPIPE, &previous, nullptr);
}

// Pieces of every length up to well past the short ones, each of distinct
// bytes, come out whole and in order.
TEST(LinuxStreams, PiecesOfEveryLengthComeOutAsGiven) {
  Pipe pipe;
  ::fcntl(pipe.writer(), F_SETPIPE_SZ, 1 << 20);
  LinuxStreams streams(-1, pipe.writer());
  std::string expected;
  for (std::size_t length = 0; length <= 40; ++length) {
    std::string piece(length, ' ');
    // The 58 values run from 'A' to 'z', more than the longest piece needs, so no byte repeats
    // within one. At length 40 the piece starts at 'i' and wraps to 'A' at index 18.
    for (std::size_t i = 0; i < length; ++i) piece[i] = static_cast<char>('A' + (length + i) % 58);
    EXPECT_TRUE(streams.writeBytes(piece).ok());
    expected += piece;
  }
  EXPECT_TRUE(streams.flushOutput().ok());
  EXPECT_EQ(readAvailable(pipe.reader()), expected);
}

// Gathered in place, each length takes its own way of copying: the pieces
// come out as given, in order with those that writeBytes gathered.
TEST(LinuxStreams, PiecesGatheredInPlaceComeOutAsGivenAmongTheOthers) {
  Pipe pipe;
  ::fcntl(pipe.writer(), F_SETPIPE_SZ, 1 << 20);
  LinuxStreams streams(-1, pipe.writer());
  std::string expected;
  for (std::size_t length = 0; length <= 40; ++length) {
    std::string piece(length, ' ');
    for (std::size_t i = 0; i < length; ++i) piece[i] = static_cast<char>('a' + (3 * length + i) % 26);
    EXPECT_TRUE(streams.gatherFitting(piece));
    // '|' lies outside the letters used, so it marks where each piece ends, even the empty one.
    EXPECT_TRUE(streams.writeBytes("|").ok());
    expected += piece + "|";
  }
  EXPECT_EQ(readAvailable(pipe.reader()), "");
  EXPECT_TRUE(streams.flushOutput().ok());
  EXPECT_EQ(readAvailable(pipe.reader()), expected);
}

TEST(LinuxStreams, GatheringInPlaceStopsAtTheBoundAndLeavesTheRestToWriteBytes) {
  Pipe pipe;
  ::fcntl(pipe.writer(), F_SETPIPE_SZ, 1 << 20);
  // Writing and reading share this thread, so a write beyond the pipe's room would block forever;
  // hence the larger pipe.
  LinuxStreams streams(-1, pipe.writer());
  const std::string nearlyFull(redirectedOutputBound - 3, 'a');
  EXPECT_TRUE(streams.gatherFitting(nearlyFull));
  EXPECT_FALSE(streams.gatherFitting("bcde"));  // one past the bound: nothing taken
  EXPECT_TRUE(streams.gatherFitting("bcd"));    // exactly at the bound
  EXPECT_FALSE(streams.gatherFitting("e"));
  EXPECT_EQ(readAvailable(pipe.reader()), "");
  // The full buffer goes out first and "e" is then gathered alone, which is why the next read
  // lacks it.
  EXPECT_TRUE(streams.writeBytes("e").ok());
  EXPECT_EQ(readAvailable(pipe.reader()), nearlyFull + "bcd");
  EXPECT_TRUE(streams.gatherFitting("f"));  // room again after the write
  EXPECT_TRUE(streams.flushOutput().ok());
  EXPECT_EQ(readAvailable(pipe.reader()), "ef");
}

TEST(LinuxStreams, BytesThatWouldPassTheBoundSendWhatWasGatheredFirst) {
  Pipe pipe;
  ::fcntl(pipe.writer(), F_SETPIPE_SZ, 1 << 20);
  LinuxStreams streams(-1, pipe.writer());
  const std::string nearlyFull(redirectedOutputBound - 3, 'a');
  EXPECT_TRUE(streams.writeBytes(nearlyFull).ok());
  EXPECT_TRUE(streams.writeBytes("bcd").ok());  // exactly at the bound: still gathered
  EXPECT_EQ(readAvailable(pipe.reader()), "");
  EXPECT_TRUE(streams.writeBytes("e").ok());
  EXPECT_EQ(readAvailable(pipe.reader()), nearlyFull + "bcd");
  // One byte over the bound cannot fit even an empty buffer, and the "e" still held has to leave
  // before it to keep the order.
  const std::string huge(redirectedOutputBound + 1, 'h');
  EXPECT_TRUE(streams.writeBytes(huge).ok());  // too big to gather: out at once, after "e"
  EXPECT_EQ(readAvailable(pipe.reader()), "e" + huge);
}

TEST(LinuxStreams, AnEndingSignalWritesOutWhatIsGatheredOnce) {
  Pipe pipe;
  LinuxStreams streams(-1, pipe.writer());
  EXPECT_TRUE(streams.writeBytes("chart row").ok());
  EXPECT_TRUE(streams.gatherFitting("\r\n"));
  // Run directly instead of by a real signal, so the process lives on to show that the same bytes
  // are not sent again by the later flush.
  processSignals().runEndingActions();
  EXPECT_EQ(readAvailable(pipe.reader()), "chart row\r\n");
  EXPECT_TRUE(streams.flushOutput().ok());
  EXPECT_TRUE(streams.writeBytes("next").ok());
  EXPECT_TRUE(streams.flushOutput().ok());
  processSignals().runEndingActions();  // everything is out: nothing is written twice
  EXPECT_EQ(readAvailable(pipe.reader()), "next");
}

TEST(LinuxStreams, StreamsThatAreGoneLeaveNoEndingSignalAction) {
  Pipe pipe;
  {
    // The inner scope destroys the streams with bytes still gathered, while the pipe stays open to
    // show that neither the destructor nor a leftover action writes them.
    LinuxStreams streams(-1, pipe.writer());
    EXPECT_TRUE(streams.writeBytes("dropped").ok());
  }
  processSignals().runEndingActions();
  EXPECT_EQ(readAvailable(pipe.reader()), "");
}

}  // namespace
}  // namespace tavir::platform
