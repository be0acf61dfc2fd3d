// Measures what scripted screen-only charts cost the built program, against
// what cat costs to copy the same output bytes.
//
//   pair_with_cat [--charts COUNT] TAVIR [PAIRS] [WORK_DIRECTORY]
//   pair_with_cat --peak INPUT TAVIR
//
// Writes the reply script for COUNT charts (default 10, "another" between them), runs the
// program once to get its output (the bytes cat is then given to copy), and
// then runs PAIRS alternating pairs (default 41): the program with standard
// input from the script and standard output to a file, then cat from the
// recorded output to a file. Both are started by fork and exec, without a
// shell, in a session of their own (no controlling terminal, so the program
// draws nowhere). Each pair's cost is wall-clock time from fork to the end
// of wait; the figure is the median of the pairs' ratios. The median ratio of
// the children's CPU time (user and system) is printed beside it. Files go to
// WORK_DIRECTORY, else $TMPDIR, else /tmp. The peak resident set of the
// program and of cat is printed last, from three more runs of each outside
// the timed pairs: each is traced and stopped as it exits, and its peak read
// from /proc (VmHWM), which counts the pages of its own image alone. (The
// rusage peak would also count the pages the child held as a copy of this
// process until its exec.) With --peak, only that peak is printed, for a run
// with standard input from the file INPUT, whatever its exit status: the
// resident set of the other ways a run can end.
#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string chartScript(int chartCount) {
  // A reply ends with CR; the single-key answers take the very next byte.
  const std::string chart = "Dallas\r9\rd32\r97\rs";
  std::string script = "y\r";
  for (int i = 0; i < chartCount; ++i) {
    if (i > 0) script += 'x';  // any key but the space bar: another chart
    script += chart;
  }
  return script + ' ';
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// A whole number given on the command line; 0 if the text is not one.
int countArgument(const char* text) {
  int count = 0;
  const char* end = text + std::strlen(text);
  const auto [stop, error] = std::from_chars(text, end, count);
  return error == std::errc{} && stop == end ? count : 0;
}

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "pair_with_cat: %s\n", what.c_str());
  std::exit(1);
}

struct Timed {
  double seconds;     // wall clock, fork to wait
  double cpuSeconds;  // user and system time of the child
  int status;
};

