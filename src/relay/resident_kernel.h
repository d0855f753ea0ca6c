// The resident kernel on a real terminal: going resident hands the terminal
// to a relay process (this executable started again) that runs the command
// interpreter in a pseudo-terminal; every pop-up starts TRAVLEX again, which
// ends at its pop-down.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "host/terminal.h"
#include "relay/relay.h"
#include "machine/resident_port.h"

namespace travlex {

// The pop-up this process was started for, taken out of the environment;
// nullopt for an ordinary start.
struct PopUpStart {
  PopUpReport report;
  std::filesystem::path socketPath;
  std::optional<KnownTerminal> terminal;  // what the relay knows of the terminal
};
std::optional<PopUpStart> TakePopUpStart();
std::optional<PopUpStart> ParsePopUpStart(std::string_view text);

// -3 when the drive is too small for two images: with less than 1 MB free,
// what is free beyond two clusters must hold two images.
int SwapSpaceResult(uint64_t freeBytes, uint64_t clusterBytes, uint64_t imageBytes);

class TerminalResidentKernel : public ResidentPort {
 public:
  TerminalResidentKernel(std::filesystem::path program, std::optional<PopUpStart> popUp);

  bool copyResident(const std::filesystem::path& dataDir, std::string_view name, int number) override;
  std::string fallbackKeyName() override;
  void setHotkey(std::string_view code) override { hotkeyCode_ = code; }
  // Where the terminal reports every key the hotkey itself is seen, and no
  // other key needs naming.
  void setChordsSeen(bool seen) { chordsSeen_ = seen; }
  // The terminal has not yet answered this process's questions; the relay
  // is told, so that the answers never reach the command interpreter.
  void setAnswersOwed(bool owed) { answersOwed_ = owed; }
  int setSwapFile(const std::filesystem::path& base, uint64_t imageBytes) override;
  void setScreenFile(const std::filesystem::path& file) override;
  int goResident(bool first) override;
  PopUpReport popUpReport() override;
  int removeResident() override;

  // After the program ended for going resident: becomes the relay. Returns
  // only when that fails, with the exit code.
  bool becomesRelay() const { return relay_.has_value(); }
  int execRelay();

 private:
  std::optional<std::filesystem::path> socketPath();

  std::filesystem::path program_;
  std::optional<PopUpStart> popUp_;
  std::filesystem::path dataDir_;
  std::filesystem::path swapBase_;
  std::filesystem::path screenFile_;
  std::string hotkeyCode_;
  bool chordsSeen_ = false;
  bool answersOwed_ = false;
  bool swapping_ = false;
  std::optional<RelaySetup> relay_;
};

}  // namespace travlex
