#include "platform/linux/character_device_printer.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/linux/byte_write.h"
#include "platform/linux/command_runner.h"

namespace tavir::platform {

CharacterDevicePrinter::CharacterDevicePrinter(std::string path, std::chrono::milliseconds wait,
                                               PrinterFailure& failures)
    : path_(std::move(path)), wait_(wait), failures_(failures) {}

CharacterDevicePrinter::~CharacterDevicePrinter() { close(); }

PrinterStatus CharacterDevicePrinter::fail(PrinterStatus status, std::string reason) {
  return failures_.record(status, "printer " + path_, std::move(reason));
}

PrinterStatus CharacterDevicePrinter::open() {
  if (fd_ >= 0) return PrinterStatus::ok;
  // Without O_NONBLOCK a FIFO with no reader, or a device that stalls on
  // open, would hold the run here.
  int fd;
  do {
    fd = ::open(path_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return fail(PrinterStatus::unavailable, std::strerror(errno));

  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode)) {
    ::close(fd);
    return fail(PrinterStatus::unavailable, "not a character device");
  }
  if (::ioctl(fd, LPABORT, 1) != 0 && !controlRequestUnknown(errno)) {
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

PrinterStatus CharacterDevicePrinter::writeByte(std::uint8_t byte) {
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
  return fail(printerStatusForWriteError(result.error, portStatus), printerWriteErrorReason(result.error, portStatus));
}

void CharacterDevicePrinter::close() {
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

bool controlRequestUnknown(int error) {
  // Devices without the parallel-port controls (USB printers, stand-ins)
  // answer ENOTTY or EINVAL, and report faults by themselves; ENOSYS comes
  // from a system that doesn't know the request at all (an emulator that
  // can't translate it).
  return error == ENOTTY || error == EINVAL || error == ENOSYS;
}

PrinterStatus printerStatusForWriteError(int error, std::optional<int> portStatus) {
  switch (error) {
    case ENOSPC: return PrinterStatus::outOfPaper;
    case EIO:
      if (!portStatus) return PrinterStatus::ioError;
      // The order the lp driver itself checks the lines in.
      if ((*portStatus & LP_POUTPA) != 0) return PrinterStatus::outOfPaper;
      if ((*portStatus & LP_PSELECD) == 0) return PrinterStatus::notReady;
      if ((*portStatus & LP_PERRORP) == 0) return PrinterStatus::writeFault;
      return PrinterStatus::ioError;
    case EAGAIN:
    case EBUSY:
    case ETIMEDOUT: return PrinterStatus::notReady;
    case ENODEV:
    case ENXIO:
    case EBADF: return PrinterStatus::unavailable;
    case EACCES:
    case EPERM:
    case EROFS: return PrinterStatus::permissionDenied;
    default: return PrinterStatus::ioError;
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
