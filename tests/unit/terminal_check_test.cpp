// Refusing to start without a screen, and the signals taken over.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/signals.h"
#include "host/terminal_check.h"
#include "support/test_pc.h"

namespace travlex {
namespace {
namespace fs = std::filesystem;

// Header magic numbers of the two compiled layouts; under kExtended, Entry writes each number in
// four bytes instead of two.
constexpr int kLegacy = 0432;
constexpr int kExtended = 01036;

// Writes the low 16 bits, low byte first, so kLegacy (0432 octal, 282) comes out as 0x1A 0x01,
// which is exactly the two-byte case below: a header's opening with nothing after it.
void putShort(std::string& out, int v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}

// A compiled terminfo entry with the given string capabilities (-1 absent),
// each offset pointing into a table of `table` bytes.
std::string Entry(int magic, std::string_view names, int bools, int numbers,
                  const std::vector<int>& stringOffsets, int table = 8) {
  // The header is six shorts: magic, names length counting its NUL, then the counts of booleans,
  // numbers and strings, then the table size. For "x" with no booleans or numbers and 20 strings,
  // the entry is 12 + 2 + 40 + 8 = 62 bytes, so the cut to 30 bytes ends inside the string
  // offsets.
  std::string e;
  putShort(e, magic);
  putShort(e, static_cast<int>(names.size()) + 1);
  putShort(e, bools);
  putShort(e, numbers);
  putShort(e, static_cast<int>(stringOffsets.size()));
  putShort(e, table);
  e += names;
  e += '\0';
  e.append(static_cast<std::size_t>(bools), '\1');
  // Numbers start on an even offset: names "ab" give 12 + 3 bytes, two booleans make 17, so one
  // pad byte is added.
  if (e.size() % 2) e += '\0';
  for (int i = 0; i < numbers; ++i) {
    putShort(e, 80);
    if (magic == kExtended) putShort(e, 0);
  }
  for (int off : stringOffsets) putShort(e, off);
  e.append(static_cast<std::size_t>(table), '\0');
  return e;
}

// Cup sits at string index 10, so a count of 10 or fewer leaves it out; -1 marks it absent and -2
// cancelled, and both read as no cursor addressing.
std::vector<int> Strings(int count, int cup) {
  std::vector<int> s(static_cast<std::size_t>(count), -1);
  if (count > 10) s[10] = cup;
  return s;
}

TEST(Terminfo, FindsCursorAddressingInEveryLayout) {
  struct Case {
    std::string_view name;
    std::string entry;
    std::optional<bool> has;
  };
  // nullopt means the entry could not be read at all, unlike false, which means it was read but
  // lacks cup; with a table of 8 bytes, offset 8 points one past its end.
  const Case cases[] = {
      {"legacy with cup", Entry(kLegacy, "vt|vt100", 3, 2, Strings(20, 0)), true},
      {"legacy, odd names and bools padded", Entry(kLegacy, "ab", 2, 1, Strings(12, 4)), true},
      {"32-bit numbers with cup", Entry(kExtended, "xterm", 4, 3, Strings(30, 2)), true},
      {"cup absent", Entry(kLegacy, "dumb|80-column dumb tty", 2, 1, Strings(20, -1)), false},
      {"cup cancelled", Entry(kLegacy, "x", 0, 0, Strings(20, -2)), false},
      {"fewer strings than cup", Entry(kLegacy, "x", 0, 0, Strings(5, 0)), false},
      {"cup beyond its table", Entry(kLegacy, "x", 0, 0, Strings(20, 8), 8), false},
      {"wrong magic", Entry(0x1234, "x", 0, 0, Strings(20, 0)), std::nullopt},
      {"cut short", Entry(kLegacy, "x", 0, 0, Strings(20, 0)).substr(0, 30), std::nullopt},
      {"too short for a header", "\x1a\x01", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TerminfoHasCursorAddressing(c.entry), c.has) << c.name;
  }
}

TEST(Terminfo, LooksUpTheNamedTerminalInItsDirectories) {
  test::TempDir dir;
  const fs::path first = dir.path() / "first";
  const fs::path second = dir.path() / "second";
  auto put = [](const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
  };
  // The first directory's nocup lacks cup while the second's has it, so a false result shows the
  // search stops at the first readable entry; the garbage entry in first is skipped for the one in
  // second.
  put(first / "n" / "nocup", Entry(kLegacy, "nocup", 0, 0, Strings(20, -1)));
  put(second / "n" / "nocup", Entry(kLegacy, "nocup", 0, 0, Strings(20, 0)));
  // Entries are found under a first-letter directory or under that letter's hex, 6b for k.
  put(second / "6b" / "kitty", Entry(kLegacy, "kitty", 0, 0, Strings(20, 0)));  // hex directory
  put(first / "g" / "garbage", "not an entry");
  put(second / "g" / "garbage", Entry(kLegacy, "garbage", 0, 0, Strings(20, 0)));
  const std::vector<std::string> dirs = {first.string(), second.string()};

  EXPECT_EQ(TerminalCanAddressCursor("nocup", dirs), false) << "the first directory wins";
  EXPECT_EQ(TerminalCanAddressCursor("kitty", dirs), true);
  EXPECT_EQ(TerminalCanAddressCursor("garbage", dirs), true) << "an unreadable entry is passed over";
  EXPECT_EQ(TerminalCanAddressCursor("unknown", dirs), std::nullopt);
  // The names dumb, empty and null are answered false even though no entry exists for them; an
  // unknown name gives nullopt.
  EXPECT_EQ(TerminalCanAddressCursor("dumb", dirs), false);
  EXPECT_EQ(TerminalCanAddressCursor("", dirs), false);
  EXPECT_EQ(TerminalCanAddressCursor(nullptr, dirs), false);
  EXPECT_EQ(TerminalCanAddressCursor("../second/n/nocup", dirs), std::nullopt) << "no paths as names";
}

TEST(Terminfo, DirectoriesInTheirOrder) {
  const std::vector<std::string> system = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo",
                                           "/usr/lib/terminfo"};
  auto with = [&](std::vector<std::string> front) {
    front.insert(front.end(), system.begin(), system.end());
    return front;
  };
  // The first argument is used as it stands, the second gets /.terminfo appended, empty strings
  // add nothing, and the four system directories always close the list.
  EXPECT_EQ(TerminfoDirectories(nullptr, nullptr, nullptr), system);
  EXPECT_EQ(TerminfoDirectories("/ti", "/home/u", nullptr), with({"/ti", "/home/u/.terminfo"}));
  std::vector<std::string> expected = {"/a"};
  expected.insert(expected.end(), system.begin(), system.end());
  expected.push_back("/b");
  expected.insert(expected.end(), system.begin(), system.end());
  // In the colon list an empty entry stands for the system directories, so "/a::/b" yields /a, the
  // system four, /b, then the closing system four again.
  EXPECT_EQ(TerminfoDirectories("", "", "/a::/b"), expected);
}

TEST(TerminalRefusal, OneLineForEachMissingPiece) {
  struct Case {
    TerminalFacts facts;
    std::string_view says;
  };
  // The facts are: standard input is a terminal, standard output is a terminal, and cursor
  // addressing; an unknown cursor answer does not refuse, and an empty string means start.
  const Case cases[] = {
      {{true, true, true}, ""},
      {{true, true, std::nullopt}, ""},
      {{false, true, true}, "TRAVLEX needs a terminal on its standard input"},
      {{true, false, true}, "TRAVLEX needs a terminal on its standard output"},
      {{true, true, false}, "TRAVLEX needs a terminal that can move its cursor (check TERM)"},
  };
  for (const Case& c : cases) EXPECT_EQ(TerminalRefusal(c.facts), c.says);
}

// Every signal whose default action ends the process is taken over, and
// only SIGPIPE and SIGXFSZ are ignored.
TEST(SignalRules, CoverEverySignalThatWouldEndTheProgram) {
  std::vector<int> ending = {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,    SIGTRAP, SIGABRT, SIGBUS,
                             SIGFPE,  SIGUSR1, SIGSEGV, SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM,
                             SIGSTKFLT, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSYS};
  // Real-time signals end the process by default, so their whole range is required.
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) ending.push_back(sig);
  std::set<int> handled, ignored;
  for (const SignalRule& r : SignalRules()) {
    handled.insert(r.sig);
    if (r.role == SignalRole::Ignore) ignored.insert(r.sig);
  }
  for (int sig : ending) EXPECT_TRUE(handled.count(sig)) << "signal " << sig;
  EXPECT_EQ(ignored, (std::set<int>{SIGPIPE, SIGXFSZ}));
}

}  // namespace
}  // namespace travlex
