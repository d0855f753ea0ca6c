// Replacing files whole: a new copy beside the old one, flushed, renamed
// over it, under the directory's write lock.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>
#include <system_error>
#include <thread>

#include "machine/dos.h"

namespace travlex {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kTempSuffix = ".$$$";

int errnoCode(int e = errno) {
  switch (e) {
    case ENOENT: return doserr::kFileNotFound;
    case ENOSPC:
    case EDQUOT: return doserr::kDiskFull;
    case EIO:
    case EFBIG: return doserr::kWriteFault;
    default: return doserr::kAccessDenied;
  }
}

bool readAll(int fd, std::string& out) {
  char buf[65536];
  for (;;) {
    const ssize_t k = ::read(fd, buf, sizeof buf);
    if (k < 0 && errno == EINTR) continue;
    if (k < 0) return false;
    if (k == 0) return true;
    out.append(buf, static_cast<std::size_t>(k));
  }
}

// 0 or the DOS error of the first failed write.
int writeAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t k = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (k < 0 && errno == EINTR) continue;
    if (k < 0) return errnoCode();
    if (k == 0) return doserr::kDiskFull;
    done += static_cast<std::size_t>(k);
  }
  return 0;
}

// Removes the temporary copy unless it was renamed into place.
struct TempCopy {
  std::string path;
  bool kept = false;
  ~TempCopy() {
    if (!kept && !path.empty()) ::unlink(path.c_str());
  }
};

// "<file>.<pid>-<n>.$$$": no two writes, in this process or another, share
// a copy's name.
std::string tempNameFor(const fs::path& target) {
  static std::atomic<unsigned> sequence{0};
  char middle[48];
  std::snprintf(middle, sizeof middle, ".%ld-%u", static_cast<long>(::getpid()), ++sequence);
  return target.string() + middle + std::string(kTempSuffix);
}

// Is `entry` a copy tempNameFor made for `base`?
bool isTempOf(std::string_view entry, std::string_view base) {
  if (entry.size() <= base.size() + kTempSuffix.size() + 1 || entry.substr(0, base.size()) != base ||
      entry[base.size()] != '.' || !entry.ends_with(kTempSuffix)) {
    return false;
  }
  const std::string_view middle =
      entry.substr(base.size() + 1, entry.size() - base.size() - 1 - kTempSuffix.size());
  const auto dash = middle.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash + 1 == middle.size()) return false;
  return middle.find_first_not_of("0123456789-") == std::string_view::npos &&
         middle.find('-', dash + 1) == std::string_view::npos;
}

// Copies of `target` that writers who died left behind. Only called with the
// directory's lock held: every live writer holds it while its copy exists, so
// whatever copy is there now belongs to no one.
void removeStaleCopies(const fs::path& target) {
  std::error_code ec;
  const std::string base = target.filename().string();
  for (const auto& e : fs::directory_iterator(target.parent_path(), ec)) {
    if (!isTempOf(e.path().filename().string(), base)) continue;
    struct stat st {};
    if (::lstat(e.path().c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode))) {
      ::unlink(e.path().c_str());  // a link goes, never what it points to
    }
  }
}

