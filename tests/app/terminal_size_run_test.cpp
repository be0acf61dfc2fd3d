// The built program on a pseudo-terminal of a chosen size: the size rule,
// and the repaint after a resize.
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "support/program_runner.h"
#include "support/pseudo_terminal.h"

namespace tavir::app {
namespace {

using platform::testing::PseudoTerminal;
using std::chrono::milliseconds;

void setSize(int fd, int columns, int rows) {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  ::ioctl(fd, TIOCSWINSZ, &size);
}

// The program in a session of its own, with the pty as its controlling
// terminal, standard input and standard output; standard error to a file.
class PtyRun {
 public:
  PtyRun(int columns, int rows) : errors_(testing::testFile(".stderr")) {
    if (!pty_.ok()) return;
    setSize(pty_.slave(), columns, rows);
    pid_ = ::fork();
    if (pid_ != 0) return;
    ::setsid();
    const int terminal = ::open(pty_.slavePath().c_str(), O_RDWR);  // becomes the controlling terminal
    const int errors = ::open(errors_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (terminal < 0 || errors < 0) ::_exit(120);
    ::dup2(terminal, 0);
    ::dup2(terminal, 1);
    ::dup2(errors, 2);
    ::execl(TAVIR_BINARY, TAVIR_BINARY, static_cast<char*>(nullptr));
    ::_exit(121);
  }
  ~PtyRun() {
    if (pid_ > 0 && !ended_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  PtyRun(const PtyRun&) = delete;
  PtyRun& operator=(const PtyRun&) = delete;

  bool started() const { return pid_ > 0; }
  PseudoTerminal& pty() { return pty_; }
  std::string errors() { return testing::readFile(errors_); }

  // What reached the terminal until `text` came (or two seconds passed).
  std::string readUntil(const std::string& text) {
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (got.find(text) == std::string::npos && std::chrono::steady_clock::now() < deadline)
      got += pty_.drain(milliseconds(50));
    return got;
  }

  // The exit status, or -1 when it did not exit by itself.
  int waitExit() {
    for (int i = 0; i < 500 && !ended_; ++i) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        ended_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      pty_.drain(milliseconds(10));
    }
    return -1;
  }

 private:
  PseudoTerminal pty_;
  std::string errors_;
  pid_t pid_ = -1;
  bool ended_ = false;
};

TEST(TerminalSizeRun, TooSmallIsRefusedUntouchedAndTallerIsATallerTextMode) {
  const struct {
    int columns;
    int rows;
    const char* refusal;  // nullptr: the run goes ahead
  } cases[] = {
      {70, 25, "tavir: the terminal is 70x25; it needs at least 80 columns and 25 rows\n"},
      {80, 24, "tavir: the terminal is 80x24; it needs at least 80 columns and 25 rows\n"},
      {100, 40, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
    PtyRun run(c.columns, c.rows);
    ASSERT_TRUE(run.started());
    termios before{};
    ::tcgetattr(run.pty().slave(), &before);
    if (c.refusal != nullptr) {
      EXPECT_EQ(run.waitExit(), 255);
      EXPECT_EQ(run.errors(), c.refusal);
      EXPECT_EQ(run.pty().drain(), "");  // nothing drawn
      termios after{};
      ::tcgetattr(run.pty().slave(), &after);
      EXPECT_TRUE(platform::testing::sameSettings(before, after));
      continue;
    }
    const std::string drawn = run.readUntil("Continue (Y/n)? ");
    // The text view is rows 1 to 39: the clear erases them and spares row 40.
    EXPECT_NE(drawn.find("\x1b[39;1H\x1b[2K"), std::string::npos);
    EXPECT_EQ(drawn.find("\x1b[40;1H"), std::string::npos);
    EXPECT_EQ(drawn.find(";81H"), std::string::npos);  // 80 columns
    ASSERT_EQ(::write(run.pty().master(), "n\r", 2), 2);
    EXPECT_EQ(run.waitExit(), 0);
    EXPECT_EQ(run.errors(), "");
  }
}

TEST(TerminalSizeRun, AResizeRepaintsTheWholeModel) {
  PtyRun run(80, 25);
  ASSERT_TRUE(run.started());
  run.readUntil("Continue (Y/n)? ");
  ASSERT_EQ(::write(run.pty().master(), "Ye", 2), 2);  // a reply being typed
  run.readUntil("Ye");

  // Shrunk: what fits, from the top left; the reply's cursor is off screen.
  setSize(run.pty().slave(), 60, 12);
  const std::string shrunk = run.readUntil("\x1b[12;1H");
  const std::string clear = "\x1b[?7l\x1b[?25l\x1b[0m\x1b[H\x1b[2J";
  EXPECT_EQ(shrunk.rfind(clear, 0), 0u) << shrunk;
  EXPECT_NE(shrunk.find("\x1b[2;1H  the northern hemisphere, for selected geostationary satell\x1b[3;1H"), std::string::npos);
  EXPECT_EQ(shrunk.find("Continue"), std::string::npos) << shrunk;

  // Grown again: every row comes back, the reply with its cursor.
  setSize(run.pty().slave(), 90, 30);
  const std::string grown = run.readUntil("\x1b[?25h");
  EXPECT_EQ(grown.rfind(clear, 0), 0u) << grown;
  EXPECT_NE(grown.find("\x1b[2;1H  the northern hemisphere, for selected geostationary satellites.\x1b[3;1H  The satellites"),
            std::string::npos);
  EXPECT_NE(grown.find("\x1b[14;1HContinue (Y/n)? Ye\x1b[4 q\x1b[?25h"), std::string::npos) << grown;

  ASSERT_EQ(::write(run.pty().master(), "s\r", 2), 2);
  EXPECT_NE(run.readUntil("Location name: ").find("Location name: "), std::string::npos);
}

}  // namespace
}  // namespace tavir::app
