#pragma once

#include "console/key_source.h"

namespace tavir::console {

class Console;

// Redirected standard input as the run's keys: every byte is a key with
// that code, read when a reader takes it.
class RedirectedInputKeys final : public KeySource {
 public:
  explicit RedirectedInputKeys(Console& console) : console_(console) {}

  bool keyWaiting() override { return true; }
  std::optional<Key> takeKey() override;

 private:
  Console& console_;
};

}  // namespace tavir::console
