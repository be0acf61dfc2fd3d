#pragma once

#include <optional>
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

// The two ways formatNumericField takes, apart for the proof that they agree
// (tools/numeric_field_proof.cpp). The integer route covers values from 2^-40
// to below 2^24 in size (and zero) in fields of up to 7 decimals that fit in
// full; it gives nothing elsewhere. The decimal-digit route covers every value.
std::optional<std::string> formatNumericFieldByIntegers(float value, const NumericField& field);
std::string formatNumericFieldByDecimalDigits(float value, const NumericField& field);

}  // namespace tavir::console
