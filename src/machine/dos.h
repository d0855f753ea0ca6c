// DOS file services over host directories: drive letters map to directories,
// names resolve case-insensitively, failures come back as DOS error codes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace travlex {

namespace doserr {
inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kAccessDenied = 5;
inline constexpr int kInvalidHandle = 6;
inline constexpr int kInvalidDrive = 15;
inline constexpr int kNotSameDevice = 17;
inline constexpr int kDriveNotReady = 21;
inline constexpr int kWriteFault = 29;
inline constexpr int kLockViolation = 33;  // another copy is writing the file
inline constexpr int kDiskFull = 39;
// Not a DOS code: a data file that is a link leading out of its directory.
inline constexpr int kLinkOutside = 0x101;
}  // namespace doserr

// The file operations a fault can be injected into, counted together.
enum class DosOp { Create, Write, Close, Rename };

// Points of a replacement where a test may hold the writer (DosFault::pause).
enum class DosStep {
  LockBusy,      // another writer holds the lock: this one starts waiting
  Locked,        // the lock is held
  Read,          // a patch has read the file it changes
  TempCreated,   // the new copy exists, still empty
  BeforeRename,  // the new copy is complete, about to replace the file
};

// Makes the n-th counted operation (1-based; 0: none) fail with `error`. A
// write may instead meet a full disk: it stores nothing and reports a short
// write, as DOS does.
struct DosFault {
  int failAt = 0;
  int error = doserr::kAccessDenied;
  bool diskFull = false;
  std::optional<DosOp> only;  // count this kind of operation alone
  int seen = 0;               // operations counted so far
  std::function<void(DosStep)> pause;  // called at each step, may block
};

// An open host file; closes itself.
class HostFile {
 public:
  HostFile() = default;
  explicit HostFile(int fd) : fd_(fd) {}
  HostFile(HostFile&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
  HostFile& operator=(HostFile&& o) noexcept;
  HostFile(const HostFile&) = delete;
  HostFile& operator=(const HostFile&) = delete;
  ~HostFile();
  int fd() const { return fd_; }
  // Closes now; the host's errno when the close failed (data not stored).
  int close();

 private:
  int fd_ = -1;
};

struct DosStamp {
  uint16_t date = 0;  // bits 9-15 year-1980, 5-8 month, 0-4 day
  uint16_t time = 0;  // bits 11-15 hour, 5-10 minute, 0-4 seconds/2
};

class Dos {
 public:
  // The drive table: TRAVLEX_DRIVE_<LETTER> over the defaults C: = parent of
  // the executable's directory and Z: = "/"; the current drive and directory
  // come from the host working directory.
  static Dos fromEnvironment(const std::filesystem::path& exeDir);

  void mapDrive(char letter, const std::filesystem::path& hostDir);
  std::optional<std::filesystem::path> driveRoot(char letter) const;
  // Makes the drive whose root holds hostDir current, with hostDir as its
  // directory; false when no mapped root holds it.
  bool enterHostDirectory(const std::filesystem::path& hostDir);

  char currentDrive() const { return current_; }
  void setCurrentDrive(char letter);  // an unmapped drive is ignored, as DOS does
  // The drive's current directory without drive and leading backslash.
  std::optional<std::string> currentDir(char letter) const;
  int changeDir(std::string_view path);
  // Host path of the current drive and directory.
  std::optional<std::filesystem::path> currentHostDir() const;

  // When set, the process working directory follows the current drive and
  // directory, so started programs inherit it.
  bool followHostCwd = false;

  struct Resolved {
    int error = 0;
    std::filesystem::path host;
    bool exists = false;
  };
  // Resolves a DOS path; the last component need not exist (it gets its
  // upper-case name), the directories before it must.
  Resolved resolve(std::string_view dosPath) const;

  // Only regular files open as files: a directory, device, pipe, socket or a
  // link that leads nowhere is access denied, never a wait or an endless read.
  // mode: DOS open mode byte (access in bits 0-2, sharing ignored on a host).
  int open(std::string_view name, int mode, int& handle);
  int create(std::string_view name, int attribute, int& handle);
  int seek(int handle, uint32_t offset);
  int read(int handle, char* buffer, std::size_t n, std::size_t& got);
  int write(int handle, const char* buffer, std::size_t n, std::size_t& put);
  int close(int handle);
  int rename(std::string_view from, std::string_view to);
  int remove(std::string_view name);
  int stamp(std::string_view name, DosStamp& out);

