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

std::string listed(const std::vector<std::string>& items) {
  std::string text = items.front();
  for (std::size_t i = 1; i < items.size(); ++i) text += (i + 1 == items.size() ? " and " : ", ") + items[i];
  return text;
}

// "no /dev/lp0, no /dev/usb/lp0 and no default print destination"; when the
// spooler could not even be asked, its reason after the devices:
// "no /dev/lp0 and no /dev/usb/lp0; lpstat could not be started: ...".
std::string nothingThere(const std::vector<std::string>& paths, const std::optional<std::string>& spoolerReason) {
  std::vector<std::string> missing;
  for (const auto& path : paths) missing.push_back("no " + path);
  if (spoolerReason && *spoolerReason != "no default print destination") {
    return missing.empty() ? *spoolerReason : listed(missing) + "; " + *spoolerReason;
  }
  if (spoolerReason) missing.push_back("no default print destination");
  if (missing.empty()) return "no printer";
  return listed(missing);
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
  if (fd_ >= 0 || spooling_) return PrinterStatus::ok;
  chosenPath_ = firstExisting(candidatePaths_);
  if (chosenPath_) return openDevice();
  if (spooler_) return openSpooler();
  return fail(PrinterStatus::unavailable, nothingThere(candidatePaths_, std::nullopt));
}

PrinterStatus LinuxPrinter::openSpooler() {
  if (std::optional<std::string> reason = spooler_->whyNoDefaultDestination()) {
    return fail(PrinterStatus::unavailable, nothingThere(candidatePaths_, reason));
  }
  if (std::optional<std::string> reason = spooler_->start()) return fail(PrinterStatus::unavailable, *reason);
  spooling_ = true;
  return PrinterStatus::ok;
}

PrinterStatus LinuxPrinter::writeSpooled(std::uint8_t byte) {
  // A document after the first begins a job of its own.
  if (!spooler_->started()) {
    if (std::optional<std::string> reason = spooler_->start()) return fail(PrinterStatus::unavailable, *reason);
  }
  const ByteWrite result = spooler_->writeByte(byte);
  switch (result.kind) {
    case ByteWrite::Kind::written: return PrinterStatus::ok;
    case ByteWrite::Kind::timedOut: return fail(PrinterStatus::notReady, "lp took no byte for " + describeWait(wait_));
    case ByteWrite::Kind::failed: break;
  }
  // lp has gone (EPIPE: the run ignores SIGPIPE); its own reason if it gave one.
  std::optional<std::string> reason = spooler_->whyLpStopped();
  if (!reason) reason = std::string("lp stopped reading: ") + std::strerror(result.error);
  return fail(PrinterStatus::unavailable, *reason);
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
  if (spooling_) return writeSpooled(byte);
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

void LinuxPrinter::documentComplete() {
  if (spooling_) spooler_->markComplete();
}

void LinuxPrinter::endDocument() {
  if (!spooling_) return;
  // Found between charts, a failure of the job is told at the end of the run.
  if (std::optional<std::string> reason = spooler_->finish()) fail(PrinterStatus::ioError, *reason);
}

void LinuxPrinter::close() {
  if (spooling_) {
    // A document cut off before its end never prints.
    if (spooler_->complete()) {
      endDocument();
    } else {
      spooler_->abandon();
    }
    spooling_ = false;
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
