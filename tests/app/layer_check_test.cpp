// scripts/check-layers, which CI and the tests run over the sources: every
// include runs downwards, and each wrong one is named.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/program_runner.h"

namespace tavir::app {
namespace {

using testing::runShell;

// Runs the script on the real source tree rather than a built one. Standard error is merged into
// the output, so a failure prints what the script reported.
TEST(LayerCheck, TheProgramsIncludesRunDownwards) {
  int status = -1;
  const std::string output = runShell(TAVIR_SOURCE_DIR "/scripts/check-layers " TAVIR_SOURCE_DIR " 2>&1", &status);
  EXPECT_EQ(status, 0) << output;
}

// A tree with one allowed include in every room; each case adds one more
// file and expects the check to fail on it.
class LayerCheckTree : public ::testing::Test {
 protected:
  // Starts by deleting the tree, so a test may call it again to get back to the allowed state
  // between cases. The folders have to be made before the writes, because an ofstream does not
  // create a missing folder and would fail without a word.
  void SetUp() override {
    runShell("rm -rf " + root_ + " && mkdir -p " + root_ + "/src/app " + root_ + "/src/chart " + root_ +
             "/src/console " + root_ + "/src/platform/linux " + root_ + "/src/platform/memory");
    write("src/app/main.cpp", "#include \"platform/linux/linux_platform.h\"\n");
    write("src/app/program.cpp", "#include \"chart/chart.h\"\n#include \"platform/platform.h\"\n");
    write("src/chart/chart.cpp", "#include \"console/console.h\"\n");
    write("src/console/console.cpp", "#include \"platform/display.h\"\n");
    write("src/platform/display.cpp", "#include \"platform/display.h\"\n#include <vector>\n");
    // The same `<unistd.h>` is refused in src/platform/renderer.cpp below: the system header is
    // allowed by folder.
    write("src/platform/linux/linux_platform.cpp", "#include \"platform/display.h\"\n#include <unistd.h>\n");
    write("src/platform/memory/memory_keyboard.cpp", "#include \"platform/keyboard.h\"\n");
  }
  void TearDown() override { runShell("rm -rf " + root_); }

  // Replaces a file that is already there. The temporary stream closes at the end of the
  // statement, so the text is on disk before the script is run.
  void write(const std::string& path, const std::string& text) { std::ofstream(root_ + "/" + path) << text; }
  // Returns the script's status and overwrites `*output` with both of its streams, so one string
  // can serve several calls.
  int check(std::string* output) {
    int status = -1;
    *output = runShell(TAVIR_SOURCE_DIR "/scripts/check-layers " + root_ + " 2>&1", &status);
    return status;
  }

  const std::string root_ = testing::testFile(".layers");
};

TEST_F(LayerCheckTree, AcceptsIncludesThatRunDownwards) {
  std::string output;
  EXPECT_EQ(check(&output), 0) << output;
}

TEST_F(LayerCheckTree, NamesEachIncludeThatRunsTheWrongWay) {
  struct Case {
    const char* path;
    // Held without a line end, since the same text is written to the file and then looked for in
    // the report.
    const char* include;
  };
  const Case cases[] = {
      {"src/platform/renderer.cpp", "#include \"platform/linux/fd_io.h\""},
      {"src/platform/renderer.cpp", "#include \"platform/memory/memory_keyboard.h\""},
      {"src/platform/renderer.cpp", "#include <unistd.h>"},
      {"src/platform/renderer.h", "#include \"console/console.h\""},
      {"src/platform/linux/session.cpp", "#include \"platform/memory/memory_streams.h\""},
      {"src/platform/linux/session.cpp", "#include \"app/program.h\""},
      {"src/platform/memory/streams.cpp", "#include \"platform/linux/fd_io.h\""},
      {"src/platform/memory/streams.cpp", "#include <poll.h>"},
      {"src/console/editor.cpp", "#include \"chart/chart.h\""},
      {"src/console/editor.cpp", "#include \"platform/linux/linux_keyboard.h\""},
      {"src/chart/chart_run.cpp", "#include \"app/program.h\""},
      {"src/chart/chart_run.cpp", "#include \"platform/memory/memory_printer.h\""},
      {"src/app/program.cpp", "#include \"platform/linux/linux_platform.h\""},
      {"src/app/main.cpp", "#include \"platform/memory/memory_streams.h\""},
  };
  for (const Case& c : cases) {
    // The fixture has run this once already; running it again removes the previous case's file.
    // Otherwise the bad renderer.cpp would still be there when renderer.h is tried, and the check
    // could fail for the wrong file.
    SetUp();
    write(c.path, std::string(c.include) + "\n");
    std::string output;
    EXPECT_EQ(check(&output), 1) << c.path << ": " << c.include;
    EXPECT_NE(output.find(std::string(c.path) + ":1:" + c.include), std::string::npos) << output;
  }
}

// console.h gathers the console's parts; a part that reaches back to it,
// or includes a service above the parts, fails.
TEST_F(LayerCheckTree, TheConsolesPartsNeverReachBack) {
  // This arrangement has to pass first, so that a failure in the loop comes from the one file a
  // case changes.
  write("src/console/console.h", "#include \"console/screen.h\"\n");
  write("src/console/screen.h", "#include \"console/glyphs.h\"\nstruct Screen {};\n");
  write("src/console/glyphs.h", "struct Glyphs {};\n");
  // A forward declaration of Console is accepted here, but the last case below is refused for one
  // in screen.h.
  write("src/console/statement.h", "class Console;\nvoid print(Console& console);\n");
  std::string output;
  EXPECT_EQ(check(&output), 0) << output;
  const struct {
    const char* file;
    const char* text;
  } cases[] = {
      {"src/console/screen.cpp", "#include \"console/console.h\"\n"},
      {"src/console/glyphs.cpp", "#include \"console/statement.h\"\n"},
      {"src/console/screen.h", "class Console;\nstruct Screen { Console& console; };\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    SetUp();
    write("src/console/console.h", "#include \"console/screen.h\"\n");
    write("src/console/screen.h", "#include \"console/glyphs.h\"\nstruct Screen {};\n");
    write("src/console/glyphs.h", "struct Glyphs {};\n");
    write("src/console/statement.h", "class Console;\nvoid print(Console& console);\n");
    // Comes after the four writes because the last case replaces screen.h; written earlier, it
    // would be overwritten by the accepted version.
    write(c.file, c.text);
    EXPECT_NE(check(&output), 0) << output;
    EXPECT_NE(output.find(c.file), std::string::npos) << output;
  }
}

TEST_F(LayerCheckTree, AFolderWithoutRulesFails) {
  // The folder stays empty: its presence alone must fail the check, with no include to object to.
  runShell("mkdir -p " + root_ + "/src/link");
  std::string output;
  EXPECT_EQ(check(&output), 1);
  EXPECT_NE(output.find("src/link/"), std::string::npos) << output;
}

}  // namespace
}  // namespace tavir::app
