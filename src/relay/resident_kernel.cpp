/*
 * Implements the resident port on a real terminal. The setup calls (copyResident, setScreenFile,
 * setSwapFile, the setters) record paths and keep the first problem noticed in problem_.
 * goResident then opens the control socket and a pseudo-terminal, stores them in relay_ and ends
 * the program by throwing ProgramEnd. After the terminal is given back, execRelay starts the
 * program again with /R and hands it the setup through the environment. Every failed attempt
 * passes through refuse, which deletes the swap files and keeps the complaint for the user.
 */
#include "relay/resident_kernel.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "relay/control_socket.h"
#include "relay/fallback_hotkey.h"
#include "relay/swap_mirror.h"
#include "machine/dos.h"
#include "machine/machine.h"

namespace travlex {
namespace {

constexpr int kNotEnoughMemory = 2;
constexpr int kRefused = 7;
constexpr int kNoRoom = -3;
// With at least 1 MiB free, the room check is skipped.
constexpr uint64_t kPlentyFree = 1u << 20;

UniqueFd OpenPseudoTerminal() {
  UniqueFd master(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (!master.valid()) return master;
  if (::grantpt(master.get()) != 0 || ::unlockpt(master.get()) != 0) return UniqueFd();
  return master;
}

}  // namespace

// Example: 600000 bytes free, 4096-byte clusters and a 200000-byte image give a reserve of 8192;
// 591808 is at least 400000, so 0. With a 300000-byte image, 591808 is less than 600000, so
// kNoRoom. Comparing against the reserve first keeps the subtraction from wrapping.
int SwapSpaceResult(uint64_t freeBytes, uint64_t clusterBytes, uint64_t imageBytes) {
  if (freeBytes >= kPlentyFree) return 0;
  const uint64_t reserve = 2 * clusterBytes;
  if (freeBytes < reserve || freeBytes - reserve < 2 * imageBytes) return kNoRoom;
  return 0;
}

TerminalResidentKernel::TerminalResidentKernel(std::filesystem::path program, std::optional<PopUpStart> popUp)
    : program_(std::move(program)), popUp_(std::move(popUp)) {}

// A pop-up uses the socket it was started with. Otherwise the path comes from dataDir_, and a
// failure is kept as the first problem.
std::optional<std::filesystem::path> TerminalResidentKernel::socketPath() {
  if (popUp_) return popUp_->socketPath;
  std::string error;
  std::optional<std::filesystem::path> path = ControlSocketPath(dataDir_, error);
  if (!path && problem_.empty()) problem_ = error;
  return path;
}

bool TerminalResidentKernel::copyResident(const std::filesystem::path& dataDir, std::string_view name,
                                          int number) {
  // Set before socketPath reads it. If no relay answers, no copy is resident.
  dataDir_ = dataDir;
  const std::optional<std::filesystem::path> path = socketPath();
  if (!path) return false;
  const std::optional<std::string> answer = AskControl(*path, FormatRequest(ControlAsk::Resident, number));
  return answer && AnswerSaysResident(*answer, name);
}

std::string TerminalResidentKernel::fallbackKeyName() {
  return chordsSeen_ ? std::string() : FallbackHotkeyFromEnvironment().name;
}

void TerminalResidentKernel::setScreenFile(const std::filesystem::path& file) {
  // Tried once: a name that cannot be made is not used; something planted
  // in its place refuses going resident.
  if (std::string obstacle = MirrorObstacle(file); !obstacle.empty()) {
    if (problem_.empty()) problem_ = obstacle;
    return;
  }
  // An empty mirror is written as a test and then removed. The name is kept only if that write
  // worked.
  if (WriteMirror(file, {}).empty()) {
    ::unlink(file.c_str());
    screenFile_ = file;
  }
}

int TerminalResidentKernel::setSwapFile(const std::filesystem::path& base, uint64_t imageBytes) {
  swapBase_ = base;
  // The swap directory is used only when copyResident gave no data directory.
  if (dataDir_.empty()) dataDir_ = base.parent_path();
  struct statvfs fs {};
  if (::statvfs(base.parent_path().c_str(), &fs) != 0) return doserr::kPathNotFound;
  // Space available to unprivileged users; f_bsize stands in for the cluster size.
  const uint64_t freeBytes = static_cast<uint64_t>(fs.f_bavail) * fs.f_frsize;
  if (const int room = SwapSpaceResult(freeBytes, fs.f_bsize, imageBytes); room != 0) return room;
  const std::filesystem::path second = base.string() + ".001";
  if (std::string obstacle = MirrorObstacle(second); !obstacle.empty()) {
    if (problem_.empty()) problem_ = obstacle;
    return doserr::kAccessDenied;
  }
  // swapping_ is set only once the .001 file is reserved at the image size.
  if (!ReserveMirror(second, static_cast<std::size_t>(imageBytes)).empty()) return doserr::kAccessDenied;
  swapping_ = true;
  return 0;
}

// Going resident failed: nothing of it is left behind, and the user is told why.
int TerminalResidentKernel::refuse(std::string complaint) {
  if (!swapBase_.empty()) {
    for (const char* ext : {".000", ".001"}) ::unlink((swapBase_.string() + ext).c_str());
  }
  complaint_ = std::move(complaint);
  return kNotEnoughMemory;
}

int TerminalResidentKernel::goResident(bool first) {
  // A pop-up, or any later call, ends with exit code 0 so that the relay resumes.
  if (!first || popUp_) throw ProgramEnd{0};  // pop-down: the relay takes over again
  if (swapBase_.empty()) return kNotEnoughMemory;
  // A problem noticed during setup refuses before any socket or terminal is opened.
  if (!problem_.empty()) return refuse(problem_);
  const std::optional<std::filesystem::path> path = socketPath();
  if (!path) return refuse(problem_);
  RelaySetup setup;
  std::string error;
  setup.listen = ListenControl(*path, error);
  if (!setup.listen.valid()) return refuse("cannot listen on " + path->string() + ": " + error);
  setup.master = OpenPseudoTerminal();
  if (!setup.master.valid()) {
    ::unlink(path->c_str());
    return refuse(std::string("no pseudo-terminal to be had: ") + std::strerror(errno));
  }
  setup.socketPath = *path;
  setup.swapBase = swapBase_;
  setup.screenFile = screenFile_;
  setup.swapping = swapping_;
  setup.program = program_;
  setup.hotkeyCode = hotkeyCode_;
  relay_ = std::move(setup);
  // Ends the program; becomesRelay then sees relay_ and the caller runs execRelay.
  throw ProgramEnd{0};  // the terminal is given back before the relay takes it
}

PopUpReport TerminalResidentKernel::popUpReport() { return popUp_ ? popUp_->report : PopUpReport{}; }

int TerminalResidentKernel::removeResident() {
  const std::optional<std::filesystem::path> path = socketPath();
  if (!path) return kRefused;
  const std::optional<std::string> answer = AskControl(*path, FormatRequest(ControlAsk::Remove));
  if (answer && AnswerAcceptsRemoval(*answer)) throw ProgramEnd{0};
  return kRefused;
}

int TerminalResidentKernel::execRelay() {
  RelaySetup& s = *relay_;
  s.answersOwed = answersOwed_;
  // Clears close-on-exec so the socket and the master survive execv.
  for (int fd : {s.listen.get(), s.master.get()}) ::fcntl(fd, F_SETFD, 0);
  ExportVariables(RelaySetupVariables(s));
  const std::string program = program_.string();
  const char* argv[] = {program.c_str(), "/R", nullptr};
  ::execv(argv[0], const_cast<char* const*>(argv));
  // execv returns only on failure.
  std::fprintf(stderr, "TRAVLEX: cannot stay resident: %s\n", std::strerror(errno));
  ::unlink(s.socketPath.c_str());
  return 1;
}

}  // namespace travlex
