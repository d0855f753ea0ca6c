// The installed travlex launcher: `cmake --install` into a fresh prefix, then
// started from another directory, as a user on a fresh account would.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "e2e/tmux_session.h"

namespace travlex::e2e {
namespace {
namespace fs = std::filesystem;

// True when any of the owner, group or others write bits is set.
bool writable(const fs::path& file) {
  return (fs::status(file).permissions() & (fs::perms::owner_write | fs::perms::group_write |
                                            fs::perms::others_write)) != fs::perms::none;
}

// Each test gets a fresh temporary base with an empty home and a working directory, and installs
// the build into base/prefix. TearDown removes the whole base.
class InstallE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the XXXXXX in place, so it needs the string's writable buffer.
    std::string pattern = (fs::temp_directory_path() / "travlex-install-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    base = pattern;
    home = base / "home";
    elsewhere = base / "elsewhere";
    fs::create_directories(home);
    fs::create_directories(elsewhere);
    const RunResult r = RunWithoutTerminal(
        base, std::string(TRAVLEX_CMAKE) + " --install " + TRAVLEX_BUILD_DIR + " --prefix " + prefix().string(), base);
    ASSERT_EQ(r.code, 0) << r.out << r.err;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(base, ec);
  }
  fs::path prefix() const { return base / "prefix"; }
  fs::path template_() const { return prefix() / "share" / "travlex"; }
  // The launcher with a fresh account's environment and `env` added.
  std::string travlex(const std::string& env, const std::string& args) const {
    // XDG_DATA_HOME and TRAVLEX_HOME are unset, so the launcher places the copy under HOME, at
    // .local/share/travlex/C/ZEPT.
    return "env -u XDG_DATA_HOME -u TRAVLEX_HOME HOME=" + home.string() + " " + env + " " +
           (prefix() / "bin" / "travlex").string() + " " + args;
  }

