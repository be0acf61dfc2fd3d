#pragma once

#include <string>
#include <vector>

namespace tavir::testing {

// The dialogue's own texts and a whole chart, as the tests expect to see them.

// The 13 lines of the introduction.
const std::vector<std::string>& introductionLines();

// Each text followed by a carriage return and a line feed.
std::string crlfLines(const std::vector<std::string>& texts);

// The 31 chart rows for latitude 32, longitude 97, deviation 9, without line
// ends: the screen form, or the printer form.
std::vector<std::string> dallasScreenRows();
std::vector<std::string> dallasPrinterRows();
// That chart as the printer gets it, heading and rows, up to its page eject.
std::string dallasPrintedChart();

}  // namespace tavir::testing
