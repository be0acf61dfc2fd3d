#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "console/numeric_field.h"

namespace tavir::console {

// The active template of an output statement and how far its values have used it.
struct NumericTemplate {
  NumericTemplate() = default;
  // A fresh template: nothing scanned, nothing pending.
  explicit NumericTemplate(std::string_view templateText) : text(templateText) {}

  std::string text;
  std::size_t position = 0;             // next character to scan
  std::optional<NumericField> pending;  // found by the last scan, not yet used
};

enum class TemplateScan { fieldPending, noField, fieldTooWide };

// Before a value: with a field already pending, does nothing. Otherwise starts a new pass at the
// beginning of the text and appends the literal characters up to the first field, which becomes
// pending. noField (empty text, or a pass from the beginning without any field) and fieldTooWide
// (a field wider than 24) are errors for the caller, who still writes the literal text gathered
// so far.
TemplateScan scanToField(NumericTemplate& t, std::string& literal);

// After a value used the pending field: appends the literal characters up to the next field
// (fieldPending) or to the end of the text (noField, the normal end of a pass; the next value
// starts over). fieldTooWide if the next field is too wide.
TemplateScan scanAfterField(NumericTemplate& t, std::string& literal);

}  // namespace tavir::console
