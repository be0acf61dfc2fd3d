/*
 * Turns a recorded session into an escaped text file and back, and makes a new recording by
 * running the program on in-memory devices. When reading, dallasSession loads the file once and
 * parseGoldenSession rebuilds the bytes through unescape. When writing, recordDallasSession
 * gathers the keys, screen, output and printer bytes, and formatGoldenSession lays them out
 * through escape. The two directions share the section titles and the escapes, so a change to one
 * side needs the same change on the other.
 */
#include "support/golden_session.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/memory/memory_keyboard.h"
#include "support/run_harness.h"

namespace tavir::testing {
namespace {

constexpr const char* keysSection = "== keys";
constexpr const char* screenSection = "== screen";
constexpr const char* outputSection = "== standard output";
constexpr const char* printerSection = "== printer";

// Each line must begin with '#', as that is how parseGoldenSession knows to skip it.
constexpr const char* header =
    "# The Dallas session: latitude 32, longitude 97, deviation 9, a printed\n"
    "# chart ended with the space bar. Written by `make golden` from the\n"
    "# program itself; read the diff before committing a new one, since every\n"
    "# test of a whole chart holds the program to this file.\n"
    "# Bytes are written as they are but for \\\\, \\r, \\n, \\f, \\a and \\xNN\n"
    "# (any other byte below 32 or above 126, and a blank that ends a line).\n"
    "# A line of the file ends after a \\n; the screen's rows stand between bars.\n";

// A blank that ends a line is escaped, as editors drop such blanks; between
// the screen's bars it needs no escape.
std::string escape(const std::string& bytes, bool escapeLastBlank = true) {
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Unsigned, so that a byte such as 0xE9 counts as 233 and gives \xE9; a negative char would be
    // widened to more hex digits than the buffer holds.
    const auto c = static_cast<unsigned char>(bytes[i]);
    switch (c) {
      case '\\': text += "\\\\"; break;
      case '\r': text += "\\r"; break;
      case '\n': text += "\\n\n"; break;
      case '\f': text += "\\f"; break;
      case '\a': text += "\\a"; break;
      default:
        // The blank in "a \n" is written as \x20, while one before a carriage return stays, since
        // the visible \r then follows it.
        if (c < 32 || c > 126 || (c == ' ' && escapeLastBlank && (i + 1 == bytes.size() || bytes[i + 1] == '\n'))) {
          char hex[8];
          std::snprintf(hex, sizeof hex, "\\x%02X", c);
          text += hex;
        } else {
          text += static_cast<char>(c);
        }
    }
  }
  // This last line end belongs to the file only: parsing joins lines without it, so a line feed in
  // the data comes solely from a written \n.
  if (!text.empty() && text.back() != '\n') text += '\n';
  return text;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  throw std::runtime_error("golden session: a bad \\x escape");
}

std::string unescape(const std::string& line) {
  std::string bytes;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '\\') {
      bytes += line[i];
      continue;
    }
    if (++i == line.size()) throw std::runtime_error("golden session: a line ends in a lone backslash");
    switch (line[i]) {
      case '\\': bytes += '\\'; break;
      case 'r': bytes += '\r'; break;
      case 'n': bytes += '\n'; break;
      case 'f': bytes += '\f'; break;
      case 'a': bytes += '\a'; break;
      case 'x':
        // Here i stands on the 'x', and both digits must lie within the line. For \x20 they give 2
        // * 16 + 0 = 32, a blank.
        if (i + 2 >= line.size()) throw std::runtime_error("golden session: a short \\x escape");
        bytes += static_cast<char>(hexDigit(line[i + 1]) * 16 + hexDigit(line[i + 2]));
        i += 2;
        break;
      default: throw std::runtime_error("golden session: an unknown escape");
    }
  }
  return bytes;
}

// The keys up to the closing question's answer: the chart is on the screen.
std::string keysBeforeLast(const std::string& keys) { return keys.substr(0, keys.size() - 1); }

}  // namespace

const std::string& dallasEntryKeys() {
  static const std::string keys = "Dallas\r9\rd32\r97\r";
  return keys;
}

// With "p" and " " this gives "y\rDallas\r9\rd32\r97\rp "; the last two answers get no carriage
// return.
std::string dallasKeys(std::string_view outputChoice, std::string_view closingAnswer) {
  return "y\r" + dallasEntryKeys() + std::string(outputChoice) + std::string(closingAnswer);
}

