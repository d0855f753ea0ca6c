// The facts ZEPT.MD collects, read from a fake root so that they are exact.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "report/collected_facts.h"
#include "support/test_pc.h"

namespace travlex {
namespace {

using Facts = std::vector<std::pair<std::string, std::string>>;

// Keeps title and value in order, so a whole fact list compares in one EXPECT_EQ.
Facts AsPairs(const std::vector<CollectedFact>& facts) {
  Facts out;
  for (const CollectedFact& f : facts) out.emplace_back(f.title, f.value);
  return out;
}

struct FakeRoot {
  // A tiny Linux-like tree: os-release, hostname, cpuinfo with two processor entries, meminfo and
  // the kernel files under proc/sys/kernel.
  FakeRoot() {
    test::WriteHostFile(dir.path() / "etc/os-release",
                        "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n");
    // The hostname, like USER, HOSTNAME, HOME and SSH_CONNECTION below, holds the word secret, so
    // the search for it at the end of the first test shows any leak.
    test::WriteHostFile(dir.path() / "etc/hostname", "secret-host\n");
    test::WriteHostFile(dir.path() / "proc/cpuinfo",
                        "processor\t: 0\nmodel name\t: Intel(R) Xeon(R) CPU E5-2680 v4 @ 2.40GHz\ncpu MHz\t\t: 2400.000\n\n"
                        "processor\t: 1\nmodel name\t: Intel(R) Xeon(R) CPU E5-2680 v4 @ 2.40GHz\n\n");
    // 16384000 kB / 1024 = 16000, the MiB expected below; MemFree is not reported.
    test::WriteHostFile(dir.path() / "proc/meminfo", "MemTotal:       16384000 kB\nMemFree:         1000 kB\n");
    test::WriteHostFile(dir.path() / "proc/sys/kernel/ostype", "Linux\n");
    test::WriteHostFile(dir.path() / "proc/sys/kernel/osrelease", "6.1.0-13-amd64\n");
    test::WriteHostFile(dir.path() / "proc/sys/kernel/arch", "x86_64\n");
  }
  // Removed together with the fake root when FakeRoot is destroyed.
  test::TempDir dir;
};

// An environment with much more in it than may be collected.
const std::map<std::string, std::string, std::less<>> kEnvironment = {
    {"TERM", "xterm-kitty"}, {"COLORTERM", "truecolor"}, {"LANG", "de_DE.UTF-8"},
    {"LC_CTYPE", "C.UTF-8"}, {"USER", "secret-user"},     {"HOSTNAME", "secret-host"},
    {"HOME", "/home/secret-user"}, {"SSH_CONNECTION", "10.0.0.1 22 10.0.0.2 22"},
};

// When given, asked records each environment name the collector looks up, so a test can check what
// is read and not just what is reported.
FactSources Sources(const FakeRoot& root, std::set<std::string>* asked = nullptr) {
  FactSources s;
  s.root = root.dir.path();
  s.environment = [asked](std::string_view name) -> std::optional<std::string> {
    if (asked) asked->insert(std::string(name));
    const auto it = kEnvironment.find(name);
    return it == kEnvironment.end() ? std::nullopt : std::optional<std::string>(it->second);
  };
  // Fixed size, version and digest keep the expected list exact.
  s.terminalSize = TerminalSize{120, 40};
  s.reportsEveryKey = true;
  s.version = "1.0.0";
  s.executableSha256 = std::string(64, 'e');
  return s;
}

TEST(CollectedFacts, ReadsTheAllowListFromTheRootAndNothingElse) {
  const FakeRoot root;
  std::set<std::string> asked;
  const std::vector<CollectedFact> facts = CollectFacts(Sources(root, &asked));
  // Operating system is PRETTY_NAME without its quotes, Kernel joins ostype and osrelease with a
  // blank, and Processors counts the processor entries: 2 here.
  EXPECT_EQ(AsPairs(facts), (Facts{{"Operating system", "Debian GNU/Linux 12 (bookworm)"},
                                   {"Kernel", "Linux 6.1.0-13-amd64"},
                                   {"Architecture", "x86_64"},
                                   {"Processor", "Intel(R) Xeon(R) CPU E5-2680 v4 @ 2.40GHz"},
                                   {"Processors", "2"},
                                   {"Memory", "16000 MiB"},
                                   {"Terminal (TERM)", "xterm-kitty"},
                                   {"Colours (COLORTERM)", "truecolor"},
                                   {"Terminal size", "120x40"},
                                   {"Terminal reports every key", "yes"},
                                   {"Locale", "C.UTF-8"},
                                   {"TRAVLEX version", "1.0.0"},
                                   {"Executable SHA-256", std::string(64, 'e')}}));
  // LC_ALL is asked but missing, so Locale comes from LC_CTYPE; LANG, USER and the others are
  // never even looked up.
  EXPECT_EQ(asked, (std::set<std::string>{"TERM", "COLORTERM", "LC_ALL", "LC_CTYPE"}));
  for (const CollectedFact& f : facts) EXPECT_EQ(f.value.find("secret"), std::string::npos) << f.title;
}

TEST(CollectedFacts, AFactThatCannotBeReadIsLeftOut) {
  const FakeRoot root;
  std::filesystem::remove(root.dir.path() / "etc/os-release");
  std::filesystem::remove(root.dir.path() / "proc/sys/kernel/arch");
  // This cpuinfo has one processor entry and no model name, and MemTotal is not a number, so
  // Processor and Memory are left out while Processors reads 1.
  test::WriteHostFile(root.dir.path() / "proc/cpuinfo", "processor\t: 0\nCPU implementer\t: 0x41\n");
  test::WriteHostFile(root.dir.path() / "proc/meminfo", "MemTotal: lots\n");
  FactSources s = Sources(root);
  // An empty environment removes the terminal, colour and locale facts.
  s.environment = [](std::string_view) { return std::optional<std::string>(); };
  s.terminalSize.reset();
  s.reportsEveryKey = false;
  s.executableSha256.reset();
  // A false reportsEveryKey still gives a fact, "no", unlike the facts that cannot be read, which
  // drop out.
  EXPECT_EQ(AsPairs(CollectFacts(s)), (Facts{{"Kernel", "Linux 6.1.0-13-amd64"},
                                             {"Processors", "1"},
                                             {"Terminal reports every key", "no"},
                                             {"TRAVLEX version", "1.0.0"}}));
}

TEST(CollectedFacts, AnOsReleaseInUsrLibServesWhenEtcHasNone) {
  const FakeRoot root;
  std::filesystem::remove(root.dir.path() / "etc/os-release");
  // Single quotes are stripped as double quotes are.
  test::WriteHostFile(root.dir.path() / "usr/lib/os-release", "PRETTY_NAME='Fedora Linux 40'\n");
  // front is the first fact, Operating system, when it can be found.
  EXPECT_EQ(CollectFacts(Sources(root)).front().value, "Fedora Linux 40");
}

}  // namespace
}  // namespace travlex
