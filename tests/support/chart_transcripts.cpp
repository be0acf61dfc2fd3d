#include "support/chart_transcripts.h"

#include <cstddef>
#include <stdexcept>
#include <string_view>

#include "support/golden_session.h"

namespace tavir::testing {
namespace {

// Tests read these in their own static initialisers: nothing here may
// depend on another static of this file being made first.
constexpr std::string_view rule = "----------------------------------------------------------------------";

// The chart in one form: the lines from its heading's first to its last row.
// Both forms have two rules, the second closing the heading.
std::vector<std::string> chartLines(const std::string& bytes) {
  const std::vector<std::string> lines = crlfSplit(bytes);
  std::size_t first = 0;
  while (first < lines.size() && lines[first] != rule) ++first;
  if (first < 2 || first + 3 >= lines.size() || lines[first + 3] != rule) {
    throw std::runtime_error("the golden session holds no chart heading");
  }
  std::size_t end = first + 4;
  // The rows run up to the closing question on the screen, and up to the
  // page eject on the printer.
  while (end < lines.size() && lines[end] != closingQuestion() && lines[end] != "\f") ++end;
  return {lines.begin() + static_cast<std::ptrdiff_t>(first - 2), lines.begin() + static_cast<std::ptrdiff_t>(end)};
}

std::vector<std::string> screenChart() { return chartLines(dallasSession().standardOutput); }
std::vector<std::string> printerChart() { return chartLines(dallasSession().printer); }

std::vector<std::string> heading(const std::vector<std::string>& chart) { return {chart.begin(), chart.begin() + 6}; }
std::vector<std::string> rows(const std::vector<std::string>& chart) { return {chart.begin() + 6, chart.end()}; }

}  // namespace

const std::vector<std::string>& introductionLines() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. The empty strings are blank lines and count among the 13.
  static const std::vector<std::string> lines = {
      "  This program calculates the aiming angles from any point in",
      "  the northern hemisphere, for selected geostationary satellites.",
      "  The satellites included in the data statements are those which",
      "  would normally be viewable, and of interest to private",
      "  TVRO earth station owners.",
      "",
      "  The magnetic deviation is critical for accurate aiming.  If you",
      "  do not already know your magnetic deviation, contact the nearest",
      "  Federal Aviation Agency Flight Service Station, and they should",
      "  be able to give it to you quickly.",
      "",
      "  You must also know your location's latitude & longitude.",
      "",
  };
  return lines;
}

std::string crlfLines(const std::vector<std::string>& texts) {
  std::string all;
  // The last text gets its line end too, and an empty text becomes a bare line end.
  for (const std::string& text : texts) all += text + "\r\n";
  return all;
}

std::vector<std::string> crlfSplit(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", from)) {
    lines.push_back(text.substr(from, at - from));
    from = at + 2;
  }
  lines.push_back(text.substr(from));
  return lines;
}

const std::string& closingQuestion() {
  // The session's standard output ends with it, the run waiting for its key.
  static const std::string question = crlfSplit(dallasSession().standardOutput).back();
  return question;
}

std::vector<std::string> dallasScreenHeading() { return heading(screenChart()); }
std::vector<std::string> dallasPrinterHeading() { return heading(printerChart()); }
std::vector<std::string> dallasScreenRows() { return rows(screenChart()); }
std::vector<std::string> dallasPrinterRows() { return rows(printerChart()); }

std::string dallasPrintedChart() { return crlfLines(printerChart()); }

}  // namespace tavir::testing
