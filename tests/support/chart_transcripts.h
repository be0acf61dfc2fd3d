#pragma once

#include <string>
#include <vector>

namespace tavir::testing {

// The dialogue's own texts and a whole chart, as the tests expect to see
// them. The chart and the texts around it come from the golden Dallas session
// (support/golden_session.h), never from a copy.

// The 13 lines of the introduction.
const std::vector<std::string>& introductionLines();

// Each text followed by a carriage return and a line feed.
std::string crlfLines(const std::vector<std::string>& texts);

// Lines of text split at each carriage return and line feed; what follows
// the last one is the last line (empty when the text ends in a line end).
std::vector<std::string> crlfSplit(const std::string& text);

// The closing question that follows every chart, as the golden session has it.
const std::string& closingQuestion();

// The six heading lines of the Dallas chart (latitude 32, longitude 97,
// deviation 9), without line ends: the screen form, or the printer form.
std::vector<std::string> dallasScreenHeading();
std::vector<std::string> dallasPrinterHeading();
// That chart's rows, one for each satellite, without line ends.
std::vector<std::string> dallasScreenRows();
std::vector<std::string> dallasPrinterRows();
// That chart as the printer gets it, heading and rows, up to its page eject.
std::string dallasPrintedChart();

}  // namespace tavir::testing
