/*
 * Maps DOS drive letters to host directories and carries out DOS file calls on them, returning DOS
 * error codes instead of host errno values. Dos keeps a drive table with each drive's current DOS
 * directory, the current drive letter, and a map from handle numbers to open HostFiles. Every call
 * that takes a name first goes through resolve, which walks the path one component at a time and
 * matches each against the host directory case-insensitively. Handle calls (seek, read, write,
 * close) look the handle up in files_. Create, write, close and rename first ask injected whether
 * a test fault takes their place.
 */
#include "machine/dos.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <system_error>
#include <vector>

namespace travlex {
namespace fs = std::filesystem;

// Closes the descriptor already held before taking o's; the self check keeps a self-move from
// closing the descriptor it would keep.
HostFile& HostFile::operator=(HostFile&& o) noexcept {
  if (this != &o) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = o.fd_;
    o.fd_ = -1;
  }
  return *this;
}

HostFile::~HostFile() {
  if (fd_ >= 0) ::close(fd_);
}

int HostFile::close() {
  if (fd_ < 0) return EBADF;
  const int fd = fd_;
  // fd_ is cleared before closing, so neither the destructor nor a second close touches the number
  // again, even after a failed close.
  fd_ = -1;
  // Linux frees the descriptor even when close reports an error: never retry.
  return ::close(fd) == 0 ? 0 : errno;
}

namespace {

char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

std::string upperCopy(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), upper);
  return out;
}

// The size test avoids building two upper-case copies for names that cannot match.
bool sameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && upperCopy(a) == upperCopy(b);
}

// Splits on either slash and drops empty pieces, so "\A//B\" gives {"A","B"} and an empty or
// all-slash path gives no parts.
std::vector<std::string> splitComponents(std::string_view path) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : path) {
    if (c == '\\' || c == '/') {
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) parts.push_back(cur);
  return parts;
}

// The entry of dir named like `name`: the exact name first, else the first
// case-insensitive match in sorted order, so the choice is stable.
std::optional<std::string> findEntry(const fs::path& dir, const std::string& name) {
  std::error_code ec;
  // symlink_status also sees a dangling link, so an exact name is kept even when its link leads
  // nowhere; a status error counts as absent and falls through to the scan.
  if (fs::exists(fs::symlink_status(dir / name, ec))) return name;
  std::vector<std::string> matches;
  // A directory that cannot be listed sets ec and yields no entries, so the name is simply not
  // found.
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    const std::string entry = e.path().filename().string();
    if (sameName(entry, name)) matches.push_back(entry);
  }
  if (matches.empty()) return std::nullopt;
  std::sort(matches.begin(), matches.end());
  return matches.front();
}

// The DOS read-only attribute: no write permission for anyone. Tested
// explicitly so that it holds for a superuser too.
bool readOnly(const fs::path& file) {
  struct stat st {};
  // 0222 covers the write bits of owner, group and others, so 0444 is read-only and 0644 is not;
  // stat follows links, and a failed stat counts as writable.
  return ::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0;
}

// Where the name stands on the host, is there something that is not a
// regular file (a dangling link included)?
bool notRegular(const fs::path& file) {
  struct stat st {};
  return ::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode);
}

// Opens without ever waiting (a FIFO with no writer, a device) and keeps the
// descriptor only when it is a regular file; -1 with errno otherwise.
int openRegular(const fs::path& file, int flags, mode_t perms = 0) {
  // O_NONBLOCK keeps open from blocking on a FIFO without a writer; it is cleared again below once
  // the descriptor is known to be a regular file, so reads then block normally.
  const int fd = ::open(file.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, perms);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    // errnoToDos turns EACCES into access denied.
    errno = EACCES;
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// Any errno not listed here becomes access denied.
int errnoToDos(int e) {
  switch (e) {
    case ENOENT: return doserr::kFileNotFound;
    case ENOTDIR: return doserr::kPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case EEXIST:
    case ETXTBSY: return doserr::kAccessDenied;
    case EBADF: return doserr::kInvalidHandle;
    case EXDEV: return doserr::kNotSameDevice;
    case EMFILE:
    case ENFILE: return 4;  // too many open files
    case EIO:
    case EFBIG: return doserr::kWriteFault;
    default: return doserr::kAccessDenied;
  }
}

}  // namespace

