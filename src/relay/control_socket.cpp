/*
 * Runs the Unix-domain control socket through which a resident copy is asked questions.
 * ControlSocketPath puts the socket in a per-user private folder, named by a hash of the data
 * folder, and ListenControl binds it. ControlServer works with a poll loop: the caller polls
 * pollFds() and passes the result and the time to serve(). serve() accepts same-user clients,
 * gathers one newline-ended line from each before its deadline, and returns finished requests with
 * their socket so AnswerControl can reply. AskControl is the client side: connect, check the peer,
 * send one line and wait for one line back.
 */
#include "relay/control_socket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <pwd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace travlex {
namespace {

// How long AskControl waits for each piece of the answer.
constexpr int kAnswerWaitMs = 2000;
// The cap on one request or answer line, and also the size of each receive buffer.
constexpr std::size_t kMaxLine = 256;

// 64-bit FNV-1a, so the same data folder always yields the same socket name.
uint64_t Fnv1a(std::string_view s) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : s) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  return h;
}

bool PrivateFolder(const std::filesystem::path& dir, std::string& error) {
  // An existing folder is accepted here and then checked for owner, type and mode.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    error = dir.string() + ": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  // lstat, not stat, so a symlink at this path is not followed and fails the folder check.
  if (::lstat(dir.c_str(), &st) != 0) {
    error = dir.string() + ": " + std::strerror(errno);
    return false;
  }
  error = PrivateFolderProblem(dir, S_ISDIR(st.st_mode), st.st_uid, st.st_mode & 07777, ::getuid());
  return error.empty();
}

std::string UserName(unsigned uid) {
  const passwd* pw = ::getpwuid(uid);
  // Without a passwd entry, only the uid is shown.
  return pw ? std::string(pw->pw_name) + " (uid " + std::to_string(uid) + ")" : "uid " + std::to_string(uid);
}

bool FillAddress(const std::filesystem::path& path, sockaddr_un& addr) {
  addr = {};
  addr.sun_family = AF_UNIX;
  const std::string p = path.string();
  // sun_path must also hold the terminating NUL, so a path of exactly its size is rejected.
  if (p.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, p.c_str(), p.size() + 1);
  return true;
}

bool PeerIsUs(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  // A failed credential query counts as a foreign peer.
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::getuid();
}

bool SendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    // A send of zero bytes counts as failure, so the loop cannot spin.
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// One line, without its newline; nullopt when none arrives in time.
std::optional<std::string> ReadLine(int fd, int waitMs) {
  std::string line;
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    // The wait applies to each piece separately, so an answer trickling in can take longer than
    // waitMs in total.
    const int r = ::poll(&p, 1, waitMs);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return std::nullopt;
    char buf[kMaxLine];
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;
    bool broken = false;
    // Bytes after the first newline in a piece are dropped.
    if (auto got = GatherLine(line, std::string_view(buf, static_cast<std::size_t>(n)), broken)) return got;
    if (broken) return std::nullopt;
  }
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
  // XDG_RUNTIME_DIR is used only when it is an absolute path to a directory owned by this user;
  // otherwise /tmp.
  if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run == '/') {
    struct stat st {};
    if (::stat(run, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid()) base = run;
  }
  // The folder name carries the uid, so users never share a folder.
  const std::filesystem::path dir = base / ("travlex-" + std::to_string(::getuid()));
  if (!PrivateFolder(dir, error)) return std::nullopt;
  std::error_code ec;
  // Different spellings of the same data folder map to one socket; if canonicalising fails, the
  // path as given is hashed.
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(dataDir, ec);
  char name[40];
  // "zept-", 16 hex digits and ".sock" make 31 characters, well within the 40-byte buffer.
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
  // Only a listener that accepts a connection counts as another copy; a socket file nobody answers
  // on is removed next.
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
  // The tight umask makes bind create the socket file with no group or other access; the chmod
  // below then sets 0600 exactly.
  const mode_t old = ::umask(077);
  const int bound = ::bind(fd.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::umask(old);
  if (bound != 0 || ::chmod(path.c_str(), 0600) != 0 || ::listen(fd.get(), 4) != 0) {
    error = path.string() + ": " + std::strerror(errno);
    return UniqueFd();
  }
  return fd;
}

std::string PrivateFolderProblem(const std::filesystem::path& dir, bool isDirectory, unsigned owner,
                                 unsigned mode, unsigned me) {
  const std::string name = dir.string();
  // Ownership is checked before the type and the mode, so a foreign path is reported as foreign
  // first.
  if (owner != me) {
    return name + " belongs to " + UserName(owner) + ", not to you (" + UserName(me) +
           "): have it removed, or set XDG_RUNTIME_DIR to a private folder of yours.";
  }
  if (!isDirectory) return name + " is not a folder: remove it and start again.";
  // Any group or other bit fails: 0755 & 077 is 055.
  if ((mode & 077) != 0) return name + " is open to others: make it private (chmod 700 " + name + ") or remove it.";
  return {};
}

std::optional<std::string> GatherLine(std::string& gathered, std::string_view piece, bool& broken) {
  // `gathered` keeps the bytes from earlier pieces; only the text before the first newline is
  // added.
  const std::size_t end = piece.find('\n');
  gathered.append(piece.substr(0, end));
  // The cap is checked even when the newline has arrived, so a complete line of 257 characters is
  // still broken.
  broken = gathered.size() > kMaxLine;
  if (broken || end == std::string_view::npos) return std::nullopt;
  return gathered;
}

std::vector<pollfd> ControlServer::pollFds() const {
  std::vector<pollfd> fds;
  // The listening socket must come first, because serve() reads it from front().
  fds.push_back({listen_, POLLIN, 0});
  for (const Client& c : clients_) fds.push_back({c.fd.get(), POLLIN, 0});
  return fds;
}

int ControlServer::msUntilDeadline(Clock::time_point now) const {
  // -1 tells poll to wait without a timeout when there are no clients; a deadline already past
  // gives 0.
  int ms = -1;
  for (const Client& c : clients_) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(c.deadline - now).count();
    const int clamped = static_cast<int>(std::max<decltype(left)>(0, left));
    if (ms < 0 || clamped < ms) ms = clamped;
  }
  return ms;
}

