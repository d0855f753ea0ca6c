// --help, -h and --version answer without starting; every other command
// tail starts the program as before.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/usage.h"

namespace travlex {
namespace {

TEST(Usage, OnlyTheThreeInformationSwitchesAloneAnswer) {
  struct Case {
    std::vector<std::string_view> args;
    std::optional<std::string> answer;
  };
  const std::string usage(UsageText());
  // An answer comes only when the whole tail is exactly one of the three switches; a second
  // argument, other case, a trailing blank or a near spelling all give nullopt, meaning start as
  // usual. The version text is built from the passed "9.87".
  const Case cases[] = {
      {{"--help"}, usage},
      {{"-h"}, usage},
      {{"--version"}, "TRAVLEX 9.87\n"},
      // Command tails that have always started the program still do.
      {{}, std::nullopt},
      {{"/R"}, std::nullopt},
      {{"\\SETCOMPANY"}, std::nullopt},
      {{"--help", "/R"}, std::nullopt},
      {{"/R", "--help"}, std::nullopt},
      {{"--HELP"}, std::nullopt},
      {{"--help "}, std::nullopt},
      {{"-help"}, std::nullopt},
      {{"--versions"}, std::nullopt},
      {{""}, std::nullopt},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (std::string_view a : c.args) shown += "[" + std::string(a) + "]";
    EXPECT_EQ(InformationAsked(c.args, "9.87"), c.answer) << shown;
  }
}

TEST(Usage, NamesEveryRunModeVariableAndPlaceOnAnEightyColumnScreen) {
  const std::string_view usage = UsageText();
  for (std::string_view named : {"/R", "\\SETCOMPANY", "\\SETCOLOR", "\\SETDEVELOPER", "\\SETHOTKEY", "Ctrl+]",
                                 "TRAVLEX_FALLBACK_HOTKEY", "TRAVLEX_DRIVE_<LETTER>", "C:\\ZEPT", "ZEPT.RPT",
                                 "TRAVLEX.HLP", "--version"}) {
    EXPECT_NE(usage.find(named), std::string_view::npos) << named;
  }
  std::istringstream lines{std::string(usage)};
  int count = 0;
  // getline does not yield an empty last line after the final newline, so count is the number of
  // printed lines.
  for (std::string line; std::getline(lines, line); ++count) {
    EXPECT_LE(line.size(), 80u) << line;
    EXPECT_EQ(line.find('\t'), std::string::npos) << line;
  }
  EXPECT_LE(count, 50) << "a short usage";
  // The last line must be ended too.
  EXPECT_TRUE(usage.ends_with("\n"));
}

}  // namespace
}  // namespace travlex
