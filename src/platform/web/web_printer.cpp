/*
 * Hands bytes and document marks to the host: documentComplete() sends 0, endDocument() sends 1.
 */
#include "platform/web/web_printer.h"

#include "platform/web/web_host.h"

namespace tavir::platform {

PrinterStatus WebPrinter::writeByte(std::uint8_t byte) {
  tavir_host_printer_byte(byte);
  return PrinterStatus::ok;
}

void WebPrinter::documentComplete() { tavir_host_printer_document(0); }

void WebPrinter::endDocument() { tavir_host_printer_document(1); }

}  // namespace tavir::platform
