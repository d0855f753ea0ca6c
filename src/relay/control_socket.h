// The resident copy's control line: a Unix socket private to the user, one
// per data directory. A client asks one line and reads one line back.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "host/unique_fd.h"

namespace travlex {

// <runtime dir>/travlex-<uid>/zept-<hash of the data directory>.sock; the
// folder is made private (0700) and refused when someone else owns it or
// others may enter it. nullopt with `error` set when no such folder can be had.
std::optional<std::filesystem::path> ControlSocketPath(const std::filesystem::path& dataDir,
                                                       std::string& error);

// Listens on the path (0600); a stale socket left by a dead copy is replaced,
// a live one is not. Invalid fd with `error` set on failure.
UniqueFd ListenControl(const std::filesystem::path& path, std::string& error);

// Accepts one client and reads its request line; the client must run as our
// user. Invalid fd when the caller is refused or sent nothing sensible.
struct ControlRequest {
  UniqueFd client;
  std::string line;
};
ControlRequest AcceptControl(int listenFd);
void AnswerControl(const ControlRequest& request, std::string_view answer);

// Sends one request to the copy resident for the data directory; nullopt when
// no copy answers.
std::optional<std::string> AskControl(const std::filesystem::path& socketPath, std::string_view request);

}  // namespace travlex
