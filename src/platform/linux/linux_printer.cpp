#include "platform/linux/linux_printer.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/linux/character_device_printer.h"
#include "platform/linux/default_destination.h"
#include "platform/linux/spooler_printer.h"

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
  if (spoolerReason && *spoolerReason != noDefaultDestination) {
    return missing.empty() ? *spoolerReason : listed(missing) + "; " + *spoolerReason;
  }
  if (spoolerReason) missing.emplace_back(noDefaultDestination);
  if (missing.empty()) return "no printer";
  return listed(missing);
}

}  // namespace

LinuxPrinter::LinuxPrinter(std::vector<std::string> candidatePaths, std::optional<SpoolerFallback> spooler,
                           std::chrono::milliseconds wait)
    : candidatePaths_(std::move(candidatePaths)), spooler_(std::move(spooler)), wait_(wait) {}

LinuxPrinter::~LinuxPrinter() { close(); }

std::unique_ptr<PrinterDevice> LinuxPrinter::choose() {
  chosenPath_ = firstExisting(candidatePaths_);
  if (chosenPath_) return std::make_unique<CharacterDevicePrinter>(*chosenPath_, wait_, failure_);
  std::optional<std::string> spoolerReason;
  if (spooler_) {
    spoolerReason = whyNoDefaultDestination(wait_);
    if (!spoolerReason) return std::make_unique<SpoolerPrinter>(spooler_->jobTitle, wait_, failure_);
  }
  failure_.record(PrinterStatus::unavailable, "printer", nothingThere(candidatePaths_, spoolerReason));
  return nullptr;
}

PrinterStatus LinuxPrinter::open() {
  if (device_) return PrinterStatus::ok;
  std::unique_ptr<PrinterDevice> device = choose();
  if (!device) return PrinterStatus::unavailable;
  const PrinterStatus status = device->open();
  if (status == PrinterStatus::ok) device_ = std::move(device);
  return status;
}

void LinuxPrinter::close() {
  if (!device_) return;
  device_->close();
  device_.reset();
}

}  // namespace tavir::platform
