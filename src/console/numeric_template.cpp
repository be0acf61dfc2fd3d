#include "console/numeric_template.h"

namespace tavir::console {

namespace {

constexpr std::size_t maxFieldWidth = 24;

std::size_t runOfHashes(std::string_view text, std::size_t from) {
  std::size_t end = from;
  while (end < text.size() && text[end] == '#') ++end;
  return end - from;
}

bool startsField(std::string_view text, std::size_t at) {
  if (text[at] == '#') return true;
  return text[at] == '.' && at + 1 < text.size() && text[at + 1] == '#';
}

// Scans from t.position: literal characters go to `literal` until a field is met.
TemplateScan scanFromPosition(NumericTemplate& t, std::string& literal) {
  const std::string_view text = t.text;
  while (t.position < text.size()) {
    if (!startsField(text, t.position)) {
      literal += text[t.position];
      ++t.position;
      continue;
    }
    // Counted in size_t first: a long run must not overflow before the width check.
    const std::size_t left = runOfHashes(text, t.position);
    std::size_t end = t.position + left;
    const bool hasPoint = end < text.size() && text[end] == '.';
    std::size_t decimals = 0;
    if (hasPoint) {
      ++end;
      decimals = runOfHashes(text, end);
      end += decimals;
    }
    t.position = end;
    if (left + (hasPoint ? 1 : 0) + decimals > maxFieldWidth) {
      return TemplateScan::fieldTooWide;
    }
    t.pending = NumericField{static_cast<int>(left), hasPoint, static_cast<int>(decimals)};
    return TemplateScan::fieldPending;
  }
  return TemplateScan::noField;
}

}  // namespace

TemplateScan scanToField(NumericTemplate& t, std::string& literal) {
  if (t.pending) return TemplateScan::fieldPending;
  // Nothing pending means the previous pass reached the end of the text (or none began):
  // start over, and a pass from the beginning that finds nothing means there is no field.
  t.position = 0;
  return scanFromPosition(t, literal);
}

TemplateScan scanAfterField(NumericTemplate& t, std::string& literal) {
  t.pending.reset();
  return scanFromPosition(t, literal);
}

}  // namespace tavir::console