std::string goldenSessionPath() { return std::string(TAVIR_SOURCE_DIR) + "/tests/golden/dallas_session.txt"; }

std::string formatGoldenSession(const GoldenSession& session) {
  std::string text = header;
  text += std::string(keysSection) + "\n" + escape(session.keys);
  text += std::string(screenSection) + "\n";
  for (const std::string& row : session.screen) {
    std::string cells = escape(row, false);
    // Drops the line feed that escape adds, so that the closing bar stands on the row's own line.
    cells.pop_back();
    text += "|" + cells + "|\n";
  }
  text += std::string(outputSection) + "\n" + escape(session.standardOutput);
  text += std::string(printerSection) + "\n" + escape(session.printer);
  return text;
}

// Sections may come in any order, and a repeated one adds to what is already there. Malformed text
// throws rather than giving a partial session.
GoldenSession parseGoldenSession(const std::string& text) {
  GoldenSession session;
  std::string* into = nullptr;
  bool inScreen = false;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    // Skipping empty lines loses nothing, since escape writes an empty line of data as a visible
    // \n.
    if (line.empty() || line[0] == '#') continue;
    if (line.rfind("== ", 0) == 0) {
      inScreen = line == screenSection;
      into = line == keysSection      ? &session.keys
             : line == outputSection  ? &session.standardOutput
             : line == printerSection ? &session.printer
                                      : nullptr;
      if (!inScreen && into == nullptr) throw std::runtime_error("golden session: unknown section " + line);
      continue;
    }
    if (inScreen) {
      // The length check rejects a lone bar, which would otherwise pass as both the opening and
      // the closing one.
      if (line.size() < 2 || line.front() != '|' || line.back() != '|') {
        throw std::runtime_error("golden session: a screen row not between bars");
      }
      session.screen.push_back(unescape(line.substr(1, line.size() - 2)));
    } else if (into != nullptr) {
      *into += unescape(line);
    } else {
      throw std::runtime_error("golden session: text before the first section");
    }
  }
  if (session.keys.empty() || session.screen.empty() || session.standardOutput.empty() || session.printer.empty()) {
    throw std::runtime_error("golden session: a section is missing or empty");
  }
  return session;
}

// The file is read at the first call, which also makes this usable from other static initialisers.
// If reading throws, the next call tries again.
const GoldenSession& dallasSession() {
  static const GoldenSession session = [] {
    std::ifstream file(goldenSessionPath(), std::ios::binary);
    if (!file) throw std::runtime_error("golden session: cannot read " + goldenSessionPath());
    std::ostringstream text;
    text << file.rdbuf();
    return parseGoldenSession(text.str());
  }();
  return session;
}

// Takes three runs, as no single one yields everything: the screen is read while the chart still
// stands, the printer bytes come from a complete typed run, and the standard output from a
// redirected one.
GoldenSession recordDallasSession() {
  GoldenSession session;
  session.keys = dallasKeys("p", " ");

  // Without its last key the run stops by KeyScriptExhausted, which is the expected way out here;
  // a normal return is the error.
  RunHarness waiting;
  waiting.keys().type(keysBeforeLast(session.keys));
  try {
    waiting.run();
    throw std::runtime_error("golden session: the run ended before the closing question");
  } catch (const platform::KeyScriptExhausted&) {
    // The closing question is waiting for its key: the chart is drawn.
  }
  // Screen rows count from 1, so the height itself is included.
  for (int row = 1; row <= waiting.displayConst().height(); ++row) {
    session.screen.push_back(waiting.displayConst().rowText(row));
  }

  RunHarness typed;
  typed.keys().type(session.keys);
  if (typed.run() != 0) throw std::runtime_error("golden session: the typed run failed");
  session.printer = typed.printer().bytes();

  RunHarness redirected({.inputIsConsole = false, .outputIsConsole = false});
  redirected.streams().feedInput(session.keys);
  if (redirected.run() != 0) throw std::runtime_error("golden session: the redirected run failed");
  session.standardOutput = redirected.standardOutput();
  // The file has one printer section for both ways of running, so their bytes must agree.
  if (redirected.printer().bytes() != session.printer) {
    throw std::runtime_error("golden session: the redirected run printed other bytes than the typed one");
  }
  return session;
}

}  // namespace tavir::testing
