/*
 * Each mirror file is made afresh rather than opened as it stands. MirrorObstacle inspects the
 * path with lstat, which does not follow links, and refuses anything but a regular file owned by
 * the real user. ClearWay unlinks such a file. Create then opens with O_CREAT, O_EXCL and
 * O_NOFOLLOW, so whatever appears at the path in between makes the open fail instead of being
 * written through. Any failure comes back as text naming the file; empty means success.
 */
#include "relay/swap_mirror.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/unique_fd.h"

namespace travlex {
namespace {

std::string Failure(const std::filesystem::path& file, int error) {
  return file.string() + ": " + std::strerror(error);
}

// The way cleared for an exclusive creation, or the refusal.
std::string ClearWay(const std::filesystem::path& file) {
  if (std::string obstacle = MirrorObstacle(file); !obstacle.empty()) return obstacle;
  // O_EXCL refuses any name already present, so our own leftover file goes first; ENOENT just
  // means nothing was there.
  if (::unlink(file.c_str()) != 0 && errno != ENOENT) return Failure(file, errno);
  return {};
}

std::string Create(const std::filesystem::path& file, std::string_view bytes, std::size_t reserve) {
  if (std::string refusal = ClearWay(file); !refusal.empty()) return refusal;
  UniqueFd fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd.valid()) return Failure(file, errno);
  // ftruncate grows the empty file to `reserve` bytes, which read as zeros. From here on each
  // failure unlinks the half-made file, saving errno first because unlink may overwrite it.
  if (reserve > 0 && ::ftruncate(fd.get(), static_cast<off_t>(reserve)) != 0) {
    const int e = errno;
    ::unlink(file.c_str());
    return Failure(file, e);
  }
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd.get(), bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that returns zero bytes would loop forever, so it is reported as ENOSPC.
      const int e = n < 0 ? errno : ENOSPC;
      ::unlink(file.c_str());
      return Failure(file, e);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  // release() hands the descriptor over so UniqueFd does not close it a second time, and close's
  // own error is still checked.
  if (::close(fd.release()) != 0) {
    const int e = errno;
    ::unlink(file.c_str());
    return Failure(file, e);
  }
  return {};
}

}  // namespace

std::string MirrorObstacle(const std::filesystem::path& file) {
  struct stat st {};
  if (::lstat(file.c_str(), &st) != 0) return errno == ENOENT ? std::string() : Failure(file, errno);
  if (S_ISLNK(st.st_mode)) return file.string() + " is a link: remove it, TRAVLEX does not write through links.";
  if (!S_ISREG(st.st_mode)) return file.string() + " is not a plain file: remove it.";
  if (st.st_uid != ::getuid()) return file.string() + " belongs to someone else: remove it.";
  return {};
}

std::string WriteMirror(const std::filesystem::path& file, std::string_view bytes) {
  return Create(file, bytes, 0);
}

std::string ReserveMirror(const std::filesystem::path& file, std::size_t size) { return Create(file, {}, size); }

}  // namespace travlex
