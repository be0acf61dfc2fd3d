/*
 * Runs a shell command in a real X terminal on a private Xvfb display and reads its text back. The
 * constructor makes a scratch folder, starts the X server, then the chosen terminal, and waits for
 * the shell inside to write its window id; a step that fails leaves window_ empty. Keys and sizes
 * go through xdotool, or for VTE as requests over a socket to a Python harness. everything() hides
 * how each terminal gives up its text, and screen() and the waits build on it. The destructor ends
 * the terminal, then the server, and removes the folder last.
 */
#include "support/xterm_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "support/program_runner.h"

namespace tavir::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Starts `argv` with `environment` and standard output and error to
// /dev/null; `keepFd` stays open in the child. With a `control` socket,
// standard input and output are that instead.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment, int keepFd = -1,
            int control = -1) {
  // These arrays only borrow the strings' memory. They are filled before the fork, so that the
  // child allocates nothing and makes only system calls.
  std::vector<char*> arguments;
  for (const std::string& argument : argv) arguments.push_back(const_cast<char*>(argument.c_str()));
  arguments.push_back(nullptr);
  std::vector<char*> variables;
  for (const std::string& variable : environment) variables.push_back(const_cast<char*>(variable.c_str()));
  variables.push_back(nullptr);
  const pid_t pid = ::fork();
  // The parent leaves here, also with -1 when the fork failed; endProcess ignores such a pid.
  if (pid != 0) return pid;
  // Its own process group, so that nothing typed at the test reaches it.
  ::setpgid(0, 0);
  const int quiet = ::open("/dev/null", O_RDWR);
  ::dup2(control >= 0 ? control : quiet, 0);
  ::dup2(control >= 0 ? control : quiet, 1);
  ::dup2(quiet, 2);
  // Descriptors inherited from the test process would stay open in the child, and a pipe's write
  // end held there would keep its reader from ever seeing the end. 0 to 2 are already in place,
  // and so is a control socket, whose original number can go.
  for (int fd = 3; fd < 1024; ++fd)
    if (fd != keepFd) ::close(fd);
  ::execve(arguments[0], arguments.data(), variables.data());
  ::_exit(127);
}

void endProcess(pid_t& pid) {
  // To kill(), 0 and -1 do not name one process but the caller's group and every process it may
  // signal, so a pid that was never started must stop here.
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  // Anything but 0 ends the loop: the child has been reaped, or there is none to wait for.
  while (::waitpid(pid, nullptr, WNOHANG) == 0) {
    if (Clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The pid is spent and the system may give it to another process; -1 makes a second call do
  // nothing.
  pid = -1;
}

// The display number Xvfb writes to its -displayfd, with a line end.
std::string readDisplayNumber(int fd) {
  std::string number;
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  while (number.find('\n') == std::string::npos && Clock::now() < deadline) {
    pollfd ready{fd, POLLIN, 0};
    // Waits in short steps, so that the deadline is looked at even when nothing comes.
    if (::poll(&ready, 1, 100) <= 0) continue;
    char chunk[16];
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n <= 0) break;
    number.append(chunk, static_cast<std::size_t>(n));
  }
  // Without its line end the number may be cut short, as "1" out of "12", so it counts as no
  // answer.
  if (number.find('\n') == std::string::npos) return {};
  return number.substr(0, number.find('\n'));
}

// What a file holds from `offset` on.
std::string readFileFrom(const std::string& path, std::size_t offset) {
  std::ifstream file(path, std::ios::binary);
  // For a missing file the seek and the copy below do nothing, and the result is empty.
  file.seekg(static_cast<std::streamoff>(offset));
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Two digits for each byte, so that blanks and line ends fit into a request of one line: "A" and a
// line end become "410a".
std::string hex(const std::string& text) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  for (const char c : text) {
    // Through unsigned char, because a plain char may be negative and would index before the
    // table: byte 0xc3 gives 12 and 3, "c3".
    out += digits[static_cast<unsigned char>(c) >> 4];
    out += digits[static_cast<unsigned char>(c) & 15];
  }
  return out;
}

// mlterm's keys: a snapshot of the backlog and screen, then a second one,
// which mlterm (taking one key at a time) makes only once the first is
// written whole.
constexpr const char* mltermKeys =
    "Control+F12=\"proto:snapshot \\\"all\\\"\"\n"
    "Control+F11=\"proto:snapshot \\\"done\\\"\"\n";

}  // namespace

