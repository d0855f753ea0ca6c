// The resident copy's control line: a Unix socket private to the user, one
// per data directory. A client asks one line and reads one line back.
#pragma once

#include <poll.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/unique_fd.h"

namespace travlex {

// <runtime dir>/travlex-<uid>/zept-<hash of the data directory>.sock; the
// folder is made private (0700) and refused when someone else owns it or
// others may enter it. nullopt with `error` set when no such folder can be had.
std::optional<std::filesystem::path> ControlSocketPath(const std::filesystem::path& dataDir,
                                                       std::string& error);

// What is wrong with the folder the socket goes in, in words the user can
// act on (whose it is, what to do); empty when it is private to `me`.
std::string PrivateFolderProblem(const std::filesystem::path& dir, bool isDirectory, unsigned owner,
                                 unsigned mode, unsigned me);

// Listens on the path (0600); a stale socket left by a dead copy is replaced,
// a live one is not. Invalid fd with `error` set on failure.
UniqueFd ListenControl(const std::filesystem::path& path, std::string& error);

// The relay's side: connections are accepted and read without ever
// waiting, each with a deadline for its whole request line, so that a slow
// or silent client costs the relay nothing. The caller polls pollFds() with
// at most msUntilDeadline(), then calls serve() with the same entries.
struct ControlRequest {
  UniqueFd client;
  std::string line;
};

class ControlServer {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr auto kRequestDeadline = std::chrono::seconds(2);
  static constexpr std::size_t kMaxClients = 4;

  explicit ControlServer(int listenFd) : listen_(listenFd) {}
  std::vector<pollfd> pollFds() const;
  // -1 when no request is being read.
  int msUntilDeadline(Clock::time_point now) const;
  // Accepts, reads what is there, drops clients past their deadline; the
  // requests completed by this call come back.
  std::vector<ControlRequest> serve(const std::vector<pollfd>& polled, Clock::time_point now);
  std::size_t pending() const { return clients_.size(); }

 private:
  struct Client {
    UniqueFd fd;
    std::string line;
    Clock::time_point deadline;
  };
  void accept(Clock::time_point now);

  int listen_;
  std::vector<Client> clients_;
};

// Never waits: an answer that does not fit the socket at once is dropped.
void AnswerControl(const ControlRequest& request, std::string_view answer);

// Gathers one request line from the pieces a socket gives: the line once its
// newline came, nullopt while it is still open; `broken` when it ran too long.
std::optional<std::string> GatherLine(std::string& gathered, std::string_view piece, bool& broken);

// Sends one request to the copy resident for the data directory; nullopt when
// no copy answers.
std::optional<std::string> AskControl(const std::filesystem::path& socketPath, std::string_view request);

}  // namespace travlex