std::pair<char, std::string_view> SplitDrive(std::string_view dosPath) {
  // Only a letter followed by a colon counts: "c:\X" gives ('C', "\X"), while "1:X" and "C" give
  // (0, the whole path).
  if (dosPath.size() >= 2 && dosPath[1] == ':' && std::isalpha(static_cast<unsigned char>(dosPath[0]))) {
    return {upper(dosPath[0]), dosPath.substr(2)};
  }
  return {0, dosPath};
}

std::optional<fs::path> StartedPath(std::string_view argv0, std::string_view searchPath, const fs::path& cwd) {
  if (argv0.empty()) return std::nullopt;
  // Any slash makes argv0 a path, joined to cwd (an absolute argv0 replaces cwd) and not checked
  // for existence.
  if (argv0.find('/') != std::string_view::npos) return (cwd / argv0).lexically_normal();
  // start <= size lets a trailing colon give a final empty entry: "/bin:" tries /bin, then cwd. An
  // empty searchPath tries cwd once.
  for (std::size_t start = 0; start <= searchPath.size();) {
    std::size_t end = searchPath.find(':', start);
    if (end == std::string_view::npos) end = searchPath.size();
    const std::string_view dir = searchPath.substr(start, end - start);
    const fs::path candidate = (dir.empty() ? cwd : cwd / dir) / argv0;  // an empty entry is "."
    struct stat st {};
    // Must be a regular file this process may execute; a directory of that name is passed over.
    if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0) {
      return candidate.lexically_normal();
    }
    start = end + 1;
  }
  return std::nullopt;
}

Dos Dos::fromEnvironment(const fs::path& exeDir) {
  Dos dos;
  // "/x/C/ZEPT/" names the same directory as "/x/C/ZEPT".
  std::error_code ec;
  fs::path exe = fs::absolute(exeDir, ec).lexically_normal();
  // "/x/C/ZEPT/" keeps an empty filename after normalizing; dropping it makes the parent_path
  // below "/x/C", the real parent.
  if (!exe.has_filename()) exe = exe.parent_path();
  dos.mapDrive('C', exe.parent_path());
  dos.mapDrive('Z', "/");
  // The variables are read after the defaults, so TRAVLEX_DRIVE_C or TRAVLEX_DRIVE_Z overrides
  // them; an empty value is ignored.
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const std::string var = std::string("TRAVLEX_DRIVE_") + letter;
    if (const char* dir = std::getenv(var.c_str()); dir && *dir) dos.mapDrive(letter, dir);
  }
  const fs::path cwd = fs::current_path(ec);
  // Without a working directory, or when no drive holds it, current_ keeps its initial value.
  if (!ec) dos.enterHostDirectory(cwd);
  return dos;
}

void Dos::mapDrive(char letter, const fs::path& hostDir) {
  std::error_code ec;
  // weakly_canonical resolves links in the existing part of the path, so enterHostDirectory
  // compares like with like; on error the path is kept as given.
  fs::path root = fs::weakly_canonical(fs::absolute(hostDir, ec), ec);
  if (ec) root = hostDir;
  // Remapping a letter resets its current directory to the root.
  drives_[upper(letter)] = Drive{root, ""};
}

std::optional<fs::path> Dos::driveRoot(char letter) const {
  const Drive* d = drive(letter);
  if (!d) return std::nullopt;
  return d->root;
}

const Dos::Drive* Dos::drive(char letter) const {
  auto it = drives_.find(upper(letter));
  return it == drives_.end() ? nullptr : &it->second;
}

