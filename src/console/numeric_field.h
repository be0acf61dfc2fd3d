#pragma once

#include <string>

namespace tavir::console {

// One numeric field of a template: `left` "#" before the point (sign and integer digits),
// optionally the point, then `decimals` "#".
struct NumericField {
  int left = 0;
  bool hasPoint = false;
  int decimals = 0;

  int width() const;
};

// The text `field` shows for `value` (finite): exactly the field's width when the value fits;
// otherwise "%" and the full value (up to 4 positions too wide), or beyond that "%" and an
// exponential form.
std::string formatNumericField(float value, const NumericField& field);

}  // namespace tavir::console
