// The resident kernel as the machine offers it to the program: what a host
// that can stay resident around a command interpreter provides. Without one
// (a plain terminal run, most tests) the program cannot go resident.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace travlex {

// The name and number a resident copy answers to when asked whether it is there.
inline constexpr std::string_view kResidentName = "ZEPT";
inline constexpr int kResidentNumber = 7778;

// The interrupted program as the kernel found it at a pop-up.
struct PopUpReport {
  int videoMode = 3;  // above 10: a screen TRAVLEX cannot use
  int status = 0;     // 0 free, 1 busy
  int page = 0;
  int cursorRow = 0, cursorColumn = 0;  // 0-based
  int cursorStart = 6, cursorEnd = 7;
};

class ResidentPort {
 public:
  virtual ~ResidentPort() = default;
  // True when a copy is resident for `dataDir` and answers to `number`.
  virtual bool copyResident(const std::filesystem::path& dataDir, std::string_view name,
                            int number) = 0;
  // The key that pops TRAVLEX up on this terminal, in words ("Ctrl+]");
  // empty where the hotkey itself is seen.
  virtual std::string fallbackKeyName() = 0;
  // The configured hotkey as six digits (shift mask, scan code), for a
  // kernel that can see the keys held on the real keyboard.
  virtual void setHotkey(std::string_view code) { (void)code; }
  // Names the swap files (base + ".000"/".001"); `imageBytes` is what one
  // image of the application needs. 0, -3 for too little free space, or an
  // error code; the files stay unused unless the result is 0.
  virtual int setSwapFile(const std::filesystem::path& base, uint64_t imageBytes) = 0;
  virtual void setScreenFile(const std::filesystem::path& file) = 0;
  // First call: becomes resident and comes back only with an error code (the
  // next pop-up starts the program again). Later calls: pop down; they do not
  // come back either. A host that pops up in-process returns 0 or 1 at the
  // next pop-up instead.
  virtual int goResident(bool first) = 0;
  // The interrupted program as found at the latest pop-up.
  virtual PopUpReport popUpReport() = 0;
  // Removes the resident copy; comes back only when refused, with 7.
  virtual int removeResident() = 0;
};

}  // namespace travlex