// rxvt-unicode's extension that writes every line of its history and
// screen, oldest first, to the file named by its `file` resource, which
// appears whole.
constexpr const char* urxvtDumpExtension = R"(#! perl
sub dump_all {
   my ($self) = @_;
   my $file = $self->x_resource("%.file");
   open my $out, '>', "$file.part" or return;
   binmode $out, ':utf8';
   for my $row ($self->top_row .. $self->nrow - 1) {
      my $text = $self->ROW_t($row);
      $text =~ s/\x{ffff}//g;
      print $out "$text\n";
   }
   close $out;
   rename "$file.part", $file;
}
sub on_action {
   my ($self, $action) = @_;
   dump_all($self) if $action eq 'dump';
   ()
}
sub on_user_command {
   my ($self, $command) = @_;
   dump_all($self) if $command eq 'tavirdump:dump';
   ()
}
)";

bool XtermSession::available(XTerminal kind) {
  int status = -1;
  // The command is not always what name() says: rxvt-unicode is started as urxvt, and VTE is a
  // library without a command looked for here, so Xvfb simply stands in a second time.
  const char* program = kind == XTerminal::urxvt ? "urxvt" : kind == XTerminal::vte ? "Xvfb" : name(kind);
  runShell(std::string("command -v Xvfb && command -v xdotool && command -v ") + program, &status);
  // alacritty's text is read back from the clipboard through GTK, so Python's bindings for it are
  // needed as well.
  if (status == 0 && kind == XTerminal::alacritty)
    runShell("/usr/bin/python3 -c \"import gi; gi.require_version('Gtk', '3.0')\" 2>/dev/null", &status);
  if (status == 0 && kind == XTerminal::vte)
    runShell(
        "/usr/bin/python3 -c \"import gi; gi.require_version('Gtk', '3.0'); gi.require_version('Vte', '2.91')\""
        " 2>/dev/null",
        &status);
  return status == 0;
}

const char* XtermSession::name(XTerminal kind) {
  switch (kind) {
    case XTerminal::xterm: return "xterm";
    case XTerminal::urxvt: return "rxvt-unicode";
    case XTerminal::kitty: return "kitty";
    case XTerminal::alacritty: return "alacritty";
    case XTerminal::mlterm: return "mlterm";
    case XTerminal::st: return "st";
    case XTerminal::vte: return "VTE";
  }
  return "";
}

