#pragma once

#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/printer_device.h"
#include "platform/standard_streams.h"
#include "platform/system_control.h"

namespace tavir::platform {

// The devices one run works with; either all real or all in memory.
struct Platform {
  Display& display;
  Keyboard& keyboard;
  StandardStreams& streams;
  PrinterDevice& printer;
  SystemControl& system;
};

}  // namespace tavir::platform