void ControlServer::accept(Clock::time_point now) {
  for (;;) {
    // The listener is non-blocking, so this loop takes every pending connection and stops when
    // none is left.
    UniqueFd fd(::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (!fd.valid()) return;
    // A connection from another user is dropped without being answered.
    if (!PeerIsUs(fd.get())) continue;
    // The oldest request gives way: a crowd of idle clients cannot lock
    // out the next one.
    if (clients_.size() >= kMaxClients) clients_.erase(clients_.begin());
    // Each client's deadline counts from its own acceptance.
    clients_.push_back({std::move(fd), {}, now + kRequestDeadline});
  }
}

std::vector<ControlRequest> ControlServer::serve(const std::vector<pollfd>& polled, Clock::time_point now) {
  std::vector<ControlRequest> done;
  std::vector<Client> open;
  for (Client& c : clients_) {
    // Clients are matched to poll results by descriptor; a client with no entry is only checked
    // against its deadline.
    const auto it = std::find_if(polled.begin(), polled.end(), [&](const pollfd& p) { return p.fd == c.fd.get(); });
    bool keep = true;
    if (it != polled.end() && it->revents != 0) {
      char buf[kMaxLine];
      const ssize_t n = ::recv(c.fd.get(), buf, sizeof buf, MSG_DONTWAIT);
      // EAGAIN and EINTR keep the client; end of stream (0) or any other error drops it.
      const bool retry = n < 0 && (errno == EAGAIN || errno == EINTR);
      bool broken = !retry && n <= 0;
      if (n > 0) {
        if (auto line = GatherLine(c.line, std::string_view(buf, static_cast<std::size_t>(n)), broken)) {
          // A finished request takes the socket with it, and `continue` leaves the client out of
          // the list that is kept.
          done.push_back({std::move(c.fd), std::move(*line)});
          continue;
        }
      }
      keep = !broken;
    }
    // A client past its deadline is dropped even if it was still sending.
    if (keep && now < c.deadline) open.push_back(std::move(c));
  }
  clients_ = std::move(open);
  // New connections are accepted after the clients are served, so they wait for the next poll
  // round.
  if (!polled.empty() && polled.front().fd == listen_ && polled.front().revents & POLLIN) accept(now);
  return done;
}

void AnswerControl(const ControlRequest& request, std::string_view answer) {
  if (!request.client.valid()) return;
  const std::string line = std::string(answer) + "\n";
  // A single non-blocking send; its result is not used.
  [[maybe_unused]] const ssize_t n = ::send(request.client.get(), line.data(), line.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
}

std::optional<std::string> AskControl(const std::filesystem::path& socketPath, std::string_view request) {
  UniqueFd fd = Connect(socketPath);
  // The client also checks that the listener belongs to the same user.
  if (!fd.valid() || !PeerIsUs(fd.get())) return std::nullopt;
  if (!SendAll(fd.get(), std::string(request) + "\n")) return std::nullopt;
  // nullopt when the connection, the send or the answer within the wait fails.
  return ReadLine(fd.get(), kAnswerWaitMs);
}

}  // namespace travlex