XtermSession::XtermSession(const std::string& shellCommand, int columns, int rows, XTerminal kind)
    : kind_(kind), rows_(rows) {
  // mkdtemp writes the folder's real name over the X's, so it needs a writable string. When it
  // fails, folder_ is not set here and the destructor has nothing to remove.
  std::string pattern = ::testing::TempDir() + "tavir-xterm-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) return;
  folder_ = pattern;

  int displayPipe[2];
  if (::pipe(displayPipe) != 0) return;
  // With -displayfd the server picks a free display number itself, so sessions running at once do
  // not collide. The pipe's write end must stay open in the child to report it, hence keepFd.
  server_ = spawn({"/usr/bin/Xvfb", "-displayfd", std::to_string(displayPipe[1]), "-nolisten", "tcp", "-nolisten",
                   "unix", "-screen", "0", "1920x1600x24"},
                  {"PATH=/usr/bin:/bin"}, displayPipe[1]);
  ::close(displayPipe[1]);
  // The parent's write end is closed by now, so a server that ends early shows as the end of the
  // pipe, not as a wait of ten seconds.
  const std::string number = readDisplayNumber(displayPipe[0]);
  ::close(displayPipe[0]);
  if (number.empty()) return;
  display_ = ":" + number;

  // The text read back comes through a file that appears whole.
  const std::string print = folder_ + "/print";
  // The window id is written before the command runs; the wait further down takes it as the sign
  // that the terminal is up.
  const std::string script = "echo $WINDOWID >" + folder_ + "/window; " + shellCommand;
  const std::string geometry = std::to_string(columns) + "x" + std::to_string(rows);
  // With HOME in the scratch folder the terminals do not pick up the user's settings from there,
  // and mlterm finds the key file written below.
  const std::vector<std::string> environment{"PATH=/usr/bin:/bin", "HOME=" + folder_, "LANG=C.UTF-8", "LC_ALL=C.UTF-8",
                                             "DISPLAY=" + display_};
  // For the terminals without a -hold of their own: the window stays.
  const std::string held = "/bin/sh -c " + shellQuoted(script) + "; exec sleep 1000000";
  switch (kind) {
    case XTerminal::xterm:
      // Ctrl+F12 prints history and screen through printerCommand. printerAutoClose ends that
      // command's input after each print, so that cat finishes and mv gives the file its final
      // name; everything() waits for that name. allowSendEvents is needed because xterm otherwise
      // ignores the synthetic keys xdotool sends to a window.
      terminal_ = spawn({"/usr/bin/xterm",
                         "-hold",
                         "-sl",
                         "10000",
                         "-geometry",
                         geometry,
                         "-xrm",
                         "XTerm*allowSendEvents: true",
                         "-xrm",
                         "XTerm*printerCommand: cat >" + print + ".part && mv " + print + ".part " + print,
                         "-xrm",
                         "XTerm*printAttributes: 0",
                         "-xrm",
                         "XTerm*printerAutoClose: true",
                         "-xrm",
                         "XTerm.VT100.translations: #override Ctrl<Key>F12: print-everything()",
                         "-e",
                         "/bin/sh",
                         "-c",
                         script},
                        environment);
      break;
    case XTerminal::urxvt: {
      const std::string extensions = folder_ + "/perl";
      ::mkdir(extensions.c_str(), 0700);
      // The temporary stream closes at the end of the statement, so the file is complete before
      // urxvt starts. Its name must match the one given to -pe and the prefix in the keysym and
      // the resource.
      std::ofstream(extensions + "/tavirdump") << urxvtDumpExtension;
      // -hold: the window stays once the command has ended.
      terminal_ = spawn({"/usr/bin/urxvt", "-hold", "-sl", "10000", "-geometry", geometry, "-perl-lib", extensions,
                         "-pe", "tavirdump", "-xrm", "URxvt.tavirdump.file: " + print, "-xrm",
                         "URxvt.keysym.C-F12: tavirdump:dump", "-e", "/bin/sh", "-c", script},
                        environment);
      break;
    }
    case XTerminal::kitty:
      // Steps of whole cells, so that a resize asks for cells as in xterm.
      terminal_ = spawn({"/usr/bin/kitty",
                         "--hold",
                         "--listen-on",
                         "unix:" + folder_ + "/kitty",
                         "-o",
                         "allow_remote_control=yes",
                         "-o",
                         "scrollback_lines=10000",
                         "-o",
                         "resize_in_steps=yes",
                         "-o",
                         "remember_window_size=no",
                         "-o",
                         "initial_window_width=" + std::to_string(columns) + "c",
                         "-o",
                         "initial_window_height=" + std::to_string(rows) + "c",
                         "-o",
                         "window_padding_width=0",
                         "-o",
                         "placement_strategy=top-left",
                         "/bin/sh",
                         "-c",
                         script},
                        environment);
      break;
    case XTerminal::alacritty:
      // Without padding the window's pixels are columns and rows of cells and nothing else, which
      // the measuring of a cell below depends on.
      terminal_ = spawn({"/usr/bin/alacritty", "--hold", "-o", "scrolling.history=10000", "-o",
                         "window.dimensions.columns=" + std::to_string(columns), "-o",
                         "window.dimensions.lines=" + std::to_string(rows), "-o", "window.padding.x=0", "-o",
                         "window.padding.y=0", "-e", "/bin/sh", "-c", script},
                        environment);
      break;
    case XTerminal::mlterm:
      ::mkdir((folder_ + "/.mlterm").c_str(), 0700);
      // Written and closed before mlterm starts, so that the snapshot keys are there when it reads
      // its settings.
      std::ofstream(folder_ + "/.mlterm/key") << mltermKeys;
      terminal_ = spawn({"/usr/bin/mlterm", "--sb=false", "--logmsg=false", "--sl=10000", "-g", geometry, "-e",
                         "/bin/sh", "-c", held},
                        environment);
      break;
    case XTerminal::st:
      // With -o, st copies everything it is sent to that file until told
      // not to (MC 4), and its print-screen key writes the screen there.
      terminal_ =
          spawn({"/usr/bin/st", "-o", print, "-g", geometry, "-e", "/bin/sh", "-c", "printf '\\033[4i'; " + held},
                environment);
      break;
    case XTerminal::vte: {
      // One two-way socket carries requests and answers. The child's end becomes its standard
      // input and output through dup2, whose copies do not inherit the close-on-exec flag.
      int ends[2];
      if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return;
      const std::string harness = std::string(TAVIR_SOURCE_DIR) + "/tests/support/vte_terminal.py";
      terminal_ = spawn({"/usr/bin/python3", harness, std::to_string(columns), std::to_string(rows), folder_, held},
                        environment, -1, ends[1]);
      ::close(ends[1]);
      // Both members hold the same descriptor, so only one of them may be closed; the destructor
      // does it through requests_.
      requests_ = ends[0];
      answers_ = ends[0];
      break;
    }
  }
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  while (window_.empty() && Clock::now() < deadline) {
    const std::string id = readFile(folder_ + "/window");
    // Taken only once the line end is there, so that an id still being written is not used half.
    if (id.find('\n') != std::string::npos) window_ = id.substr(0, id.find('\n'));
    if (window_.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (kind == XTerminal::alacritty && !window_.empty()) {
    // It takes keys only with the focus, and is resized in pixels.
    xdotool("windowfocus --sync " + window_);
    std::istringstream geometry(xdotool("getwindowgeometry --shell " + window_));
    for (std::string line; std::getline(geometry, line);) {
      // Cell size from the window's size: WIDTH=720 at 80 columns gives 9 pixels a cell. The
      // division drops a remainder.
      if (line.rfind("WIDTH=", 0) == 0) cellWidth_ = std::stoi(line.substr(6)) / columns;
      if (line.rfind("HEIGHT=", 0) == 0) cellHeight_ = std::stoi(line.substr(7)) / rows;
    }
    // A cell of no size would make resize() ask for an empty window, so the session is left as if
    // no window had come.
    if (cellWidth_ <= 0 || cellHeight_ <= 0) window_.clear();
  }
  if (kind == XTerminal::mlterm && !window_.empty()) {
    // resize() goes to the first window found by class, while keys still go to window_. Without
    // such a window the session also counts as not started.
    std::istringstream frames(xdotool("search --class mlterm"));
    std::getline(frames, frame_);
    if (frame_.empty()) window_.clear();
  }
}

XtermSession::~XtermSession() {
  // Closing the socket first gives the VTE harness the end of its input before it gets the signal.
  if (requests_ >= 0) ::close(requests_);
  endProcess(terminal_);
  endProcess(server_);
  if (!folder_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
}

// The arguments reach the shell as they are, so a caller must quote free text itself, as type()
// does. Errors are dropped and show as empty output.
std::string XtermSession::xdotool(const std::string& arguments) {
  return runShell("DISPLAY=" + display_ + " xdotool " + arguments + " 2>/dev/null");
}

// Sends one line and collects the answer's lines up to a line "done", which is not returned.
// Requests must not overlap, since nothing in an answer says which request it belongs to.
std::vector<std::string> XtermSession::ask(const std::string& request) {
  std::vector<std::string> lines;
  const std::string line = request + "\n";
  // MSG_NOSIGNAL turns a harness that is gone into a failed send; without it SIGPIPE would end the
  // whole test process.
  if (::send(requests_, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size())) return lines;
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  while (Clock::now() < deadline) {
    // A read may stop in the middle of a line: from "ab", a line end and "do", the first line is
    // taken and "do" waits in unread_ for the rest.
    for (std::size_t end; (end = unread_.find('\n')) != std::string::npos;) {
      std::string answer = unread_.substr(0, end);
      unread_.erase(0, end + 1);
      if (answer == "done") return lines;
      lines.push_back(std::move(answer));
    }
    pollfd ready{answers_, POLLIN, 0};
    if (::poll(&ready, 1, 100) <= 0) continue;
    char chunk[65536];
    const ssize_t n = ::read(answers_, chunk, sizeof chunk);
    if (n <= 0) break;
    unread_.append(chunk, static_cast<std::size_t>(n));
  }
  // Marks the test as failed but lets it run on, so callers must cope with an empty answer.
  ADD_FAILURE() << "VTE's harness did not answer " << request;
  return {};
}

// alacritty ignores keys sent to a window: they go to the one with the focus.
void XtermSession::type(const std::string& text) {
  if (kind_ == XTerminal::vte) {
    ask("type " + hex(text));
    return;
  }
  const std::string target = kind_ == XTerminal::alacritty ? "" : "--window " + window_ + " ";
  xdotool("type --delay 5 " + target + shellQuoted(text));
}

// The names are not quoted, so one call can press several keys in order, as "ctrl+F12 ctrl+F11"
// does.
void XtermSession::key(const std::string& keys) {
  xdotool("key " + (kind_ == XTerminal::alacritty ? std::string() : "--window " + window_ + " ") + keys);
}

void XtermSession::resize(int columns, int rows) {
  // screen(), stScreen() and waitForRow() count with rows_, so it has to follow the window.
  rows_ = rows;
  if (kind_ == XTerminal::vte) {
    ask("resize " + std::to_string(columns) + " " + std::to_string(rows));
  } else if (kind_ == XTerminal::alacritty) {
    // In pixels: 100 columns of 9 pixels ask for a width of 900.
    xdotool("windowsize " + window_ + " " + std::to_string(columns * cellWidth_) + " " +
            std::to_string(rows * cellHeight_));
  } else {
    // --usehints makes xdotool count in the window's own size steps, which are cells, so no cell
    // size is needed here.
    xdotool("windowsize --usehints " + (frame_.empty() ? window_ : frame_) + " " + std::to_string(columns) + " " +
            std::to_string(rows));
  }
  // xterm's own change of the window can look like the program's repaint:
  // the program is given the time to see each size before the next.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

std::vector<std::string> XtermSession::mltermSnapshot() {
  const std::filesystem::path snapshots = folder_ + "/.mlterm";
  // The path of the first file whose name begins with `start`, or an empty string when there is
  // none.
  auto named = [&](const std::string& start) {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(snapshots, ignored))
      if (entry.path().filename().string().rfind(start, 0) == 0) return entry.path().string();
    return std::string();
  };
  // Each snapshot's file name ends in its time: the old ones go first.
  std::error_code ignored;
  // Clears the "all-" files, then the "done-" ones. A "done-" file left from an earlier call would
  // end the wait below before the new snapshot is written.
  for (std::string old; !(old = named("all-")).empty() || !(old = named("done-")).empty();)
    std::filesystem::remove(old, ignored);
  key("ctrl+F12 ctrl+F11");
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  while (named("done-").empty() && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return linesWithoutTrailingBlanks(readFile(named("all-")));
}

std::vector<std::string> XtermSession::stScreen() {
  const std::string print = folder_ + "/print";
  struct stat before {};
  // st appends to the same file for the whole session, so its size before the key press marks
  // where this screen begins; with no file yet that is 0.
  const std::size_t start = ::stat(print.c_str(), &before) == 0 ? static_cast<std::size_t>(before.st_size) : 0;
  key("shift+Print");
  // The screen comes a row at a time: it is whole when it has the rows and
  // has stopped growing.
  std::string screen;
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  while (Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::string now = readFileFrom(print, start);
    // Needs at least rows_ line ends and the same text in two reads 20 ms apart. With 25 rows, the
    // first read that has them all is only accepted once the next one equals it. At the deadline
    // the last read is returned as it is.
    const bool whole = std::count(now.begin(), now.end(), '\n') >= rows_ && now == screen;
    screen = std::move(now);
    if (whole) break;
  }
  return linesWithoutTrailingBlanks(screen);
}

std::vector<std::string> XtermSession::everything() {
  if (kind_ == XTerminal::vte) {
    std::vector<std::string> lines = ask("text");
    // The harness puts one character before each line of text. With it, a row that reads "done"
    // cannot be taken for the end of the answer in ask().
    for (std::string& line : lines) line.erase(0, 1);
    return lines;
  }
  if (kind_ == XTerminal::mlterm) return mltermSnapshot();
  if (kind_ == XTerminal::st) return stScreen();
  if (kind_ == XTerminal::alacritty) {
    // In vi mode: to the first line, select by lines to the last, copy, and
    // out of vi mode again.
    for (const char* keys : {"ctrl+shift+space", "g", "shift+v", "shift+g", "y", "ctrl+shift+space"}) key(keys);
    // The copy is not acknowledged, so alacritty gets a moment to take the clipboard before it is
    // read.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return linesWithoutTrailingBlanks(runShell(
        "DISPLAY=" + display_ +
        " /usr/bin/python3 -c \"import sys, gi; gi.require_version('Gtk', '3.0'); from gi.repository import Gtk, Gdk;"
        " sys.stdout.write(Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD).wait_for_text() or '')\" 2>/dev/null"));
  }
  if (kind_ == XTerminal::kitty)
    return linesWithoutTrailingBlanks(
        runShell("kitty @ --to unix:" + shellQuoted(folder_ + "/kitty") + " get-text --extent all 2>/dev/null"));
  // xterm and urxvt remain. Both were set up to write this file on Ctrl+F12 and to give it its
  // name only when it is complete.
  const std::string print = folder_ + "/print";
  // The file's appearance is the signal, so the one from the last call must go before the key is
  // pressed.
  std::remove(print.c_str());
  key("ctrl+F12");
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  while (::access(print.c_str(), F_OK) != 0 && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return linesWithoutTrailingBlanks(readFile(print));
}

std::vector<std::string> XtermSession::screen() {
  std::vector<std::string> rows = everything();
  const auto count = static_cast<std::size_t>(rows_);
  // The screen is the end of the text: of 40 lines with 25 rows, the first 15 are dropped. A
  // shorter text is returned whole.
  if (rows.size() > count) rows.erase(rows.begin(), rows.end() - static_cast<std::ptrdiff_t>(count));
  return rows;
}

bool XtermSession::waitFor(const std::string& text, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (Clock::now() < deadline) {
    // Each look may press keys and wait for a file, so the last one can run past the deadline.
    for (const std::string& row : screen())
      if (row.find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

bool XtermSession::waitForRow(int row, const std::string& text, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (Clock::now() < deadline) {
    const std::vector<std::string> rows = screen();
    // `row` counts from 1. Only with exactly rows_ lines does a line's index equal its place on
    // the screen; with fewer, the index could also lie outside the vector.
    if (static_cast<int>(rows.size()) == rows_ &&
        rows[static_cast<std::size_t>(row - 1)].find(text) != std::string::npos)
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

}  // namespace tavir::testing
