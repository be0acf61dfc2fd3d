#include "platform/linux_printer.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tavir::platform {
namespace {

// Where the candidate list leads: the first path that exists.
std::optional<std::string> firstExisting(const std::vector<std::string>& paths) {
  for (const auto& path : paths) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) return path;
    // A path that cannot be looked at for another reason still names the
    // printer; opening it will fail and say so.
    if (errno != ENOENT && errno != ENOTDIR) return path;
  }
  return std::nullopt;
}

// "no /dev/lp0, no /dev/usb/lp0 and no default print destination"
std::string nothingThere(const std::vector<std::string>& paths, bool spooler) {
  std::vector<std::string> missing;
  for (const auto& path : paths) missing.push_back("no " + path);
  if (spooler) missing.push_back("no default print destination");
  if (missing.empty()) return "no printer";
  std::string text = missing.front();
  for (std::size_t i = 1; i < missing.size(); ++i) text += (i + 1 == missing.size() ? " and " : ", ") + missing[i];
  return text;
}

}  // namespace

LinuxPrinter::LinuxPrinter(std::vector<std::string> candidatePaths, Fallback fallback, std::chrono::milliseconds wait)
    : candidatePaths_(std::move(candidatePaths)), wait_(wait) {
  if (fallback == Fallback::printSpooler) spooler_.emplace(wait, wait);
}

LinuxPrinter::~LinuxPrinter() { close(); }

PrinterStatus LinuxPrinter::fail(PrinterStatus status, std::string reason) {
  if (!failure_) {
    failure_ = DeviceFailure{chosenPath_ ? "printer " + *chosenPath_ : std::string("printer"), std::move(reason)};
  }
  return status;
}

PrinterStatus LinuxPrinter::open() {
  if (fd_ >= 0 || (spooler_ && spooler_->started())) return PrinterStatus::ok;
  chosenPath_ = firstExisting(candidatePaths_);
  if (chosenPath_) return openDevice();
  if (spooler_) return openSpooler();
  return fail(PrinterStatus::unavailable, nothingThere(candidatePaths_, false));
}

PrinterStatus LinuxPrinter::openSpooler() {
  if (!spooler_->hasDefaultDestination()) {
    return fail(PrinterStatus::unavailable, nothingThere(candidatePaths_, true));
  }
  if (std::optional<std::string> reason = spooler_->start()) return fail(PrinterStatus::unavailable, *reason);
  return PrinterStatus::ok;
}

PrinterStatus LinuxPrinter::openDevice() {
  // Without O_NONBLOCK a FIFO with no reader, or a device that stalls on
  // open, would hold the run here.
  int fd;
  do {
    fd = ::open(chosenPath_->c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return fail(PrinterStatus::unavailable, std::strerror(errno));

  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode)) {
    ::close(fd);
    return fail(PrinterStatus::unavailable, "not a character device");
  }
  // Devices without the parallel-port controls (USB printers, stand-ins)
  // answer ENOTTY or EINVAL; they report faults by themselves.
  if (::ioctl(fd, LPABORT, 1) != 0 && errno != ENOTTY && errno != EINVAL) {
    const int error = errno;
    ::close(fd);
    return fail(PrinterStatus::unavailable, std::strerror(error));
  }
  // A serial line standing for the port must pass every byte unchanged: no
  // output processing (a line feed must not grow a carriage return).
  termios settings{};
  if (::isatty(fd) && ::tcgetattr(fd, &settings) == 0) {
    lineSettings_ = settings;
    settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    ::tcsetattr(fd, TCSANOW, &settings);
  }
  fd_ = fd;
  return PrinterStatus::ok;
}

PrinterStatus LinuxPrinter::writeByte(std::uint8_t byte) {
  if (spooler_ && spooler_->started()) {
    const ByteWrite result = spooler_->writeByte(byte);
    switch (result.kind) {
      case ByteWrite::Kind::written: return PrinterStatus::ok;
      case ByteWrite::Kind::timedOut: return fail(PrinterStatus::notReady, "lp took no byte for " + describeWait(wait_));
      case ByteWrite::Kind::failed: break;
    }
    // lp has gone (EPIPE: the run ignores SIGPIPE).
    return fail(PrinterStatus::unavailable, std::string("lp stopped reading: ") + std::strerror(result.error));
  }
  if (fd_ < 0) return PrinterStatus::unavailable;
  const ByteWrite result = writeByteWithin(fd_, byte, wait_);
  switch (result.kind) {
    case ByteWrite::Kind::written: return PrinterStatus::ok;
    case ByteWrite::Kind::timedOut: return fail(PrinterStatus::notReady, "no byte taken for " + describeWait(wait_));
    case ByteWrite::Kind::failed: break;
  }
  std::optional<int> portStatus;
  if (result.error == EIO) {
    int status = 0;
    if (::ioctl(fd_, LPGETSTATUS, &status) == 0) portStatus = status;
  }
  return fail(printerStatusForWriteError(result.error, portStatus),
              printerWriteErrorReason(result.error, portStatus));
}

void LinuxPrinter::close() {
  if (spooler_) {
    if (std::optional<std::string> reason = spooler_->finish()) fail(PrinterStatus::ioError, *reason);
  }
  if (fd_ < 0) return;
  if (lineSettings_) {
    // Not TCSADRAIN: a line whose output is suspended would never drain.
    // Bytes already written went through the settings of their time.
    ::tcsetattr(fd_, TCSANOW, &*lineSettings_);
    lineSettings_.reset();
  }
  ::close(fd_);
  fd_ = -1;
}

PrinterStatus printerStatusForWriteError(int error, std::optional<int> portStatus) {
  switch (error) {
    case ENOSPC:
      return PrinterStatus::outOfPaper;
    case EIO:
      if (!portStatus) return PrinterStatus::ioError;
      // The order the lp driver itself checks the lines in.
      if ((*portStatus & LP_POUTPA) != 0) return PrinterStatus::outOfPaper;
      if ((*portStatus & LP_PSELECD) == 0) return PrinterStatus::notReady;
      if ((*portStatus & LP_PERRORP) == 0) return PrinterStatus::writeFault;
      return PrinterStatus::ioError;
    case EAGAIN:
    case EBUSY:
    case ETIMEDOUT:
      return PrinterStatus::notReady;
    case ENODEV:
    case ENXIO:
    case EBADF:
      return PrinterStatus::unavailable;
    case EACCES:
    case EPERM:
    case EROFS:
      return PrinterStatus::permissionDenied;
    default:
      return PrinterStatus::ioError;
  }
}

std::string printerWriteErrorReason(int error, std::optional<int> portStatus) {
  std::string reason = std::strerror(error);
  if (error == EIO && portStatus) {
    switch (printerStatusForWriteError(error, portStatus)) {
      case PrinterStatus::outOfPaper: return reason + " (out of paper)";
      case PrinterStatus::notReady: return reason + " (off line)";
      case PrinterStatus::writeFault: return reason + " (printer fault)";
      default: break;
    }
  }
  return reason;
}

}  // namespace tavir::platform
