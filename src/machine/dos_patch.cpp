#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "machine/dos.h"

namespace travlex {
namespace {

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

// A new file for the copy; a copy an interrupted run left behind is removed
// first (only a regular file or a link is: the link itself, not its target).
int createTemp(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd >= 0 || errno != EEXIST) return fd;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISLNK(st.st_mode))) {
    errno = EEXIST;
    return -1;
  }
  if (::unlink(path.c_str()) != 0) return -1;
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
}

// So that the rename itself survives a power cut; a directory that cannot
// be flushed loses nothing that is already there.
void flushDirectoryOf(const std::string& path) {
  const auto slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  HostFile d(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (d.fd() >= 0) ::fsync(d.fd());
}

mode_t newFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

// Writes bytes to a new file beside `host`, flushes it and renames it over
// `host`: readers see the old file or the new one, never a mix.
int Dos::replaceAtomically(const std::string& host, const std::string& bytes, unsigned mode) {
  TempCopy temp{host + ".$$$"};
  if (const int fault = injected(DosOp::Create)) {
    temp.path.clear();
    return fault;
  }
  HostFile out(createTemp(temp.path));
  if (out.fd() < 0) {
    temp.path.clear();  // not ours to remove
    return errnoCode();
  }
  int error = injected(DosOp::Write);
  if (error < 0) error = doserr::kDiskFull;
  if (!error) error = writeAll(out.fd(), bytes);
  if (error) return error;
  if (::fchmod(out.fd(), static_cast<mode_t>(mode & 07777)) != 0) return errnoCode();
  if (const int fault = injected(DosOp::Close)) return fault < 0 ? doserr::kWriteFault : fault;
  if (::fsync(out.fd()) != 0) return errnoCode();
  if (const int e = out.close()) return errnoCode(e);
  if (const int fault = injected(DosOp::Rename)) return fault < 0 ? doserr::kAccessDenied : fault;
  if (::rename(temp.path.c_str(), host.c_str()) != 0) return errnoCode();
  temp.kept = true;
  flushDirectoryOf(host);
  return 0;
}

// The mode a replacement of r gets: the old file's, or a new file's.
int Dos::replacedMode(const Resolved& r, unsigned& mode) const {
  mode = newFileMode();
  if (!r.exists) return 0;
  struct stat st {};
  // Whatever stands there and is not a writable regular file (a dangling
  // link, a pipe, a device) is not replaced.
  if (::stat(r.host.c_str(), &st) != 0) return doserr::kAccessDenied;
  if (!S_ISREG(st.st_mode) || !(st.st_mode & S_IWUSR)) return doserr::kAccessDenied;
  mode = st.st_mode;
  return 0;
}

int Dos::replaceFile(std::string_view name, const std::string& bytes) {
  const Resolved r = resolve(name);
  if (r.error) return r.error;
  unsigned mode = 0;
  if (const int error = replacedMode(r, mode)) return error;
  return replaceAtomically(r.host.string(), bytes, mode);
}

int Dos::beginReplace(std::string_view name, int& handle) {
  const Resolved r = resolve(name);
  if (r.error) return r.error;
  Replacing rep{r.host.string() + ".$$$", r.host.string(), 0};
  if (const int error = replacedMode(r, rep.mode)) return error;
  if (const int fault = injected(DosOp::Create)) return fault;
  HostFile out(createTemp(rep.temp));
  if (out.fd() < 0) return errnoCode();
  handle = nextHandle_++;
  files_.emplace(handle, std::move(out));
  replacing_.emplace(handle, std::move(rep));
  return 0;
}

int Dos::commitReplace(int handle) {
  auto it = replacing_.find(handle);
  auto file = files_.find(handle);
  if (it == replacing_.end() || file == files_.end()) return doserr::kInvalidHandle;
  TempCopy temp{it->second.temp};
  const std::string host = it->second.host;
  const unsigned mode = it->second.mode;
  HostFile out = std::move(file->second);
  replacing_.erase(it);
  files_.erase(file);
  if (::fchmod(out.fd(), static_cast<mode_t>(mode & 07777)) != 0) return errnoCode();
  if (const int fault = injected(DosOp::Close)) return fault < 0 ? doserr::kWriteFault : fault;
  if (::fsync(out.fd()) != 0) return errnoCode();
  if (const int e = out.close()) return errnoCode(e);
  if (const int fault = injected(DosOp::Rename)) return fault < 0 ? doserr::kAccessDenied : fault;
  if (::rename(temp.path.c_str(), host.c_str()) != 0) return errnoCode();
  temp.kept = true;
  flushDirectoryOf(host);
  return 0;
}

void Dos::dropReplace(int handle) {
  auto it = replacing_.find(handle);
  if (it == replacing_.end()) return;
  const TempCopy temp{it->second.temp};
  replacing_.erase(it);
  files_.erase(handle);
}

int Dos::patchFile(std::string_view name, const std::vector<Patch>& patches) {
  const Resolved r = resolve(name);
  if (r.error) return r.error;
  if (!r.exists) return doserr::kFileNotFound;
  std::string bytes;
  struct stat st {};
  {
    HostFile in(::open(r.host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (in.fd() < 0) return errnoCode();
    if (::fstat(in.fd(), &st) != 0 || !S_ISREG(st.st_mode)) return doserr::kAccessDenied;
    // A read-only file stays unchanged, as DOS refuses to open it for writing.
    if (!(st.st_mode & S_IWUSR)) return doserr::kAccessDenied;
    ::fcntl(in.fd(), F_SETFL, ::fcntl(in.fd(), F_GETFL) & ~O_NONBLOCK);
    if (!readAll(in.fd(), bytes)) return doserr::kAccessDenied;
  }
  for (const Patch& p : patches) {
    if (p.offset + p.bytes.size() > bytes.size()) return -1;  // would change the length
    bytes.replace(p.offset, p.bytes.size(), p.bytes);
  }
  return replaceAtomically(r.host.string(), bytes, st.st_mode);
}

}  // namespace travlex
