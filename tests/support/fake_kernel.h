// A resident kernel that pops up in-process: GoResident comes back at once
// with the next scripted pop-up, and every call is recorded.
#pragma once

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "machine/machine.h"

namespace travlex::test {

struct FakeKernel : ResidentPort {
  // Scripted answers.
  bool resident = false;
  std::string fallback = "Ctrl+]";
  int swapResult = 0;
  std::optional<int> goError;      // the first call fails with this
  std::deque<PopUpReport> popUps;  // one per GoResident; the last repeats
  bool allowRemoval = false;

  // What the program asked.
  std::vector<std::filesystem::path> checkedDirs;
  std::filesystem::path swapBase, screenFile;
  std::string hotkey;
  uint64_t swapImage = 0;
  std::vector<bool> goCalls;  // first or not, per call
  int removeCalls = 0;
  PopUpReport current;

  bool copyResident(const std::filesystem::path& dataDir, std::string_view, int number) override {
    checkedDirs.push_back(dataDir);
    return resident && number == 7778;
  }
  std::string fallbackKeyName() override { return fallback; }
  void setHotkey(std::string_view code) override { hotkey = code; }
  int setSwapFile(const std::filesystem::path& base, uint64_t imageBytes) override {
    swapBase = base;
    swapImage = imageBytes;
    return swapResult;
  }
  void setScreenFile(const std::filesystem::path& file) override { screenFile = file; }
  int goResident(bool first) override {
    goCalls.push_back(first);
    if (first && goError) return *goError;
    if (!popUps.empty()) {
      current = popUps.front();
      if (popUps.size() > 1) popUps.pop_front();
    }
    return current.status;
  }
  PopUpReport popUpReport() override { return current; }
  int removeResident() override {
    ++removeCalls;
    if (allowRemoval) throw ProgramEnd{0};
    return 7;
  }
};

}  // namespace travlex::test