  // Every replacement and patch below works on the file itself when the name
  // is a link to a file in the same directory (or below it); a link leading
  // elsewhere is refused with kLinkOutside. Each holds the write lock of the
  // file's directory from its read to its rename, and writes its copy under
  // a name of its own, so two copies of TRAVLEX never undo or break each
  // other's write; when another copy holds the lock longer than lockWaitMs
  // the write is refused with kLockViolation and nothing changes.
  //
  // Rewrites bytes of an existing file without ever leaving it half-written:
  // a copy with the changes, same mode, flushed, renamed over the original.
  // (A running executable cannot be opened for writing on a host.) Nothing
  // changes when any patch would reach past the end of the file.
  struct Patch {
    uint32_t offset = 0;  // 0-based
    std::string bytes;
  };
  int patchFile(std::string_view name, const std::vector<Patch>& patches);
  // Replaces a file (or makes a new one) with `bytes` the same way: a new
  // file beside it, flushed, renamed over it. A failure leaves the old file
  // and removes the new one.
  int replaceFile(std::string_view name, const std::string& bytes);
  // The same replacement written piece by piece, for files too large to
  // hold: beginReplace checks `name` as replaceFile does and opens the new
  // file, whose handle takes ordinary writes; commitReplace flushes it and
  // renames it over `name`; dropReplace (or a failed commit) removes it.
  int beginReplace(std::string_view name, int& handle);
  int commitReplace(int handle);
  void dropReplace(int handle);

  // The names of the entries of a directory, as the host spells them.
  int listDirectory(std::string_view dosDir, std::vector<std::string>& names) const;

  // Holds the write lock of the file's directory until unlockFile, so that a
  // read and the write that follows it are one step for other copies; the
  // replacements above take it again without waiting. 0, kLockViolation, or
  // the error of resolving the name.
  int lockFile(std::string_view name);
  void unlockFile(std::string_view name);
  int lockWaitMs = 3000;

  // Faults for tests: every create, write, close and rename counts, those
  // inside replaceFile and patchFile too.
  DosFault fault;
  // Bytes handed out by read(), so a test can see that a reader stops.
  uint64_t bytesRead = 0;

 private:
  struct Drive {
    std::filesystem::path root;
    std::string dir;  // DOS form, no leading backslash
  };
  const Drive* drive(char letter) const;
  void syncHostCwd() const;
  // The injected result of the next counted operation: 0 to carry it out,
  // a DOS error, or -1 for a write that meets a full disk.
  int injected(DosOp op);
  void pauseAt(DosStep step) {
    if (fault.pause) fault.pause(step);
  }
  // The file a write goes to: the name itself, or the file its link leads to.
  int writeTarget(std::string_view name, std::filesystem::path& target, bool& exists) const;
  int lockDirectory(const std::filesystem::path& dir);
  void unlockDirectory(const std::filesystem::path& dir);
  int replaceLocked(const std::filesystem::path& target, const std::string& bytes, unsigned mode);
  int replacedMode(const std::filesystem::path& target, bool exists, unsigned& mode) const;
  int openCopy(const std::filesystem::path& target, std::string& temp, HostFile& out);
  int finishCopy(HostFile& out, const std::string& temp, const std::filesystem::path& target,
                 unsigned mode);
  // Where a streamed replacement's new file stands and where it goes.
  struct Replacing {
    std::string temp;
    std::filesystem::path target;
    unsigned mode = 0;
  };

  friend class DirectoryLock;
  struct HeldLock {
    HostFile dir;
    int depth = 0;
  };
  std::map<std::string, HeldLock> locks_;

  std::map<char, Drive> drives_;
  char current_ = 'C';
  std::map<int, HostFile> files_;
  std::map<int, Replacing> replacing_;
  int nextHandle_ = 5;
};

// The path the program was started by, links not followed, so that a
// TRAVLEX.EXE reached through a link has its drives where the link is: argv0
// when it names a directory, else the first directory of `searchPath` (as
// PATH) holding an executable file of that name; relative to cwd.
std::optional<std::filesystem::path> StartedPath(std::string_view argv0, std::string_view searchPath,
                                                 const std::filesystem::path& cwd);

// Splits "C:\A\B" into its drive letter (upper case, or 0) and the rest.
std::pair<char, std::string_view> SplitDrive(std::string_view dosPath);

}  // namespace travlex
