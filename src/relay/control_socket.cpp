#include "relay/control_socket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace travlex {
namespace {

constexpr int kAnswerWaitMs = 2000;
constexpr std::size_t kMaxLine = 256;

uint64_t Fnv1a(std::string_view s) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : s) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  return h;
}

bool PrivateFolder(const std::filesystem::path& dir, std::string& error) {
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    error = dir.string() + ": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
      (st.st_mode & 077) != 0) {
    error = dir.string() + " is not a private folder of this user";
    return false;
  }
  return true;
}

bool FillAddress(const std::filesystem::path& path, sockaddr_un& addr) {
  addr = {};
  addr.sun_family = AF_UNIX;
  const std::string p = path.string();
  if (p.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, p.c_str(), p.size() + 1);
  return true;
}

bool PeerIsUs(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::getuid();
}

bool SendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// One line, without its newline; nullopt when none arrives in time.
std::optional<std::string> ReadLine(int fd, int waitMs) {
  std::string line;
  while (line.size() < kMaxLine) {
    pollfd p{fd, POLLIN, 0};
    const int r = ::poll(&p, 1, waitMs);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return std::nullopt;
    char c;
    const ssize_t n = ::recv(fd, &c, 1, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;
    if (c == '\n') return line;
    line += c;
  }
  return std::nullopt;
}

UniqueFd Connect(const std::filesystem::path& path) {
  sockaddr_un addr;
  if (!FillAddress(path, addr)) return UniqueFd();
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd.valid()) return fd;
  if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return UniqueFd();
  return fd;
}

}  // namespace

std::optional<std::filesystem::path> ControlSocketPath(const std::filesystem::path& dataDir,
                                                       std::string& error) {
  std::filesystem::path base = "/tmp";
  if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run == '/') {
    struct stat st {};
    if (::stat(run, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid()) base = run;
  }
  const std::filesystem::path dir = base / ("travlex-" + std::to_string(::getuid()));
  if (!PrivateFolder(dir, error)) return std::nullopt;
  std::error_code ec;
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(dataDir, ec);
  char name[40];
  std::snprintf(name, sizeof name, "zept-%016llx.sock",
                static_cast<unsigned long long>(Fnv1a((ec ? dataDir : canonical).string())));
  return dir / name;
}

UniqueFd ListenControl(const std::filesystem::path& path, std::string& error) {
  sockaddr_un addr;
  if (!FillAddress(path, addr)) {
    error = "socket path too long";
    return UniqueFd();
  }
  if (Connect(path).valid()) {
    error = "a resident copy already answers";
    return UniqueFd();
  }
  ::unlink(path.c_str());  // a dead copy's socket
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!fd.valid()) {
    error = std::strerror(errno);
    return fd;
  }
  const mode_t old = ::umask(077);
  const int bound = ::bind(fd.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::umask(old);
  if (bound != 0 || ::chmod(path.c_str(), 0600) != 0 || ::listen(fd.get(), 4) != 0) {
    error = path.string() + ": " + std::strerror(errno);
    return UniqueFd();
  }
  return fd;
}

ControlRequest AcceptControl(int listenFd) {
  ControlRequest r;
  r.client.reset(::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC));
  if (!r.client.valid()) return r;
  if (!PeerIsUs(r.client.get())) {
    r.client.reset();
    return r;
  }
  std::optional<std::string> line = ReadLine(r.client.get(), kAnswerWaitMs);
  if (!line) {
    r.client.reset();
    return r;
  }
  r.line = *line;
  return r;
}

void AnswerControl(const ControlRequest& request, std::string_view answer) {
  if (request.client.valid()) SendAll(request.client.get(), std::string(answer) + "\n");
}

std::optional<std::string> AskControl(const std::filesystem::path& socketPath, std::string_view request) {
  UniqueFd fd = Connect(socketPath);
  if (!fd.valid() || !PeerIsUs(fd.get())) return std::nullopt;
  if (!SendAll(fd.get(), std::string(request) + "\n")) return std::nullopt;
  return ReadLine(fd.get(), kAnswerWaitMs);
}

}  // namespace travlex