bool Dos::enterHostDirectory(const fs::path& hostDir) {
  std::error_code ec;
  const fs::path dir = fs::weakly_canonical(hostDir, ec);
  char best = 0;
  std::size_t bestDepth = 0;
  std::string bestRel;
  for (const auto& [letter, d] : drives_) {
    // The root itself gives "." and a path outside it starts with ".." (or is empty); both are
    // tested below.
    const fs::path rel = dir.lexically_relative(d.root);
    if (rel.empty() || *rel.begin() == "..") continue;
    // Depth counts root components, so with C: at /x/C and Z: at /, the directory /x/C/GAME goes
    // to C: as GAME and not to Z:; ties keep the earlier letter.
    const std::size_t depth = std::distance(d.root.begin(), d.root.end());
    if (best == 0 || depth > bestDepth) {
      best = letter;
      bestDepth = depth;
      bestRel = rel == "." ? "" : rel.string();
    }
  }
  if (best == 0) return false;
  // Stored with backslashes but in the host's spelling; currentDir upper-cases it on the way out.
  std::replace(bestRel.begin(), bestRel.end(), '/', '\\');
  drives_[best].dir = bestRel;
  current_ = best;
  return true;
}

void Dos::setCurrentDrive(char letter) {
  if (drive(letter)) {
    current_ = upper(letter);
    // The process working directory moves only when followHostCwd is set.
    syncHostCwd();
  }
}

std::optional<std::string> Dos::currentDir(char letter) const {
  const Drive* d = drive(letter);
  if (!d) return std::nullopt;
  return upperCopy(d->dir);  // DOS knows only upper-case names; d->dir keeps the host's
}

std::optional<fs::path> Dos::currentHostDir() const {
  const Drive* d = drive(current_);
  if (!d) return std::nullopt;
  fs::path p = d->root;
  // splitComponents accepts the stored backslashes as separators.
  for (const std::string& part : splitComponents(d->dir)) p /= part;
  return p;
}

void Dos::syncHostCwd() const {
  if (!followHostCwd) return;
  if (auto dir = currentHostDir()) {
    std::error_code ec;
    fs::current_path(*dir, ec);
  }
}

Dos::Resolved Dos::resolve(std::string_view dosPath) const {
  auto [letter, rest] = SplitDrive(dosPath);
  if (letter == 0) letter = current_;
  const Drive* d = drive(letter);
  if (!d) return {doserr::kInvalidDrive, {}, false};
  std::error_code ec;
  if (!fs::is_directory(d->root, ec)) return {doserr::kDriveNotReady, {}, false};

  std::vector<std::string> parts;
  // A path without a leading slash continues from the drive's current directory; "\A" or "/A"
  // starts at the root, and an empty rest means the current directory itself.
  if (rest.empty() || (rest[0] != '\\' && rest[0] != '/')) parts = splitComponents(d->dir);
  for (const std::string& part : splitComponents(rest)) {
    if (part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();  // never above the drive's root
      continue;
    }
    parts.push_back(part);
  }

  fs::path host = d->root;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    // Each step must be an existing directory: resolving "A\B" where A is a file gives path not
    // found.
    if (!fs::is_directory(host, ec)) return {doserr::kPathNotFound, {}, false};
    if (auto found = findEntry(host, parts[i])) {
      host /= *found;
    } else if (last) {
      return {0, host / upperCopy(parts[i]), false};
    } else {
      return {doserr::kPathNotFound, {}, false};
    }
  }
  // Every component matched an entry, and the host path keeps the host's spelling of each.
  return {0, host, true};
}

int Dos::changeDir(std::string_view path) {
  auto [letter, rest] = SplitDrive(path);
  // resolve does not report the drive it used, so the letter is found again here; the new
  // directory is stored on that drive, which need not be the current one.
  if (letter == 0) letter = current_;
  Resolved r = resolve(path);
  if (r.error) return r.error;
  std::error_code ec;
  if (!r.exists || !fs::is_directory(r.host, ec)) return doserr::kPathNotFound;
  Drive& d = drives_[letter];
  // The path is relative to the root because resolve never climbs above it; the root itself gives
  // ".", which is stored as empty.
  std::string rel = r.host.lexically_relative(d.root).string();
  if (rel == ".") rel.clear();
  std::replace(rel.begin(), rel.end(), '/', '\\');
  d.dir = rel;
  if (letter == current_) syncHostCwd();
  return 0;
}

