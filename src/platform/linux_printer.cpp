#include "platform/linux_printer.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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

}  // namespace

LinuxPrinter::LinuxPrinter(std::vector<std::string> candidatePaths) : candidatePaths_(std::move(candidatePaths)) {}

LinuxPrinter::~LinuxPrinter() { close(); }

PrinterStatus LinuxPrinter::open() {
  if (fd_ >= 0) return PrinterStatus::ok;
  chosenPath_ = firstExisting(candidatePaths_);
  if (!chosenPath_) return PrinterStatus::unavailable;

  int fd;
  do {
    fd = ::open(chosenPath_->c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return PrinterStatus::unavailable;

  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode)) {
    ::close(fd);
    return PrinterStatus::unavailable;
  }
  // Devices without the parallel-port controls (USB printers, stand-ins)
  // answer ENOTTY or EINVAL; they report faults by themselves.
  if (::ioctl(fd, LPABORT, 1) != 0 && errno != ENOTTY && errno != EINVAL) {
    ::close(fd);
    return PrinterStatus::unavailable;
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
  if (fd_ < 0) return PrinterStatus::unavailable;
  const char data = static_cast<char>(byte);
  for (;;) {
    const ssize_t written = ::write(fd_, &data, 1);
    if (written == 1) return PrinterStatus::ok;
    // The device took nothing and said nothing: it is not accepting bytes.
    if (written == 0) return PrinterStatus::notReady;
    if (errno == EINTR) continue;
    const int error = errno;
    std::optional<int> portStatus;
    if (error == EIO) {
      int status = 0;
      if (::ioctl(fd_, LPGETSTATUS, &status) == 0) portStatus = status;
    }
    return printerStatusForWriteError(error, portStatus);
  }
}

void LinuxPrinter::close() {
  if (fd_ < 0) return;
  if (lineSettings_) {
    // Bytes still on their way are sent first.
    ::tcsetattr(fd_, TCSADRAIN, &*lineSettings_);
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

}  // namespace tavir::platform
