#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "machine/dos.h"

namespace travlex {
namespace {

int errnoCode() { return errno == ENOENT ? doserr::kFileNotFound : doserr::kAccessDenied; }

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

bool writeAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t k = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) return false;
    done += static_cast<std::size_t>(k);
  }
  return true;
}

// Removes the temporary copy unless it was renamed into place.
struct TempCopy {
  std::string path;
  bool kept = false;
  ~TempCopy() {
    if (!kept && !path.empty()) ::unlink(path.c_str());
  }
};

// Writes bytes to a new file beside `host`, flushes it and renames it over
// `host`: readers see the old file or the new one, never a mix.
int replaceAtomically(const std::string& host, const std::string& bytes, mode_t mode) {
  TempCopy temp{host + ".$$$"};
  {
    HostFile out(::open(temp.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (out.fd() < 0) {
      temp.path.clear();  // not ours to remove
      return errnoCode();
    }
    if (!writeAll(out.fd(), bytes) || ::fchmod(out.fd(), mode & 07777) != 0 ||
        ::fsync(out.fd()) != 0) {
      return doserr::kAccessDenied;
    }
  }
  if (::rename(temp.path.c_str(), host.c_str()) != 0) return errnoCode();
  temp.kept = true;
  return 0;
}

mode_t newFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

int Dos::replaceFile(std::string_view name, const std::string& bytes) {
  const Resolved r = resolve(name);
  if (r.error) return r.error;
  mode_t mode = newFileMode();
  if (r.exists) {
    struct stat st {};
    if (::stat(r.host.c_str(), &st) != 0) return errnoCode();
    if (!S_ISREG(st.st_mode) || !(st.st_mode & S_IWUSR)) return doserr::kAccessDenied;
    mode = st.st_mode;
  }
  return replaceAtomically(r.host.string(), bytes, mode);
}

int Dos::patchFile(std::string_view name, const std::vector<Patch>& patches) {
  const Resolved r = resolve(name);
  if (r.error) return r.error;
  if (!r.exists) return doserr::kFileNotFound;
  std::string bytes;
  struct stat st {};
  {
    HostFile in(::open(r.host.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.fd() < 0) return errnoCode();
    if (::fstat(in.fd(), &st) != 0 || !S_ISREG(st.st_mode)) return doserr::kAccessDenied;
    // A read-only file stays unchanged, as DOS refuses to open it for writing.
    if (!(st.st_mode & S_IWUSR)) return doserr::kAccessDenied;
    if (!readAll(in.fd(), bytes)) return doserr::kAccessDenied;
  }
  for (const Patch& p : patches) {
    if (p.offset + p.bytes.size() > bytes.size()) return -1;  // would change the length
    bytes.replace(p.offset, p.bytes.size(), p.bytes);
  }
  return replaceAtomically(r.host.string(), bytes, st.st_mode);
}

}  // namespace travlex