// So that the rename itself survives a power cut; a directory that cannot
// be flushed loses nothing that is already there.
void flushDirectoryOf(const fs::path& file) {
  HostFile d(::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (d.fd() >= 0) ::fsync(d.fd());
}

mode_t newFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

bool isLink(const fs::path& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Is `inner` the directory `outer` or inside it? Both canonical.
bool within(const fs::path& inner, const fs::path& outer) {
  const fs::path rel = inner.lexically_relative(outer);
  return !rel.empty() && *rel.begin() != "..";
}

}  // namespace

// Holds a directory's write lock for as long as it lives.
class DirectoryLock {
 public:
  DirectoryLock(Dos& dos, fs::path dir) : dos_(dos), dir_(std::move(dir)), error_(dos.lockDirectory(dir_)) {}
  ~DirectoryLock();
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;
  int error() const { return error_; }

 private:
  Dos& dos_;
  fs::path dir_;
  int error_;
};

int Dos::lockDirectory(const fs::path& dir) {
  HeldLock& held = locks_[dir.string()];
  if (held.depth++ > 0) return 0;
  held.dir = HostFile(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // Where no lock can be had (a directory that cannot be opened, a file
  // system without locks) writes go on as before, one copy at a time
  // being the user's affair.
  if (held.dir.fd() < 0) return 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(lockWaitMs);
  bool told = false;
  while (::flock(held.dir.fd(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) {
      held.dir = HostFile();
      return 0;
    }
    if (!told) pauseAt(DosStep::LockBusy);
    told = true;
    if (std::chrono::steady_clock::now() >= deadline) {
      locks_.erase(dir.string());
      return doserr::kLockViolation;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  pauseAt(DosStep::Locked);
  return 0;
}

void Dos::unlockDirectory(const fs::path& dir) {
  auto it = locks_.find(dir.string());
  if (it == locks_.end() || --it->second.depth > 0) return;
  locks_.erase(it);  // closing the descriptor drops the lock
}

DirectoryLock::~DirectoryLock() {
  if (error_ == 0) dos_.unlockDirectory(dir_);
}

int Dos::writeTarget(std::string_view name, fs::path& target, bool& exists) const {
  const Resolved r = resolve(name);
  if (r.error) return r.error;
  target = r.host;
  exists = r.exists;
  if (!r.exists || !isLink(r.host)) return 0;
  std::error_code ec;
  const fs::path real = fs::canonical(r.host, ec);
  struct stat st {};
  // A link that leads nowhere, or to what is not a file, is no data file.
  if (ec || ::stat(real.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return doserr::kAccessDenied;
  const fs::path dir = fs::canonical(r.host.parent_path(), ec);
  if (ec) return doserr::kAccessDenied;
  if (!within(real.parent_path(), dir)) return doserr::kLinkOutside;
  target = real;
  return 0;
}

int Dos::lockFile(std::string_view name) {
  fs::path target;
  bool exists = false;
  if (const int e = writeTarget(name, target, exists)) return e;
  return lockDirectory(target.parent_path());
}

void Dos::unlockFile(std::string_view name) {
  fs::path target;
  bool exists = false;
  if (writeTarget(name, target, exists) == 0) unlockDirectory(target.parent_path());
}

// A new, exclusively created copy beside `target`. Copies a dead writer
// left behind go first when this process holds the directory's lock.
int Dos::openCopy(const fs::path& target, std::string& temp, HostFile& out) {
  const auto held = locks_.find(target.parent_path().string());
  if (held != locks_.end() && held->second.dir.fd() >= 0) removeStaleCopies(target);
  if (const int fault = injected(DosOp::Create)) return fault;
  temp = tempNameFor(target);
  out = HostFile(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (out.fd() < 0) {
    temp.clear();  // not ours to remove
    return errnoCode();
  }
  pauseAt(DosStep::TempCreated);
  return 0;
}

// Gives the written copy the file's mode, flushes it and renames it over
// `target`: readers see the old file or the new one, never a mix.
int Dos::finishCopy(HostFile& out, const std::string& temp, const fs::path& target, unsigned mode) {
  if (::fchmod(out.fd(), static_cast<mode_t>(mode & 07777)) != 0) return errnoCode();
  if (const int fault = injected(DosOp::Close)) return fault < 0 ? doserr::kWriteFault : fault;
  if (::fsync(out.fd()) != 0) return errnoCode();
  if (const int e = out.close()) return errnoCode(e);
  if (const int fault = injected(DosOp::Rename)) return fault < 0 ? doserr::kAccessDenied : fault;
  pauseAt(DosStep::BeforeRename);
  if (::rename(temp.c_str(), target.c_str()) != 0) return errnoCode();
  flushDirectoryOf(target);
  return 0;
}

int Dos::replaceLocked(const fs::path& target, const std::string& bytes, unsigned mode) {
  TempCopy temp;
  HostFile out;
  if (const int error = openCopy(target, temp.path, out)) return error;
  int error = injected(DosOp::Write);
  if (error < 0) error = doserr::kDiskFull;
  if (!error) error = writeAll(out.fd(), bytes);
  if (!error) error = finishCopy(out, temp.path, target, mode);
  temp.kept = error == 0;
  return error;
}

// The mode a replacement of `target` gets: the old file's, or a new file's.
int Dos::replacedMode(const fs::path& target, bool exists, unsigned& mode) const {
  mode = newFileMode();
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) {
    // Whatever stands there and is not a writable regular file (a pipe, a
    // device) is not replaced.
    if (!S_ISREG(st.st_mode) || !(st.st_mode & S_IWUSR)) return doserr::kAccessDenied;
    mode = st.st_mode;
  } else if (exists) {
    return doserr::kAccessDenied;  // a link that leads nowhere
  }
  return 0;
}

int Dos::replaceFile(std::string_view name, const std::string& bytes) {
  fs::path target;
  bool exists = false;
  if (const int e = writeTarget(name, target, exists)) return e;
  const DirectoryLock lock(*this, target.parent_path());
  if (lock.error()) return lock.error();
  unsigned mode = 0;
  if (const int e = replacedMode(target, exists, mode)) return e;
  return replaceLocked(target, bytes, mode);
}

// The streamed replacement holds the directory's lock from begin to commit
// or drop, as a whole replacement does for its one call.
int Dos::beginReplace(std::string_view name, int& handle) {
  Replacing rep;
  bool exists = false;
  if (const int e = writeTarget(name, rep.target, exists)) return e;
  if (const int e = lockDirectory(rep.target.parent_path())) return e;
  HostFile out;
  int error = replacedMode(rep.target, exists, rep.mode);
  if (!error) error = openCopy(rep.target, rep.temp, out);
  if (error) {
    unlockDirectory(rep.target.parent_path());
    return error;
  }
  handle = nextHandle_++;
  files_.emplace(handle, std::move(out));
  replacing_.emplace(handle, std::move(rep));
  return 0;
}

int Dos::commitReplace(int handle) {
  auto it = replacing_.find(handle);
  auto file = files_.find(handle);
  if (it == replacing_.end() || file == files_.end()) return doserr::kInvalidHandle;
  const Replacing rep = std::move(it->second);
  HostFile out = std::move(file->second);
  replacing_.erase(it);
  files_.erase(file);
  TempCopy temp{rep.temp};
  const int error = finishCopy(out, rep.temp, rep.target, rep.mode);
  temp.kept = error == 0;
  unlockDirectory(rep.target.parent_path());
  return error;
}

void Dos::dropReplace(int handle) {
  auto it = replacing_.find(handle);
  if (it == replacing_.end()) return;
  const Replacing rep = std::move(it->second);
  replacing_.erase(it);
  files_.erase(handle);
  { const TempCopy temp{rep.temp}; }
  unlockDirectory(rep.target.parent_path());
}

int Dos::patchFile(std::string_view name, const std::vector<Patch>& patches) {
  fs::path target;
  bool exists = false;
  if (const int e = writeTarget(name, target, exists)) return e;
  if (!exists) return doserr::kFileNotFound;
  // Held from the read to the rename: a second copy patching another field
  // meanwhile would otherwise be undone by this write.
  const DirectoryLock lock(*this, target.parent_path());
  if (lock.error()) return lock.error();
  std::string bytes;
  struct stat st {};
  {
    HostFile in(::open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (in.fd() < 0) return errnoCode();
    if (::fstat(in.fd(), &st) != 0 || !S_ISREG(st.st_mode)) return doserr::kAccessDenied;
    // A read-only file stays unchanged, as DOS refuses to open it for writing.
    if (!(st.st_mode & S_IWUSR)) return doserr::kAccessDenied;
    ::fcntl(in.fd(), F_SETFL, ::fcntl(in.fd(), F_GETFL) & ~O_NONBLOCK);
    if (!readAll(in.fd(), bytes)) return doserr::kAccessDenied;
  }
  pauseAt(DosStep::Read);
  for (const Patch& p : patches) {
    if (p.offset + p.bytes.size() > bytes.size()) return -1;  // would change the length
    bytes.replace(p.offset, p.bytes.size(), p.bytes);
  }
  return replaceLocked(target, bytes, st.st_mode);
}

}  // namespace travlex