int Dos::open(std::string_view name, int mode, int& handle) {
  Resolved r = resolve(name);
  if (r.error) return r.error;
  if (!r.exists) return doserr::kFileNotFound;
  static constexpr int kFlags[] = {O_RDONLY, O_WRONLY, O_RDWR};
  // mode & 3 ranges from 0 to 3; only 3 is refused, with DOS error 12, so 0, 1 and 2 index kFlags.
  const int access = mode & 3;
  if (access > 2) return 12;  // invalid access code
  if (notRegular(r.host)) return doserr::kAccessDenied;  // a dangling link is there, but unreadable
  // A read-only file can still be opened for reading; only a request for write access is refused
  // before the host is asked.
  if (access != 0 && readOnly(r.host)) return doserr::kAccessDenied;
  const int fd = openRegular(r.host, kFlags[access]);
  // A name that vanished after resolve counts as access denied, not file not found.
  if (fd < 0) return errno == ENOENT ? doserr::kAccessDenied : errnoToDos(errno);
  // Handles come from a counter that only grows, so a closed handle's number is not handed out
  // again.
  handle = nextHandle_++;
  files_.emplace(handle, HostFile(fd));
  return 0;
}

int Dos::create(std::string_view name, int attribute, int& handle) {
  Resolved r = resolve(name);
  if (r.error) return r.error;
  // An existing regular, writable file is truncated in place; a missing one is created.
  if (r.exists && (notRegular(r.host) || readOnly(r.host))) return doserr::kAccessDenied;
  // The fault counter advances only for names that passed the checks above.
  if (const int fault = injected(DosOp::Create)) return fault;
  // Only attribute bit 0 matters; perms apply to a newly created file and still pass through the
  // umask, while a truncated file keeps its mode.
  const mode_t perms = (attribute & 1) ? 0444 : 0666;  // read-only attribute
  const int fd = openRegular(r.host, O_RDWR | O_CREAT | O_TRUNC, perms);
  if (fd < 0) return errnoToDos(errno);
  handle = nextHandle_++;
  files_.emplace(handle, HostFile(fd));
  return 0;
}

int Dos::seek(int handle, uint32_t offset) {
  auto it = files_.find(handle);
  if (it == files_.end()) return doserr::kInvalidHandle;
  // offset is unsigned 32-bit, so seeks always count from the start and are never negative.
  if (::lseek(it->second.fd(), static_cast<off_t>(offset), SEEK_SET) < 0) return errnoToDos(errno);
  return 0;
}

int Dos::read(int handle, char* buffer, std::size_t n, std::size_t& got) {
  got = 0;
  auto it = files_.find(handle);
  if (it == files_.end()) return doserr::kInvalidHandle;
  // Loops because one host read may return less than asked; got < n on success means the end of
  // the file was reached.
  while (got < n) {
    const ssize_t k = ::read(it->second.fd(), buffer + got, n - got);
    if (k < 0 && errno == EINTR) continue;
    if (k < 0) return errno == EBADF ? doserr::kAccessDenied : errnoToDos(errno);  // write-only
    if (k == 0) break;
    got += static_cast<std::size_t>(k);
    bytesRead += static_cast<uint64_t>(k);
  }
  return 0;
}

int Dos::write(int handle, const char* buffer, std::size_t n, std::size_t& put) {
  put = 0;
  auto it = files_.find(handle);
  if (it == files_.end()) return doserr::kInvalidHandle;
  // A full-disk fault (-1) reports success with put 0, a short write the caller must notice.
  if (const int fault = injected(DosOp::Write)) return fault < 0 ? 0 : fault;
  while (put < n) {
    const ssize_t k = ::write(it->second.fd(), buffer + put, n - put);
    if (k < 0 && errno == EINTR) continue;
    // Bytes already written stay counted in put.
    if (k < 0 && errno == ENOSPC) return 0;  // a full disk is a short write
    if (k < 0) return errno == EBADF ? doserr::kAccessDenied : errnoToDos(errno);  // read-only
    if (k == 0) break;
    put += static_cast<std::size_t>(k);
  }
  return 0;
}

int Dos::close(int handle) {
  auto it = files_.find(handle);
  if (it == files_.end()) return doserr::kInvalidHandle;
  // The handle is gone before any fault or close error is known, so it is invalid afterwards even
  // when an error is returned.
  HostFile file = std::move(it->second);
  files_.erase(it);
  // A fault skips the explicit close, but the HostFile destructor still closes the descriptor.
  if (const int fault = injected(DosOp::Close)) return fault < 0 ? doserr::kWriteFault : fault;
  const int e = file.close();
  return e ? errnoToDos(e) : 0;
}

