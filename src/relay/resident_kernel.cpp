#include "relay/resident_kernel.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "relay/control_socket.h"
#include "relay/fallback_hotkey.h"
#include "machine/dos.h"
#include "machine/machine.h"

namespace travlex {
namespace {

constexpr int kNotEnoughMemory = 2;
constexpr int kRefused = 7;
constexpr int kNoRoom = -3;
constexpr uint64_t kPlentyFree = 1u << 20;

UniqueFd OpenPseudoTerminal() {
  UniqueFd master(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (!master.valid()) return master;
  if (::grantpt(master.get()) != 0 || ::unlockpt(master.get()) != 0) return UniqueFd();
  return master;
}

}  // namespace

std::optional<PopUpStart> ParsePopUpStart(std::string_view text) {
  std::istringstream in{std::string(text)};
  PopUpStart s;
  PopUpReport& r = s.report;
  if (!(in >> r.videoMode >> r.status >> r.page >> r.cursorRow >> r.cursorColumn >> r.cursorStart >>
        r.cursorEnd)) {
    return std::nullopt;
  }
  // Then, from a relay that knows them, the terminal's facts: keyboard
  // protocol, monochrome, true colour (0 or 1 each).
  const std::streampos facts = in.tellg();
  int everyKey = 0, mono = 0, trueColor = 0;
  if (in >> everyKey >> mono >> trueColor) {
    s.terminal = KnownTerminal{everyKey != 0,
                               {mono != 0, trueColor != 0 ? Palette::TrueColor : Palette::Ansi16}};
  } else {
    in.clear();
    in.seekg(facts);
  }
  std::string path;
  std::getline(in >> std::ws, path);
  if (path.empty()) return std::nullopt;
  s.socketPath = path;
  return s;
}

std::optional<PopUpStart> TakePopUpStart() {
  const char* v = std::getenv(kPopUpVariable);
  if (!v) return std::nullopt;
  std::optional<PopUpStart> s = ParsePopUpStart(v);
  ::unsetenv(kPopUpVariable);
  return s;
}

int SwapSpaceResult(uint64_t freeBytes, uint64_t clusterBytes, uint64_t imageBytes) {
  if (freeBytes >= kPlentyFree) return 0;
  const uint64_t reserve = 2 * clusterBytes;
  if (freeBytes < reserve || freeBytes - reserve < 2 * imageBytes) return kNoRoom;
  return 0;
}

TerminalResidentKernel::TerminalResidentKernel(std::filesystem::path program, std::optional<PopUpStart> popUp)
    : program_(std::move(program)), popUp_(std::move(popUp)) {}

std::optional<std::filesystem::path> TerminalResidentKernel::socketPath() {
  if (popUp_) return popUp_->socketPath;
  std::string error;
  return ControlSocketPath(dataDir_, error);
}

bool TerminalResidentKernel::copyResident(const std::filesystem::path& dataDir, std::string_view name,
                                          int number) {
  dataDir_ = dataDir;
  const std::optional<std::filesystem::path> path = socketPath();
  if (!path) return false;
  const std::optional<std::string> answer = AskControl(*path, "RESIDENT " + std::to_string(number));
  return answer && *answer == "YES " + std::string(name);
}

std::string TerminalResidentKernel::fallbackKeyName() {
  return chordsSeen_ ? std::string() : FallbackHotkeyFromEnvironment().name;
}

void TerminalResidentKernel::setScreenFile(const std::filesystem::path& file) {
  // Tried once: a name that cannot be made is not used.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) {
    ::close(fd);
    ::unlink(file.c_str());
    screenFile_ = file;
  } else if (errno == EEXIST) {
    screenFile_ = file;  // a dead copy's file; it is overwritten
  }
}

int TerminalResidentKernel::setSwapFile(const std::filesystem::path& base, uint64_t imageBytes) {
  swapBase_ = base;
  if (dataDir_.empty()) dataDir_ = base.parent_path();
  struct statvfs fs {};
  if (::statvfs(base.parent_path().c_str(), &fs) != 0) return doserr::kPathNotFound;
  const uint64_t freeBytes = static_cast<uint64_t>(fs.f_bavail) * fs.f_frsize;
  if (const int room = SwapSpaceResult(freeBytes, fs.f_bsize, imageBytes); room != 0) return room;
  const std::string second = base.string() + ".001";
  const int fd = ::open(second.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return doserr::kAccessDenied;
  const bool sized = ::ftruncate(fd, static_cast<off_t>(imageBytes)) == 0;
  if (::close(fd) != 0 || !sized) {
    ::unlink(second.c_str());
    return doserr::kAccessDenied;
  }
  swapping_ = true;
  return 0;
}

int TerminalResidentKernel::goResident(bool first) {
  if (!first || popUp_) throw ProgramEnd{0};  // pop-down: the relay takes over again
  if (swapBase_.empty()) return kNotEnoughMemory;
  const std::optional<std::filesystem::path> path = socketPath();
  if (!path) return kNotEnoughMemory;
  RelaySetup setup;
  std::string error;
  setup.listen = ListenControl(*path, error);
  setup.master = OpenPseudoTerminal();
  if (!setup.listen.valid() || !setup.master.valid()) return kNotEnoughMemory;
  setup.socketPath = *path;
  setup.swapBase = swapBase_;
  setup.screenFile = screenFile_;
  setup.swapping = swapping_;
  setup.program = program_;
  setup.hotkeyCode = hotkeyCode_;
  relay_ = std::move(setup);
  throw ProgramEnd{0};  // the terminal is given back before the relay takes it
}

PopUpReport TerminalResidentKernel::popUpReport() { return popUp_ ? popUp_->report : PopUpReport{}; }

int TerminalResidentKernel::removeResident() {
  const std::optional<std::filesystem::path> path = socketPath();
  if (!path) return kRefused;
  const std::optional<std::string> answer = AskControl(*path, "REMOVE");
  if (answer && *answer == "OK") throw ProgramEnd{0};
  return kRefused;
}

int TerminalResidentKernel::execRelay() {
  RelaySetup& s = *relay_;
  s.answersOwed = answersOwed_;
  for (int fd : {s.listen.get(), s.master.get()}) ::fcntl(fd, F_SETFD, 0);
  ExportRelaySetup(s);
  const std::string program = program_.string();
  const char* argv[] = {program.c_str(), "/R", nullptr};
  ::execv(argv[0], const_cast<char* const*>(argv));
  std::fprintf(stderr, "TRAVLEX: cannot stay resident: %s\n", std::strerror(errno));
  ::unlink(s.socketPath.c_str());
  return 1;
}

}  // namespace travlex
