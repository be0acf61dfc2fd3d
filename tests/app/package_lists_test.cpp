// CONTRIBUTING.md's table of packages against the lists the Makefile checks
// and installs (packages.mk, a cross target's toolchain file): every list
// is in the table, as it is, so that the table cannot fall behind a list.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/program_runner.h"

namespace tavir::app {
namespace {

using Lists = std::map<std::string, std::set<std::string>>;

std::vector<std::string> split(const std::string& text, const std::string& separator) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (std::size_t at; (at = text.find(separator, from)) != std::string::npos; from = at + separator.size())
    parts.push_back(text.substr(from, at - from));
  parts.push_back(text.substr(from));
  return parts;
}

std::string trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The words in backticks: `make run`, `TARGET=aarch64`.
std::vector<std::string> quoted(const std::string& text) {
  std::vector<std::string> names;
  for (std::size_t at = text.find('`'); at != std::string::npos; at = text.find('`', at + 1)) {
    const std::size_t end = text.find('`', at + 1);
    if (end == std::string::npos) break;
    names.push_back(text.substr(at + 1, end - at - 1));
    at = end;
  }
  return names;
}

// `make -s packages`: "make NAME: PACKAGE..." and "TARGET=NAME: PACKAGE...".
Lists makefileLists() {
  int status = -1;
  const std::string output =
      testing::runShell("make -s --no-print-directory -C " TAVIR_SOURCE_DIR " packages", &status);
  EXPECT_EQ(status, 0);
  Lists lists;
  for (const std::string& line : testing::linesWithoutTrailingBlanks(output)) {
    const std::size_t colon = line.find(": ");
    if (colon == std::string::npos) continue;
    std::istringstream words(line.substr(colon + 2));
    for (std::string word; words >> word;) lists[line.substr(0, colon)].insert(word);
  }
  return lists;
}

// The table's rows: each target in the first column gets the packages of
// the second, where "those of `make X`" (and "`make Y`") stands for the
// rows of those targets.
Lists contributingLists() {
  const std::string text = testing::readFile(TAVIR_SOURCE_DIR "/CONTRIBUTING.md");
  const std::size_t start = text.find("\n| target | packages |\n|---|---|\n");
  EXPECT_NE(start, std::string::npos) << "no table of packages in CONTRIBUTING.md";
  Lists lists;
  if (start == std::string::npos) return lists;
  std::istringstream rows(text.substr(text.find("|---|---|\n", start) + 10));
  for (std::string row; std::getline(rows, row) && row.rfind("| ", 0) == 0;) {
    const std::vector<std::string> cells = split(row, " | ");
    if (cells.size() != 2) {
      ADD_FAILURE() << "a row of the table is not two cells: " << row;
      continue;
    }
    std::set<std::string> packages;
    for (const std::string& item : split(trimmed(cells[1].substr(0, cells[1].rfind(" |"))), ", ")) {
      if (item.rfind("those of ", 0) == 0) {
        for (const std::string& other : quoted(item)) {
          const auto found = lists.find(other);
          if (found == lists.end()) ADD_FAILURE() << row << ": " << other << " has no row above it";
          else packages.insert(found->second.begin(), found->second.end());
        }
      } else {
        packages.insert(item);
      }
    }
    for (const std::string& target : quoted(cells[0])) lists[target] = packages;
  }
  return lists;
}

TEST(PackageLists, TheContributorsTableHasEveryListAsTheMakefileChecksIt) {
  const Lists makefile = makefileLists();
  const Lists table = contributingLists();
  ASSERT_TRUE(makefile.count("make test")) << "make packages gave no list of make test's";
  for (const auto& [target, packages] : makefile) {
    const auto row = table.find(target);
    if (row == table.end()) {
      ADD_FAILURE() << target << " is not in CONTRIBUTING.md's table of packages";
      continue;
    }
    for (const std::string& package : packages)
      EXPECT_TRUE(row->second.count(package)) << target << ": the table lacks " << package;
    for (const std::string& package : row->second)
      EXPECT_TRUE(packages.count(package)) << target << ": the table names " << package << ", the Makefile does not";
  }
  for (const auto& [target, packages] : table)
    EXPECT_TRUE(makefile.count(target)) << "the table names " << target << ", which has no list";
}

}  // namespace
}  // namespace tavir::app