  fs::path base;
  fs::path home;       // a fresh account's
  fs::path elsewhere;  // where the user happens to be
};

TEST_F(InstallE2E, FirstUseMakesTheUsersCopyAndALaterUseRunsItWithItsArguments) {
  ASSERT_TRUE(fs::exists(prefix() / "share" / "man" / "man1" / "travlex.1"));
  // The template files are installed read-only. Only the user's copy may be rewritten.
  EXPECT_FALSE(writable(template_() / "TRAVLEX.EXE"));
  EXPECT_FALSE(writable(template_() / "TRAVLEX.HLP"));
  const std::string shipped = readFile(template_() / "TRAVLEX.EXE");
  ASSERT_EQ(shipped, readFile(TRAVLEX_EXE_PATH));
  const fs::path copy = home / ".local" / "share" / "travlex" / "C" / "ZEPT";
  {
    TmuxSession t(elsewhere, travlex("", ""));
    // A fresh copy has no data files: the tester form comes first.
    ASSERT_TRUE(t.waitFor("Tester Information Report")) << t.screen();
    t.send("Escape");
    ASSERT_TRUE(t.waitFor("Program Information Report")) << t.screen();
    t.send("Escape");
    ASSERT_TRUE(t.waitFor("[ Zept Report Main Menu ]")) << t.screen();
    t.send("F9");
    ASSERT_TRUE(t.waitFor("[exit 0]")) << t.screen();
    // The launcher's own message appears after the program exits, in the same terminal.
    EXPECT_NE(t.screen().find("travlex: made your copy of TRAVLEX in"), std::string::npos) << t.screen();
  }
  EXPECT_EQ(readFile(copy / "TRAVLEX.EXE"), shipped);
  EXPECT_TRUE(writable(copy / "TRAVLEX.EXE")) << "its setup switches rewrite it";
  EXPECT_TRUE(fs::exists(copy / "TESTER.DAT"));
  EXPECT_TRUE(fs::exists(copy / "PROGRAM.DAT"));
  EXPECT_TRUE(fs::is_empty(elsewhere)) << "nothing written where it was started";
  const std::string tester = readFile(copy / "TESTER.DAT");

  {
    // The copy exists now, so this start has nothing to announce.
    TmuxSession t(elsewhere, travlex("", "'\\SETCOMPANY'"));
    ASSERT_TRUE(t.waitFor(" Enter new software company name.")) << t.screen();
    EXPECT_EQ(t.screen().find("travlex:"), std::string::npos) << "nothing to say: " << t.screen();
    ASSERT_EQ(EnterAndSaveCompany(t, {"Acme Test Labs", "12 Main Street", "Springfield", "555-0100"}), "");
  }
  const std::string changed = readFile(copy / "TRAVLEX.EXE");
  EXPECT_NE(changed.find("Acme Test Labs"), std::string::npos) << "the setting went into the copy";
  // The setting changes only the copy's program file, leaving the installed template and the
  // copy's data files as they were.
  EXPECT_EQ(readFile(template_() / "TRAVLEX.EXE"), shipped) << "the template stays as installed";
  EXPECT_EQ(readFile(copy / "TESTER.DAT"), tester);
  EXPECT_TRUE(fs::is_empty(elsewhere));
}

TEST_F(InstallE2E, ANewerTemplateIsOfferedAndTakenOnlyByUpdate) {
  const fs::path copy = base / "mine" / "C" / "ZEPT";
  // Setting TRAVLEX_HOME moves the copy to base/mine/C/ZEPT.
  const std::string mine = "TRAVLEX_HOME=" + (base / "mine").string();
  {
    const RunResult help = RunWithoutTerminal(elsewhere, travlex(mine, "--help"), base);
    EXPECT_EQ(help.code, 0);
    EXPECT_EQ(help.out.rfind("Usage: TRAVLEX.EXE", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("travlex --update"), std::string::npos) << help.out;
    EXPECT_FALSE(fs::exists(copy)) << "asking for help makes no copy";
  }
  // Without a terminal TRAVLEX itself refuses, but the copy is made first.
  const RunResult first = RunWithoutTerminal(elsewhere, travlex(mine, "/R"), base);
  EXPECT_EQ(first.code, 1);
  EXPECT_NE(first.err.find("made your copy of TRAVLEX in " + copy.string()), std::string::npos) << first.err;
  EXPECT_NE(first.err.find("TRAVLEX needs a terminal"), std::string::npos) << first.err;
  // A data file written here lets the update show that it keeps the user's data.
  writeFile(copy / "TESTER.DAT", "Pat Tester\r\n");

  // A newer program installed over the template.
  fs::permissions(template_() / "TRAVLEX.EXE", fs::perms::owner_write, fs::perm_options::add);
  const std::string newer = readFile(template_() / "TRAVLEX.EXE") + "newer";
  writeFile(template_() / "TRAVLEX.EXE", newer);
  const std::string before = readFile(copy / "TRAVLEX.EXE");
  const RunResult offered = RunWithoutTerminal(elsewhere, travlex(mine, ""), base);
  EXPECT_NE(offered.err.find("another TRAVLEX has been installed"), std::string::npos) << offered.err;
  EXPECT_NE(offered.err.find("'travlex --update'"), std::string::npos) << offered.err;
  EXPECT_EQ(readFile(copy / "TRAVLEX.EXE"), before) << "offered, not forced";

  // The copy still equals the template it came from, so the update replaces it without warning
  // that settings must be made again.
  const RunResult updated = RunWithoutTerminal(elsewhere, travlex(mine, "--update"), base);
  EXPECT_EQ(updated.code, 0) << updated.err;
  EXPECT_EQ(readFile(copy / "TRAVLEX.EXE"), newer);
  EXPECT_EQ(readFile(copy / "TESTER.DAT"), "Pat Tester\r\n");
  EXPECT_EQ(updated.err.find("make them again"), std::string::npos) << "no settings were made: " << updated.err;
  const RunResult later = RunWithoutTerminal(elsewhere, travlex(mine, ""), base);
  EXPECT_EQ(later.err.find("another TRAVLEX"), std::string::npos) << later.err;

  // Settings made in the copy, then another program installed: the old one is kept.
  writeFile(copy / "TRAVLEX.EXE", newer + " with settings");
  writeFile(template_() / "TRAVLEX.EXE", newer + " again");
  const RunResult again = RunWithoutTerminal(elsewhere, travlex(mine, "--update"), base);
  EXPECT_EQ(again.code, 0);
  EXPECT_NE(again.err.find("make them again"), std::string::npos) << again.err;
  EXPECT_EQ(readFile(base / "mine" / "TRAVLEX.EXE.old"), newer + " with settings");
  EXPECT_EQ(readFile(copy / "TRAVLEX.EXE"), newer + " again");
}

}  // namespace
}  // namespace travlex::e2e