// Starts `program` with stdin from `input` and stdout (and stderr) to
// `output`; traced, it stops at its exec.
pid_t start(const char* program, const std::string& input, const std::string& output, bool traced) {
  const pid_t child = ::fork();
  if (child < 0) fail(std::string("fork: ") + std::strerror(errno));
  if (child == 0) {
    if (traced && ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(125);
    const int in = ::open(input.c_str(), O_RDONLY);
    const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int none = ::open("/dev/null", O_WRONLY);
    if (in < 0 || out < 0 || none < 0) ::_exit(126);
    ::dup2(in, STDIN_FILENO);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(none, STDERR_FILENO);
    // No controlling terminal: the program must not find one to draw on.
    ::setsid();
    char* const argv[] = {const_cast<char*>(program), nullptr};
    ::execvp(program, argv);
    ::_exit(127);
  }
  return child;
}

Timed runRedirected(const char* program, const std::string& input, const std::string& output) {
  const auto begun = std::chrono::steady_clock::now();
  const pid_t child = start(program, input, output, false);
  int status = 0;
  rusage usage{};
  while (::wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  const auto end = std::chrono::steady_clock::now();
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
  };
  return {std::chrono::duration<double>(end - begun).count(), seconds(usage.ru_utime) + seconds(usage.ru_stime),
          WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// The peak resident set of `program`'s own image in kB: it runs traced, is
// stopped on its way out, before its memory goes, and /proc gives its VmHWM.
long imagePeakKilobytes(const char* program, const std::string& input, const std::string& output) {
  const pid_t child = start(program, input, output, true);
  int status = 0;
  long peak = -1;
  if (::waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) fail("the traced run did not stop at its exec");
  ::ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACEEXIT);
  ::ptrace(PTRACE_CONT, child, nullptr, nullptr);
  while (::waitpid(child, &status, 0) == child && WIFSTOPPED(status)) {
    int signal = 0;
    if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
      std::ifstream file("/proc/" + std::to_string(child) + "/status");
      for (std::string line; std::getline(file, line);) {
        if (line.rfind("VmHWM:", 0) == 0) peak = std::strtol(line.c_str() + 6, nullptr, 10);
      }
    } else {
      signal = WSTOPSIG(status);  // any other stop passes its signal on
    }
    ::ptrace(PTRACE_CONT, child, nullptr, signal);
  }
  if (peak < 0) fail("no peak resident set could be read for " + std::string(program));
  return peak;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--peak") == 0) {
    long peak = 0;
    for (int i = 0; i < 3; ++i) peak = std::max(peak, imagePeakKilobytes(argv[3], argv[2], "/dev/null"));
    std::printf("peak resident set: program %ld kB\n", peak);
    return 0;
  }
  int chartCount = 10;
  if (argc > 2 && std::strcmp(argv[1], "--charts") == 0) {
    chartCount = countArgument(argv[2]);
    if (chartCount < 1) fail("COUNT must be at least 1");
    argc -= 2;
    argv += 2;
  }
  if (argc < 2 || argc > 4) fail("usage: pair_with_cat [--charts COUNT] TAVIR [PAIRS] [WORK_DIRECTORY]");
  const char* tavir = argv[1];
  const int pairs = argc > 2 ? countArgument(argv[2]) : 41;
  if (pairs < 1) fail("PAIRS must be at least 1");
  const char* temporary = std::getenv("TMPDIR");
  const std::string dir = argc > 3 ? argv[3] : (temporary ? temporary : "/tmp");
  const std::string stem = dir + "/pair_with_cat." + std::to_string(::getpid());
  const std::string script = stem + ".script";
  const std::string expected = stem + ".expected";
  const std::string tavirOut = stem + ".tavir-out";
  const std::string catOut = stem + ".cat-out";

  writeFile(script, chartScript(chartCount));
  // The first run records the bytes cat will copy (and warms the caches).
  if (const Timed first = runRedirected(tavir, script, expected); first.status != 0)
    fail("the program ended with status " + std::to_string(first.status));
  const std::string output = readFile(expected);
  runRedirected("cat", expected, catOut);

  std::vector<double> ratios, cpuRatios, tavirTimes, catTimes;
  long peakKilobytes = 0, catPeakKilobytes = 0;
  for (int i = 0; i < pairs; ++i) {
    const Timed t = runRedirected(tavir, script, tavirOut);
    const Timed c = runRedirected("cat", expected, catOut);
    if (t.status != 0 || c.status != 0) fail("a run failed");
    ratios.push_back(t.seconds / c.seconds);
    if (c.cpuSeconds > 0) cpuRatios.push_back(t.cpuSeconds / c.cpuSeconds);
    tavirTimes.push_back(t.seconds);
    catTimes.push_back(c.seconds);
  }
  for (int i = 0; i < 3; ++i) {
    peakKilobytes = std::max(peakKilobytes, imagePeakKilobytes(tavir, script, tavirOut));
    catPeakKilobytes = std::max(catPeakKilobytes, imagePeakKilobytes("cat", expected, catOut));
  }
  if (readFile(tavirOut) != output) fail("the program's output changed between runs");
  for (const std::string& path : {script, expected, tavirOut, catOut}) std::remove(path.c_str());

  std::printf("charts %d, output bytes %zu, pairs %d\n", chartCount, output.size(), pairs);
  std::printf("median program %.1f us, median cat %.1f us\n", median(tavirTimes) * 1e6, median(catTimes) * 1e6);
  std::printf("median ratio %.3f\n", median(ratios));
  // CPU time is less disturbed by other load on the machine, but coarser.
  if (!cpuRatios.empty()) std::printf("median ratio of CPU time %.3f\n", median(cpuRatios));
  std::printf("peak resident set: program %ld kB, cat %ld kB\n", peakKilobytes, catPeakKilobytes);
  return 0;
}