int Dos::injected(DosOp op) {
  // Counting starts only when failAt is positive, and when only is set, other kinds of operation
  // are not counted at all.
  if (fault.failAt <= 0 || (fault.only && *fault.only != op)) return 0;
  // With failAt 3 the third counted call fails, and the fourth and later run normally again.
  if (++fault.seen != fault.failAt) return 0;
  // -1 is returned only for a write under diskFull; every other failing call gets fault.error.
  return fault.diskFull && op == DosOp::Write ? -1 : fault.error;
}

int Dos::listDirectory(std::string_view dosDir, std::vector<std::string>& names) const {
  const Resolved r = resolve(dosDir);
  if (r.error) return r.error;
  std::error_code ec;
  if (!r.exists || !fs::is_directory(r.host, ec)) return doserr::kPathNotFound;
  names.clear();
  // Iteration stops at the first error, leaving the names gathered so far in names.
  for (fs::directory_iterator it(r.host, ec), end; !ec && it != end; it.increment(ec)) {
    names.push_back(it->path().filename().string());
  }
  return ec ? errnoToDos(ec.value()) : 0;
}

int Dos::rename(std::string_view from, std::string_view to) {
  Resolved a = resolve(from);
  if (a.error) return a.error;
  if (!a.exists) return doserr::kFileNotFound;
  Resolved b = resolve(to);
  if (b.error) return b.error;
  // A path without a drive uses the current drive, so with C current, "C:A" and "B" compare as the
  // same drive.
  const char da = SplitDrive(from).first ? SplitDrive(from).first : current_;
  const char db = SplitDrive(to).first ? SplitDrive(to).first : current_;
  if (da != db) return doserr::kNotSameDevice;
  if (b.exists) return doserr::kAccessDenied;  // DOS never replaces a file by renaming
  if (const int fault = injected(DosOp::Rename)) return fault < 0 ? doserr::kAccessDenied : fault;
  // Another process may take the name meanwhile; it is never replaced.
  if (::renameat2(AT_FDCWD, a.host.c_str(), AT_FDCWD, b.host.c_str(), RENAME_NOREPLACE) == 0) return 0;
  // Only where the kernel or file system lacks RENAME_NOREPLACE (EINVAL or ENOSYS) does plain
  // rename run, without the no-replace guard.
  if (errno != EINVAL && errno != ENOSYS) return errnoToDos(errno);
  if (::rename(a.host.c_str(), b.host.c_str()) != 0) return errnoToDos(errno);
  return 0;
}

int Dos::remove(std::string_view name) {
  Resolved r = resolve(name);
  if (r.error) return r.error;
  if (!r.exists) return doserr::kFileNotFound;
  std::error_code ec;
  // The host would unlink a read-only file, since that needs only write permission on the
  // directory, so the attribute is tested here.
  if (fs::is_directory(r.host, ec) || readOnly(r.host)) return doserr::kAccessDenied;
  if (::unlink(r.host.c_str()) != 0) return errnoToDos(errno);
  return 0;
}

int Dos::stamp(std::string_view name, DosStamp& out) {
  Resolved r = resolve(name);
  if (r.error) return r.error;
  if (!r.exists) return doserr::kFileNotFound;
  struct stat st {};
  if (::stat(r.host.c_str(), &st) != 0) return errnoToDos(errno);
  // stat follows links, so a link to a file is stamped with that file's time.
  if (S_ISDIR(st.st_mode)) return doserr::kAccessDenied;
  std::tm tm{};
  const std::time_t t = st.st_mtime;
  localtime_r(&t, &tm);
  // Years before 1980 become 0 and years after 2107 become 127, the limits of the 7-bit field.
  const int year = std::clamp(tm.tm_year + 1900 - 1980, 0, 127);
  // tm_mon is 0-based, hence the +1; a year field of 10, month 3 and day 15 pack as 5120+96+15 =
  // 5231.
  out.date = static_cast<uint16_t>((year << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
  // Seconds are halved, giving 2-second steps: 13:45:30 packs as 26624+1440+15 = 28079.
  out.time = static_cast<uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
  return 0;
}

}  // namespace travlex
