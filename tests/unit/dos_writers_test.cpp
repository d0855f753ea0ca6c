// Two copies of TRAVLEX writing the same file at once, as two real
// processes: one is held at a step of its write while the other tries its
// own. Neither may undo the other's change or leave a broken file.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/test_pc.h"

namespace travlex {
namespace {
namespace fs = std::filesystem;

constexpr std::string_view kExe = "C:\\ZEPT\\TRAVLEX.EXE";
const std::string kOriginal = "MZ" + std::string(30, '.') + "END";

// A pipe whose ends close themselves.
struct Pipe {
  int fd[2] = {-1, -1};
  Pipe() { EXPECT_EQ(::pipe(fd), 0); }
  ~Pipe() {
    for (int f : fd) {
      if (f >= 0) ::close(f);
    }
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  void send(char c) const { ASSERT_EQ(::write(fd[1], &c, 1), 1); }
  // The next byte within the time; 0 when none came (or the writer is gone).
  char receive(int ms = 20000) const {
    pollfd p{fd[0], POLLIN, 0};
    if (::poll(&p, 1, ms) != 1) return 0;
    char c = 0;
    return ::read(fd[0], &c, 1) == 1 ? c : 0;
  }
};

// What one writer does in its own process; its result is its exit status.
using Write = std::function<int(Dos&)>;

struct Writer {
  pid_t pid = -1;
  int status() const {
    int st = 0;
    EXPECT_EQ(::waitpid(pid, &st, 0), pid);
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }
};

// Runs `write` in a child with file services of its own. `pause` is the
// step where it tells `events` 'P' and waits for a byte on `go`; a wait for
// the other copy's lock is told as 'W'.
Writer Start(test::TestPc& t, const Write& write, std::optional<DosStep> pause, const Pipe& events,
             const Pipe& go, int lockWaitMs = 20000) {
  const pid_t pid = ::fork();
  if (pid != 0) return {pid};
  // A copy of its own: nothing of the parent's file services, locks included.
  Dos dos;
  dos.mapDrive('C', t.drive.path());
  dos.enterHostDirectory(t.zept);
  dos.lockWaitMs = lockWaitMs;
  dos.fault.pause = [&](DosStep step) {
    if (step == DosStep::LockBusy) events.send('W');
    if (pause && step == *pause) {
      events.send('P');
      go.receive();
    }
  };
  const int result = write(dos);
  ::_exit(result < 0 ? 255 : result);  // no destructor may remove the test's directory
}

Write PatchAt(uint32_t offset, std::string bytes) {
  return [=](Dos& dos) { return dos.patchFile(kExe, {{offset, bytes}}); };
}

std::vector<std::string> Entries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

struct Race {
  std::string_view name;
  DosStep heldAt;     // where the first writer is held while the second comes
  uint32_t first, second;  // the fields they patch
};

// Each copy patches its own field of the executable while the other is held
// between its read and its rename: both fields change, the file keeps its
// size and mode, and no copy is left behind.
TEST(TwoWriters, BothPatchesOfTheExecutableSurviveInEitherOrder) {
  const Race races[] = {
      {"held after its read, company field first", DosStep::Read, 2, 12},
      {"held after its read, hotkey field first", DosStep::Read, 12, 2},
      {"held with an empty copy, company field first", DosStep::TempCreated, 2, 12},
      {"held with an empty copy, hotkey field first", DosStep::TempCreated, 12, 2},
      {"held before its rename", DosStep::BeforeRename, 2, 12},
  };
  for (const Race& race : races) {
    SCOPED_TRACE(race.name);
    test::TestPc t;
    t.writeFile("TRAVLEX.EXE", kOriginal);
    fs::permissions(t.zept / "TRAVLEX.EXE", fs::perms(0755));
    Pipe events1, go1, events2, go2;
    const Writer first = Start(t, PatchAt(race.first, "AAAA"), race.heldAt, events1, go1);
    ASSERT_EQ(events1.receive(), 'P');
    const Writer second = Start(t, PatchAt(race.second, "BBBB"), std::nullopt, events2, go2);
    EXPECT_EQ(events2.receive(), 'W') << "the second copy must wait for the first";
    go1.send('g');
    EXPECT_EQ(first.status(), 0);
    EXPECT_EQ(second.status(), 0);
    std::string expected = kOriginal;
    expected.replace(race.first, 4, "AAAA");
    expected.replace(race.second, 4, "BBBB");
    EXPECT_EQ(t.readFile("TRAVLEX.EXE"), expected);
    EXPECT_EQ(fs::status(t.zept / "TRAVLEX.EXE").permissions(), fs::perms(0755));
    EXPECT_EQ(Entries(t.zept), std::vector<std::string>{"TRAVLEX.EXE"});
  }
}

// A copy that keeps the lock too long: the other gives up after its wait,
// changes nothing and says so; the holder's copy is never touched.
TEST(TwoWriters, ACopyHeldTooLongIsRefusedNotOverwritten) {
  test::TestPc t;
  t.writeFile("TRAVLEX.EXE", kOriginal);
  Pipe events1, go1, events2, go2;
  const Writer first = Start(t, PatchAt(2, "AAAA"), DosStep::TempCreated, events1, go1);
  ASSERT_EQ(events1.receive(), 'P');
  const Writer second = Start(t, PatchAt(12, "BBBB"), std::nullopt, events2, go2, 50);
  EXPECT_EQ(second.status(), doserr::kLockViolation);
  EXPECT_EQ(Entries(t.zept).size(), 2u) << "the holder's copy is still there";
  EXPECT_EQ(t.readFile("TRAVLEX.EXE"), kOriginal);
  go1.send('g');
  EXPECT_EQ(first.status(), 0);
  std::string expected = kOriginal;
  expected.replace(2, 4, "AAAA");
  EXPECT_EQ(t.readFile("TRAVLEX.EXE"), expected);
}

// Whole replacements (TESTER.DAT and the other data files) from two copies:
// the file is one of the two, whole, never empty or mixed.
TEST(TwoWriters, WholeReplacementsNeverMix) {
  for (DosStep held : {DosStep::TempCreated, DosStep::BeforeRename}) {
    test::TestPc t;
    t.writeFile("TESTER.DAT", "old\r\n");
    fs::permissions(t.zept / "TESTER.DAT", fs::perms(0640));
    const std::string a(100000, 'a'), b(70000, 'b');
    Pipe events1, go1, events2, go2;
    const Writer first = Start(t, [&](Dos& d) { return d.replaceFile("TESTER.DAT", a); }, held, events1, go1);
    ASSERT_EQ(events1.receive(), 'P');
    const Writer second = Start(t, [&](Dos& d) { return d.replaceFile("TESTER.DAT", b); }, std::nullopt,
                                events2, go2);
    EXPECT_EQ(events2.receive(), 'W');
    go1.send('g');
    EXPECT_EQ(first.status(), 0);
    EXPECT_EQ(second.status(), 0);
    EXPECT_EQ(t.readFile("TESTER.DAT"), b) << "the later write is the one kept";
    EXPECT_EQ(fs::status(t.zept / "TESTER.DAT").permissions(), fs::perms(0640));
    EXPECT_EQ(Entries(t.zept), std::vector<std::string>{"TESTER.DAT"});
  }
}

// A read and the write after it, held as one step by the lock: a second copy
// writing meanwhile waits until the holder is done.
TEST(TwoWriters, AHeldFileLockMakesTheOtherCopyWait) {
  test::TestPc t;
  t.writeFile("TESTER.DAT", "1\r\n");
  Pipe events, go;
  auto lock = std::make_optional<FileLock>(t.scr, "C:\\ZEPT\\TESTER.DAT");
  ASSERT_EQ(lock->error(), 0);
  const Writer other =
      Start(t, [](Dos& d) { return d.replaceFile("TESTER.DAT", "other\r\n"); }, std::nullopt, events, go);
  EXPECT_EQ(events.receive(), 'W');
  EXPECT_EQ(ReplaceFile(t.scr, "C:\\ZEPT\\TESTER.DAT", "2\r\n"), 0) << "the holder itself never waits";
  EXPECT_EQ(t.readFile("TESTER.DAT"), "2\r\n");
  lock.reset();
  EXPECT_EQ(other.status(), 0);
  EXPECT_EQ(t.readFile("TESTER.DAT"), "other\r\n");
}

}  // namespace
}  // namespace travlex
