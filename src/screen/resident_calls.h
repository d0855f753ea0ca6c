// The resident kernel's calls as the program makes them, with DOS file names.
#pragma once

#include <string>
#include <string_view>

#include "screen/screen.h"

namespace travlex {

// 1 when a copy answering to `number` is resident for the data directory
// `dataDir` (a DOS path), else 0.
int CheckResident(Screen& s, std::string_view dataDir, std::string_view name, int number);
// The key that pops TRAVLEX up on this terminal, in words.
std::string FallbackHotkeyName(Screen& s);
// The hotkey to watch for once resident, as six digits.
void SetResidentHotkey(Screen& s, std::string_view code);
void SetScreenFile(Screen& s, std::string_view dosName);
// 0, -3 when the drive has too little room for two images, or a DOS error.
int SetSwapFile(Screen& s, std::string_view dosBase, uint64_t imageBytes);
// See ResidentPort::goResident; 2 when no kernel can hold TRAVLEX.
int GoResident(Screen& s, bool first);
struct PopUpScreenState {
  int videoMode = 3, status = 0, page = 0;
  int row = 1, column = 1;  // 1-based
  int cursorStart = 6, cursorEnd = 7;
};
PopUpScreenState GetPopUpScreenState(Screen& s);
// Comes back only when refused, with 7.
int RemoveResident(Screen& s);
void SetVideoMode(Screen& s, int mode);

}  // namespace travlex
