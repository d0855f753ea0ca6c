// The real TRAVLEX.EXE asked how to use it, with and without a terminal.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "e2e/tmux_session.h"

namespace travlex::e2e {
namespace {
namespace fs = std::filesystem;

// Maps each regular file path under dir to its contents. Comparing two maps catches any file that
// was written, changed, added or removed.
std::map<std::string, std::string> filesIn(const fs::path& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (e.is_regular_file()) out[e.path().string()] = readFile(e.path());
  }
  return out;
}

TEST(CommandLineE2E, HelpAndVersionAnswerWithoutATerminalFromAnyDirectory) {
  Installation inst;
  const fs::path scratch = inst.root().parent_path();
  const auto before = filesIn(inst.root());
  struct Case {
    fs::path dir;
    std::string command;
    std::string_view starts;
  };
  // The last case starts the program from outside its own directory, so only the start of the
  // usage line common to every case is checked.
  const Case cases[] = {
      {inst.zept(), "./TRAVLEX.EXE --help", "Usage: TRAVLEX.EXE [/R | \\SETCOMPANY"},
      {inst.zept(), "./TRAVLEX.EXE -h", "Usage: TRAVLEX.EXE [/R | \\SETCOMPANY"},
      {inst.zept(), "./TRAVLEX.EXE --version", "TRAVLEX "},
      {inst.root(), "ZEPT/TRAVLEX.EXE --help", "Usage: TRAVLEX.EXE"},  // not from its own directory
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const RunResult r = RunWithoutTerminal(c.dir, c.command, scratch);
    EXPECT_EQ(r.code, 0);
    // rfind at position 0 returns 0 only when the output begins with the expected text.
    EXPECT_EQ(r.out.rfind(c.starts, 0), 0u) << r.out;
    EXPECT_TRUE(r.out.ends_with("\n")) << r.out;
    EXPECT_EQ(r.err, "");
  }
  EXPECT_EQ(filesIn(inst.root()), before) << "nothing written";
}

TEST(CommandLineE2E, TheRefusalWithoutATerminalNamesHelp) {
  Installation inst;
  const fs::path scratch = inst.root().parent_path();
  // "--helpme" is not taken as help: like no argument or /R, it gets exit code 1 and the fixed
  // message on standard error, with nothing on standard output.
  for (const std::string command : {"./TRAVLEX.EXE", "./TRAVLEX.EXE /R", "./TRAVLEX.EXE --helpme"}) {
    SCOPED_TRACE(command);
    const RunResult r = RunWithoutTerminal(inst.zept(), command, scratch);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "TRAVLEX needs a terminal on its standard input; TRAVLEX.EXE --help says how to use it\n");
  }
}

// In a terminal, --help still prints its text and exits. The tmux alternate-screen flag stays 0,
// and no form text appears.
TEST(CommandLineE2E, HelpInATerminalIsPrintedNotAScreen) {
  Installation inst;
  TmuxSession t(inst.zept(), "./TRAVLEX.EXE --help");
  ASSERT_TRUE(t.waitFor("[exit 0]")) << t.screen();
  EXPECT_NE(t.screen().find("TRAVLEX_DRIVE_<LETTER>"), std::string::npos) << t.screen();
  EXPECT_EQ(t.screen().find("Received from:"), std::string::npos) << t.screen();
  EXPECT_EQ(t.query("#{alternate_on}"), "0");
}

}  // namespace
}  // namespace travlex::e2e
