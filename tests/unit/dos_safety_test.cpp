// The DOS file layer never hangs on what is not a file, and every write that
// replaces a file leaves the old one or the new one, never a mix.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/prompts.h"
#include "support/frame_recorder.h"
#include "support/test_pc.h"

namespace travlex {
namespace {
namespace fs = std::filesystem;

constexpr std::string_view kOld = "old content\r\n";
// It differs from kOld in length as well as content, so comparing whole files tells the old file,
// the new one and any mix apart.
constexpr std::string_view kNew = "the new content, longer than the old\r\n";

// A Unix socket bound at path, kept while the object lives.
class BoundSocket {
 public:
  // Binds only when the path fits in sun_path with room for the terminator the zeroed address
  // supplies; otherwise bound_ stays false. The destructor closes the descriptor, and copying is
  // deleted so it is closed once.
  explicit BoundSocket(const fs::path& path) : fd_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string p = path.string();
    if (p.size() < sizeof addr.sun_path) {
      std::copy(p.begin(), p.end(), addr.sun_path);
      bound_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
  }
  ~BoundSocket() { ::close(fd_); }
  BoundSocket(const BoundSocket&) = delete;
  BoundSocket& operator=(const BoundSocket&) = delete;
  bool bound() const { return bound_; }

 private:
  int fd_;
  bool bound_ = false;
};

struct NotAFile {
  std::string_view name;
  std::function<void(const fs::path&)> make;
};

const std::vector<NotAFile>& NotFiles() {
  // Built on the first call. Each make puts something that is not a regular file at the given
  // path, either directly or at the end of a link.
  static const std::vector<NotAFile> cases = {
      {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
      {"a dangling link", [](const fs::path& p) { fs::create_symlink("GONE.DAT", p); }},
      {"a link to an endless device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
      {"a link to a directory", [](const fs::path& p) { fs::create_directory_symlink("/", p); }},
      {"a directory", [](const fs::path& p) { fs::create_directory(p); }},
  };
  return cases;
}

// Each of these either returns a DOS error at once or would hang or read on
// forever; the test would then time out.
TEST(NotAFile, OpensAsAFileThatCannotBeReadOrWritten) {
  // Each case gets a fresh TestPc, so nothing one case made is seen by the next. A FIFO opened for
  // reading can wait for a writer and /dev/zero never ends, so every call must refuse before it
  // reads.
  for (const NotAFile& c : NotFiles()) {
    SCOPED_TRACE(c.name);
    test::TestPc t;
    c.make(t.zept / "DATA.DAT");
    int handle = 0;
    // Modes 0 and 2 are the DOS read-only and read-write open modes.
    EXPECT_EQ(t.pc.dos.open("DATA.DAT", 0, handle), doserr::kAccessDenied);
    EXPECT_EQ(t.pc.dos.open("DATA.DAT", 2, handle), doserr::kAccessDenied);
    EXPECT_EQ(t.pc.dos.create("DATA.DAT", 0, handle), doserr::kAccessDenied);
    EXPECT_EQ(t.pc.dos.replaceFile("DATA.DAT", "x"), doserr::kAccessDenied);
    EXPECT_FALSE(FileExists(t.scr, "DATA.DAT"));
    const WholeFile read = ReadWholeFile(t.scr, "DATA.DAT");
    EXPECT_EQ(read.error, doserr::kAccessDenied);
    EXPECT_TRUE(read.bytes.empty());
    // For the dangling link, create and replace must not make GONE.DAT through the link, nor leave
    // a copy under the .$$$ name.
    EXPECT_FALSE(fs::exists(t.zept / "GONE.DAT")) << "nothing made where a link points";
    EXPECT_FALSE(fs::exists(t.zept / "DATA.DAT.$$$"));
  }
}

TEST(NotAFile, ASocketIsNoFileEither) {
  test::TestPc t;
  const fs::path sock = t.zept / "S.DAT";
  BoundSocket s(sock);
  // A path too long for sun_path leaves nothing to test, so the test is skipped.
  if (!s.bound()) GTEST_SKIP() << "no socket could be bound at " << sock;
  int handle = 0;
  EXPECT_EQ(t.pc.dos.open("S.DAT", 0, handle), doserr::kAccessDenied);
  EXPECT_EQ(t.pc.dos.create("S.DAT", 0, handle), doserr::kAccessDenied);
}

TEST(NotAFile, ALinkToAFileIsThatFile) {
  test::TestPc t;
  t.writeFile("REAL.DAT", kOld);
  fs::create_symlink("REAL.DAT", t.zept / "LINK.DAT");
  const WholeFile read = ReadWholeFile(t.scr, "LINK.DAT");
  EXPECT_EQ(read.error, 0);
  EXPECT_EQ(read.bytes, kOld);
}

// ---- Injected faults ----

TEST(InjectedFault, FailsExactlyTheNthCountedOperation) {
  test::TestPc t;
  Dos& dos = t.pc.dos;
  // Counted operations are numbered from 1: create is 1, the first write 2, and the second write
  // 3, which fails with nothing written. Close is 4, is still counted and succeeds, so only the
  // first write reaches the file.
  dos.fault = DosFault{.failAt = 3, .error = doserr::kWriteFault};
  int handle = 0;
  ASSERT_EQ(dos.create("A.DAT", 0, handle), 0);  // 1
  std::size_t put = 0;
  EXPECT_EQ(dos.write(handle, "ab", 2, put), 0);  // 2
  EXPECT_EQ(put, 2u);
  EXPECT_EQ(dos.write(handle, "cd", 2, put), doserr::kWriteFault);  // 3
  EXPECT_EQ(put, 0u);
  EXPECT_EQ(dos.close(handle), 0);  // 4
  EXPECT_EQ(dos.fault.seen, 4);
  EXPECT_EQ(t.readFile("A.DAT"), "ab");
}

TEST(InjectedFault, AFullDiskIsAShortWrite) {
  test::TestPc t;
  Dos& dos = t.pc.dos;
  int handle = 0;
  ASSERT_EQ(dos.create("A.DAT", 0, handle), 0);
  // The fault is set after create and limited to writes, so the first write fails; FileWrite
  // reports a full disk as 0 bytes with error -1, not as a DOS error code.
  dos.fault = DosFault{.failAt = 1, .diskFull = true, .only = DosOp::Write};
  const Transfer w = FileWrite(t.scr, handle, "abc");
  EXPECT_EQ(w.count, 0);
  EXPECT_EQ(w.error, -1);
  FileClose(t.scr, handle);
}

TEST(InjectedFault, FailedCloseAndRenameAreReported) {
  test::TestPc t;
  Dos& dos = t.pc.dos;
  t.writeFile("FROM.DAT", kOld);
  int handle = 0;
  ASSERT_EQ(dos.create("A.DAT", 0, handle), 0);
  dos.fault = DosFault{.failAt = 1, .error = doserr::kWriteFault, .only = DosOp::Close};
  EXPECT_EQ(dos.close(handle), doserr::kWriteFault);
  // A failed close still frees the handle, so closing it again reports an invalid handle.
  EXPECT_EQ(dos.close(handle), doserr::kInvalidHandle) << "the handle is gone all the same";
  dos.fault = DosFault{.failAt = 1, .error = doserr::kAccessDenied, .only = DosOp::Rename};
  // A failed rename leaves the source as it was and makes no target.
  EXPECT_EQ(dos.rename("FROM.DAT", "TO.DAT"), doserr::kAccessDenied);
  EXPECT_EQ(t.readFile("FROM.DAT"), kOld);
  EXPECT_FALSE(t.exists("TO.DAT"));
}

// ---- Every step of a replacement failed in turn ----

struct Replacement {
  std::string_view name;
  // Performs the write of kNew over OLD.DAT (or its patch); 0 on success.
  std::function<int(test::TestPc&)> write;
  std::string expected;  // OLD.DAT afterwards, when it succeeded
};

std::vector<Replacement> Replacements() {
  // patched is kOld with its first three bytes replaced by NEW, which is what PatchFile's single
  // patch at offset 0 should produce: "old content" becomes "NEW content".
  std::string patched(kOld);
  patched.replace(0, 3, "NEW");
  return {
      {"ReplaceFile", [](test::TestPc& t) { return ReplaceFile(t.scr, "OLD.DAT", std::string(kNew)); },
       std::string(kNew)},
      {"WriteTextLines",
       [](test::TestPc& t) {
         // One line is expected to come out as kNew, which ends in CR LF, so each line is written
         // with that ending.
         return WriteTextLines(t.scr, "OLD.DAT", {"the new content, longer than the old"});
       },
       std::string(kNew)},
      {"PatchFile", [](test::TestPc& t) { return PatchFile(t.scr, "OLD.DAT", {{0, "NEW"}}); }, patched},
  };
}

struct FaultKind {
  std::string_view name;
  int error;
  bool diskFull;
};
constexpr FaultKind kFaultKinds[] = {
    {"access denied", doserr::kAccessDenied, false},
    {"write fault", doserr::kWriteFault, false},
    {"full disk", doserr::kAccessDenied, true},
};

TEST(InjectedFault, EveryStepOfAReplacementLeavesTheOldFileOrTheNew) {
  for (const Replacement& r : Replacements()) {
    for (const FaultKind& kind : kFaultKinds) {
      // n walks through the counted operations. If seen reaches n the fault fired, so the write
      // must fail and OLD.DAT must still hold kOld. If not, the replacement needed fewer than n
      // operations, must succeed, and ends the walk. A replacement of 6 counted operations is
      // therefore failed at steps 1 to 6 and completes at n = 7.
      for (int n = 1;; ++n) {
        SCOPED_TRACE(std::string(r.name) + ", " + std::string(kind.name) + ", step " + std::to_string(n));
        ASSERT_LT(n, 20) << "never completes";
        test::TestPc t;
        t.writeFile("OLD.DAT", kOld);
        // Mode 0640 lets the success branch check that the replaced file keeps the old file's
        // mode.
        fs::permissions(t.zept / "OLD.DAT", fs::perms(0640));
        t.pc.dos.fault = DosFault{.failAt = n, .error = kind.error, .diskFull = kind.diskFull};
        const int result = r.write(t);
        const bool fired = t.pc.dos.fault.seen >= n;
        if (fired) {
          EXPECT_NE(result, 0);
          EXPECT_EQ(t.readFile("OLD.DAT"), kOld);
        } else {
          EXPECT_EQ(result, 0);
          EXPECT_EQ(t.readFile("OLD.DAT"), r.expected);
          EXPECT_EQ(fs::status(t.zept / "OLD.DAT").permissions(), fs::perms(0640)) << "mode kept";
        }
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(t.zept)) names.push_back(e.path().filename().string());
        // The folder must hold only OLD.DAT whether the step failed or not, so temporary copies
        // are removed on both paths.
        EXPECT_EQ(names, std::vector<std::string>{"OLD.DAT"}) << "no copy left behind";
        if (!fired) break;
      }
    }
  }
}

// A copy under the old fixed name may belong to a writer still at work: it
// is left alone, and is no obstacle; a copy of a writer that died (its own
// name, no writer holding the lock) is cleared away.
TEST(Replace, CopiesLeftByOtherWritersAreNoObstacle) {
  // The three leftovers differ only in what stands between OLD.DAT and .$$$: nothing, 4242-7, or
  // notes. Only the second is removed; the other two keep their content and do not stop the
  // replacement.
  test::TestPc t;
  t.writeFile("OLD.DAT", kOld);
  t.writeFile("OLD.DAT.$$$", "half a copy");
  t.writeFile("OLD.DAT.4242-7.$$$", "a dead writer's copy");
  t.writeFile("OLD.DAT.notes.$$$", "not a copy of ours");
  EXPECT_EQ(ReplaceFile(t.scr, "OLD.DAT", std::string(kNew)), 0);
  EXPECT_EQ(t.readFile("OLD.DAT"), kNew);
  EXPECT_EQ(t.readFile("OLD.DAT.$$$"), "half a copy");
  EXPECT_FALSE(t.exists("OLD.DAT.4242-7.$$$"));
  EXPECT_EQ(t.readFile("OLD.DAT.notes.$$$"), "not a copy of ours");
}

TEST(Replace, ALinkWhereACopyMightStandIsNeverFollowed) {
  test::TestPc t;
  t.writeFile("OLD.DAT", kOld);
  t.writeFile("TARGET", "must stay");
  // Both copy names are links to TARGET, and TARGET must keep its content while the replacement
  // still succeeds.
  fs::create_symlink(t.zept / "TARGET", t.zept / "OLD.DAT.$$$");
  fs::create_symlink(t.zept / "TARGET", t.zept / "OLD.DAT.4242-7.$$$");
  EXPECT_EQ(ReplaceFile(t.scr, "OLD.DAT", std::string(kNew)), 0);
  EXPECT_EQ(t.readFile("OLD.DAT"), kNew);
  EXPECT_EQ(t.readFile("TARGET"), "must stay");
}

TEST(Replace, AReadOnlyFileIsNotReplaced) {
  test::TestPc t;
  t.writeFile("OLD.DAT", kOld);
  fs::permissions(t.zept / "OLD.DAT", fs::perms(0444));
  // A file without write permission is refused with access denied and left unchanged.
  EXPECT_EQ(ReplaceFile(t.scr, "OLD.DAT", std::string(kNew)), doserr::kAccessDenied);
  EXPECT_EQ(t.readFile("OLD.DAT"), kOld);
}

// ---- Data files that are links ----

struct LinkedWrite {
  std::string_view name;
  std::function<int(test::TestPc&)> write;
  std::string expected;  // the target afterwards
};

std::vector<LinkedWrite> LinkedWrites() {
  std::string patched(kOld);
  patched.replace(0, 3, "NEW");
  return {
      {"ReplaceFile", [](test::TestPc& t) { return ReplaceFile(t.scr, "DATA.DAT", std::string(kNew)); },
       std::string(kNew)},
      {"PatchFile", [](test::TestPc& t) { return PatchFile(t.scr, "DATA.DAT", {{0, "NEW"}}); }, patched},
  };
}

// The link stays a link and the file it leads to changes, keeping its mode.
TEST(LinkedDataFile, IsWrittenThroughToItsTargetInsideTheDirectory) {
  for (const LinkedWrite& w : LinkedWrites()) {
    // The link is relative, so the targets sit beside the link and in a subfolder; mode 0604 must
    // survive the write in both.
    for (const char* target : {"REAL.DAT", "KEEP/REAL.DAT"}) {
      SCOPED_TRACE(std::string(w.name) + " to " + target);
      test::TestPc t;
      t.writeFile(target, kOld);
      fs::permissions(t.zept / target, fs::perms(0604));
      fs::create_symlink(target, t.zept / "DATA.DAT");
      EXPECT_EQ(w.write(t), 0);
      EXPECT_TRUE(fs::is_symlink(t.zept / "DATA.DAT"));
      EXPECT_EQ(t.readFile(target), w.expected);
      EXPECT_EQ(fs::status(t.zept / target).permissions(), fs::perms(0604));
    }
  }
}

TEST(LinkedDataFile, LeadingOutOfTheDirectoryIsRefusedAndNamed) {
  for (const LinkedWrite& w : LinkedWrites()) {
    SCOPED_TRACE(w.name);
    test::TestPc t;
    // ELSEWHERE.DAT lies outside zept. The write is refused with kLinkOutside, the outside file is
    // left untouched and the link stays a link.
    const fs::path outside = t.drive.path() / "ELSEWHERE.DAT";
    test::WriteHostFile(outside, kOld);
    fs::create_symlink(outside, t.zept / "DATA.DAT");
    EXPECT_EQ(w.write(t), doserr::kLinkOutside);
    EXPECT_EQ(test::ReadHostFile(outside), kOld);
    EXPECT_TRUE(fs::is_symlink(t.zept / "DATA.DAT"));
  }
}

TEST(LinkedDataFile, TheRefusalIsToldNamingTheFile) {
  test::TestPc t;
  const fs::path outside = t.drive.path() / "ELSEWHERE.DAT";
  test::WriteHostFile(outside, kOld);
  fs::create_symlink(outside, t.zept / "TESTER.DAT");
  test::FrameRecorder frames(t);
  // The error code from ReplaceFile goes to TellWhyUnwritten, which must show a message that names
  // the DOS path.
  TellWhyUnwritten(t.app, "C:\\ZEPT\\TESTER.DAT", ReplaceFile(t.scr, "C:\\ZEPT\\TESTER.DAT", "x"));
  EXPECT_NE(frames.find("C:\\ZEPT\\TESTER.DAT is a link leading out of its directory.", 18), nullptr);
}

// ---- The path the program was started by ----

TEST(StartedPath, IsThePathUsedNotTheFileALinkLeadsTo) {
  test::TempDir dir;
  const fs::path bin = dir.path() / "bin", real = dir.path() / "opt";
  fs::create_directories(bin);
  fs::create_directories(real);
  test::WriteHostFile(real / "TRAVLEX.EXE", "MZ");
  fs::permissions(real / "TRAVLEX.EXE", fs::perms(0755));
  fs::create_symlink(real / "TRAVLEX.EXE", bin / "TRAVLEX.EXE");
  test::WriteHostFile(dir.path() / "plain" / "TRAVLEX.EXE", "not executable");
  // The search path is plain, then an empty entry, then bin; plain holds a TRAVLEX.EXE that is not
  // executable.
  const std::string path = (dir.path() / "plain").string() + "::" + bin.string();
  struct Case {
    std::string argv0;
    std::optional<fs::path> expected;
  };
  // A name with a slash is taken relative to the third argument and keeps the link in bin rather
  // than its target in opt. A bare name is searched along the path. An unknown or empty name gives
  // no path.
  const Case cases[] = {
      {"bin/TRAVLEX.EXE", bin / "TRAVLEX.EXE"},
      {"./bin/../bin/TRAVLEX.EXE", bin / "TRAVLEX.EXE"},
      {(bin / "TRAVLEX.EXE").string(), bin / "TRAVLEX.EXE"},
      {"TRAVLEX.EXE", bin / "TRAVLEX.EXE"},  // found on the search path, past a file that is no program
      {"NOSUCH.EXE", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argv0);
    EXPECT_EQ(StartedPath(c.argv0, path, dir.path()), c.expected);
  }
  // The drive table built from it puts C: above the link, not above its target.
  const Dos dos = Dos::fromEnvironment(StartedPath("bin/TRAVLEX.EXE", path, dir.path())->parent_path());
  EXPECT_EQ(dos.driveRoot('C'), fs::canonical(dir.path()));
}

}  // namespace
}  // namespace travlex
