/*
 * Passes the program's resident-kernel calls to s.pc.resident, turning DOS names into host paths
 * with dos.resolve. Without a kernel, the calls that use it give fixed answers: 0, an empty name,
 * nothing done, 2, 7, or the default PopUpScreenState.
 */
#include "screen/resident_calls.h"

#include "machine/machine.h"

namespace travlex {
namespace {

constexpr int kNoKernel = 2;  // reported as too little memory to stay resident

std::filesystem::path HostPath(Screen& s, std::string_view dosName) {
  return s.pc.dos.resolve(dosName).host;
}

}  // namespace

int CheckResident(Screen& s, std::string_view dataDir, std::string_view name, int number) {
  if (!s.pc.resident) return 0;
  return s.pc.resident->copyResident(HostPath(s, dataDir), name, number) ? 1 : 0;
}

std::string FallbackHotkeyName(Screen& s) {
  return s.pc.resident ? s.pc.resident->fallbackKeyName() : "";
}

void SetResidentHotkey(Screen& s, std::string_view code) {
  if (s.pc.resident) s.pc.resident->setHotkey(code);
}

void SetScreenFile(Screen& s, std::string_view dosName) {
  if (s.pc.resident) s.pc.resident->setScreenFile(HostPath(s, dosName));
}

int SetSwapFile(Screen& s, std::string_view dosBase, uint64_t imageBytes) {
  if (!s.pc.resident) return kNoKernel;
  const Dos::Resolved where = s.pc.dos.resolve(dosBase);
  // A name DOS cannot resolve returns its DOS error without reaching the kernel.
  if (where.error) return where.error;
  return s.pc.resident->setSwapFile(where.host, imageBytes);
}

int GoResident(Screen& s, bool first) {
  if (!s.pc.resident) return kNoKernel;
  return s.pc.resident->goResident(first);
}

PopUpScreenState GetPopUpScreenState(Screen& s) {
  PopUpScreenState out;
  if (!s.pc.resident) return out;
  const PopUpReport r = s.pc.resident->popUpReport();
  out.videoMode = r.videoMode;
  out.status = r.status;
  out.page = r.page;
  // The kernel reports the cursor 0-based; callers get it 1-based, like the defaults.
  out.row = r.cursorRow + 1;
  out.column = r.cursorColumn + 1;
  out.cursorStart = r.cursorStart;
  out.cursorEnd = r.cursorEnd;
  return out;
}

int RemoveResident(Screen& s) {
  if (!s.pc.resident) return 7;
  return s.pc.resident->removeResident();
}

void SetVideoMode(Screen& s, int mode) {
  // Only the text modes exist here; the mode byte is what programs read back.
  s.pc.setByte(bda::kVideoMode, static_cast<uint8_t>(mode));
}

}  // namespace travlex
