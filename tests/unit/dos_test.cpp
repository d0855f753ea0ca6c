/*
 * Tests how Dos builds its drive table from the program's folder, the TRAVLEX_DRIVE_ letter
 * variables and the process working directory. It also tests how the current drive and directories
 * move, optionally carrying the host working directory along, and how DOS names resolve to host
 * paths. The working directory and the environment are shared by the whole process, so tests that
 * change them create a HostState first, whose destructor restores both.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "machine/dos.h"
#include "support/test_pc.h"

namespace travlex {
namespace {
namespace fs = std::filesystem;

// Puts the process working directory and the drive variables back after a test.
class HostState {
 public:
  // Records the working directory and every TRAVLEX_DRIVE_A to _Z value that is set, then clears
  // them all so each test starts with no mapped drives.
  HostState() : cwd_(fs::current_path()) {
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
      const std::string var = name(letter);
      if (const char* v = std::getenv(var.c_str())) saved_[var] = v;
      unsetenv(var.c_str());
    }
  }
  ~HostState() {
    // Every letter is cleared before the saved values are put back, so variables the test set do
    // not outlive it.
    fs::current_path(cwd_);
    for (char letter = 'A'; letter <= 'Z'; ++letter) unsetenv(name(letter).c_str());
    for (const auto& [var, value] : saved_) setenv(var.c_str(), value.c_str(), 1);
  }
  HostState(const HostState&) = delete;
  HostState& operator=(const HostState&) = delete;
  static std::string name(char letter) { return std::string("TRAVLEX_DRIVE_") + letter; }
  static void map(char letter, const fs::path& dir) { setenv(name(letter).c_str(), dir.c_str(), 1); }

 private:
  fs::path cwd_;
  std::map<std::string, std::string> saved_;
};

// A temporary tree: <root>/C/ZEPT holds the program.
struct Tree {
  test::TempDir tmp;
  fs::path root = fs::canonical(tmp.path());
  fs::path c = root / "C";
  fs::path zept = c / "ZEPT";
  Tree() { fs::create_directories(zept); }
};

std::string dirOf(const Dos& dos, char letter) { return dos.currentDir(letter).value_or("<none>"); }

TEST(DriveTable, DefaultsAreTheParentOfTheProgramAndTheHostRoot) {
  HostState keep;
  Tree t;
  fs::current_path(t.zept);
  // The absolute, trailing-slash, "." and "../ZEPT/" spellings must all give C at the program
  // folder's parent; the last two are relative to the working directory zept.
  for (const fs::path& exeDir : {t.zept, fs::path(t.zept.string() + "/"), fs::path("."), fs::path("../ZEPT/")}) {
    const Dos dos = Dos::fromEnvironment(exeDir);
    EXPECT_EQ(dos.driveRoot('C'), t.c) << exeDir;
    EXPECT_EQ(dos.driveRoot('Z'), fs::path("/"));
    EXPECT_EQ(dos.driveRoot('D'), std::nullopt);
    EXPECT_EQ(dos.currentDrive(), 'C');
    EXPECT_EQ(dirOf(dos, 'C'), "ZEPT");
  }
}

TEST(DriveTable, VariablesMapDrivesAndOverrideTheDefaults) {
  HostState keep;
  Tree t;
  fs::create_directories(t.root / "D" / "WORK");
  fs::create_directories(t.root / "other");
  // C is moved away from its default and D is added; the working directory inside D makes D the
  // start-up drive, with WORK as its directory.
  HostState::map('D', t.root / "D");
  HostState::map('C', t.root / "other");
  fs::current_path(t.root / "D" / "WORK");
  const Dos dos = Dos::fromEnvironment(t.zept);
  EXPECT_EQ(dos.driveRoot('C'), t.root / "other");
  EXPECT_EQ(dos.driveRoot('D'), t.root / "D");
  EXPECT_EQ(dos.currentDrive(), 'D');
  EXPECT_EQ(dirOf(dos, 'D'), "WORK");
}

TEST(DriveTable, StartUpDriveIsTheDeepestRootHoldingTheWorkingDirectory) {
  HostState keep;
  Tree t;
  fs::create_directories(t.zept / "SUB");
  // E's root lies inside C's, so zept/SUB is held by both drives and the deeper E must win.
  HostState::map('E', t.zept);
  struct Case {
    fs::path cwd;
    char drive;
    std::string dir;
  };
  const Case cases[] = {
      {t.zept / "SUB", 'E', "SUB"},
      {t.zept, 'E', ""},
      {t.c, 'C', ""},
  };
  for (const Case& c : cases) {
    fs::current_path(c.cwd);
    const Dos dos = Dos::fromEnvironment(t.zept);
    EXPECT_EQ(dos.currentDrive(), c.drive) << c.cwd;
    EXPECT_EQ(dirOf(dos, c.drive), c.dir) << c.cwd;
  }
  // Outside every mapped directory only the host root holds it.
  fs::current_path(t.root);
  const Dos dos = Dos::fromEnvironment(t.zept);
  EXPECT_EQ(dos.currentDrive(), 'Z');
  std::string expected = t.root.relative_path().string();
  // From outside every mapped folder only Z, the host root, holds the working directory. Its
  // directory is the root path without the leading slash, upper-cased and with backslashes, so
  // /tmp/ab would read TMP\AB.
  for (char& ch : expected) ch = ch == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  EXPECT_EQ(dirOf(dos, 'Z'), expected);
}

TEST(DriveTable, EnterHostDirectoryRefusesADirectoryOutsideEveryDrive) {
  Tree t;
  Dos dos;
  dos.mapDrive('C', t.c);
  EXPECT_TRUE(dos.enterHostDirectory(t.zept));
  EXPECT_FALSE(dos.enterHostDirectory(t.root));
  // Cx begins with the same letter as C, so drive roots must be matched by path component, not by
  // string prefix; refused calls leave the drive and directory as they were.
  EXPECT_FALSE(dos.enterHostDirectory(t.root / "Cx"));  // a sibling sharing the prefix
  EXPECT_EQ(dos.currentDrive(), 'C');
  EXPECT_EQ(dirOf(dos, 'C'), "ZEPT");
}

TEST(DriveTable, HostCwdFollowsTheCurrentDriveAndDirectory) {
  HostState keep;
  Tree t;
  fs::create_directories(t.zept / "SUB");
  fs::create_directories(t.root / "D" / "IN");
  Dos dos;
  dos.mapDrive('C', t.c);
  dos.mapDrive('D', t.root / "D");
  dos.enterHostDirectory(t.zept);
  ASSERT_EQ(dos.changeDir("D:\\IN"), 0);
  fs::current_path(t.root);

  // With followHostCwd set, each change to the current drive or its directory moves the process
  // working directory there; moving it to root first makes that move visible.
  dos.followHostCwd = true;
  ASSERT_EQ(dos.changeDir("SUB"), 0);
  EXPECT_EQ(fs::current_path(), t.zept / "SUB");
  dos.setCurrentDrive('d');
  EXPECT_EQ(fs::current_path(), t.root / "D" / "IN");
  ASSERT_EQ(dos.changeDir("C:\\"), 0);  // another drive's directory leaves the cwd
  EXPECT_EQ(fs::current_path(), t.root / "D" / "IN");
  ASSERT_EQ(dos.changeDir(".."), 0);
  EXPECT_EQ(fs::current_path(), t.root / "D");
  dos.setCurrentDrive('C');
  EXPECT_EQ(fs::current_path(), t.c);
  EXPECT_EQ(dos.currentHostDir(), t.c);

  dos.followHostCwd = false;
  ASSERT_EQ(dos.changeDir("ZEPT"), 0);
  // With following off, currentHostDir follows the change while the process working directory
  // stays where it was.
  EXPECT_EQ(fs::current_path(), t.c);
  EXPECT_EQ(dos.currentHostDir(), t.zept);
}

TEST(Resolve, RelativeNamesUseTheirDrivesOwnDirectory) {
  Tree t;
  fs::create_directories(t.root / "D" / "SUB");
  Dos dos;
  dos.mapDrive('C', t.c);
  dos.mapDrive('D', t.root / "D");
  dos.enterHostDirectory(t.zept);
  ASSERT_EQ(dos.changeDir("D:SUB"), 0);
  struct Case {
    const char* name;
    fs::path host;
  };
  // C's directory is ZEPT and D's is SUB. A name that matches no file is upper-cased, .. stops at
  // the drive root, forward slashes and . are accepted, and a bare C: means C's current directory.
  const Case cases[] = {
      {"x.dat", t.zept / "X.DAT"},
      {"C:x.dat", t.zept / "X.DAT"},
      {"D:x.dat", t.root / "D" / "SUB" / "X.DAT"},
      {"D:\\x.dat", t.root / "D" / "X.DAT"},
      {"\\x.dat", t.c / "X.DAT"},
      {"C:\\..\\..\\X", t.c / "X"},
      {"..\\..\\..\\x", t.c / "X"},
      {"C:/ZEPT/./x", t.zept / "X"},
      {"C:", t.zept},
      {"C:\\", t.c},
  };
  for (const Case& c : cases) {
    const Dos::Resolved r = dos.resolve(c.name);
    EXPECT_EQ(r.error, 0) << c.name;
    EXPECT_EQ(r.host, c.host) << c.name;
  }
}

TEST(Resolve, ExactHostNameWinsOverOtherSpellings) {
  Tree t;
  test::WriteHostFile(t.zept / "Notes.txt", "a");
  test::WriteHostFile(t.zept / "NOTES.TXT", "b");
  Dos dos;
  dos.mapDrive('C', t.c);
  dos.enterHostDirectory(t.zept);
  // Both spellings exist, so each exact name resolves to itself, and a third spelling still finds
  // a file.
  EXPECT_EQ(dos.resolve("NOTES.TXT").host, t.zept / "NOTES.TXT");
  EXPECT_EQ(dos.resolve("Notes.txt").host, t.zept / "Notes.txt");
  EXPECT_TRUE(dos.resolve("notes.TXT").exists);
}

TEST(Resolve, SplitDriveTakesALetterAndColon) {
  struct Case {
    const char* path;
    char letter;
    const char* rest;
  };
  // The letter is upper-cased and taken only when a letter comes before the colon; otherwise
  // letter is 0 and the text comes back unchanged.
  const Case cases[] = {{"c:\\x", 'C', "\\x"}, {"Z:", 'Z', ""}, {"\\x", 0, "\\x"},
                        {"1:x", 0, "1:x"},     {"", 0, ""},     {"a", 0, "a"}};
  for (const Case& c : cases) {
    const auto [letter, rest] = SplitDrive(c.path);
    EXPECT_EQ(letter, c.letter) << c.path;
    EXPECT_EQ(rest, c.rest) << c.path;
  }
}

}  // namespace
}  // namespace travlex
