// The resident kernel on a real terminal: going resident hands the terminal
// to a relay process (this executable started again) that runs the command
// interpreter in a pseudo-terminal; every pop-up starts TRAVLEX again, which
// ends at its pop-down.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "relay/handoff.h"
#include "machine/resident_port.h"

namespace travlex {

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
  // Why going resident was refused, in words for the user once the terminal
  // is given back; empty when nothing went wrong.
  const std::string& complaint() const { return complaint_; }

 private:
  std::optional<std::filesystem::path> socketPath();
  int refuse(std::string complaint);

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
  std::string problem_;    // noticed while setting up, told if going resident fails
  std::string complaint_;  // told
};

}  // namespace travlex
