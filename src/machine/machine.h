// The emulated PC: the only state the screen layer touches. One plain record
// so that a test can build a fresh PC per case and the resident mode can save it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "machine/dos.h"
#include "machine/resident_port.h"

namespace travlex {

// Offsets inside the BIOS data area (segment 0040h).
namespace bda {
inline constexpr int kEquipment = 0x10;
inline constexpr int kKbdFlags = 0x17;
inline constexpr int kKbdFlags2 = 0x18;
inline constexpr int kKbdHead = 0x1A;
inline constexpr int kKbdTail = 0x1C;
inline constexpr int kKbdBuffer = 0x1E;  // 16 two-byte slots up to 003Dh
inline constexpr int kKbdBufferEnd = 0x3E;
inline constexpr int kVideoMode = 0x49;
inline constexpr int kColumns = 0x4A;
inline constexpr int kPageLength = 0x4C;
inline constexpr int kCursorPos = 0x50;  // eight pages, column byte then row byte
inline constexpr int kCursorShape = 0x60;  // end line, then start line
inline constexpr int kActivePage = 0x62;
inline constexpr int kCrtcBase = 0x63;
inline constexpr int kModeSelect = 0x65;
inline constexpr int kTicks = 0x6C;
inline constexpr int kRows = 0x84;
inline constexpr int kKbdType = 0x96;
}  // namespace bda

// Bits of the keyboard flag byte 0040:0017.
namespace kbd {
inline constexpr uint8_t kRightShift = 0x01;
inline constexpr uint8_t kLeftShift = 0x02;
inline constexpr uint8_t kCtrl = 0x04;
inline constexpr uint8_t kAlt = 0x08;
inline constexpr uint8_t kScroll = 0x10;
inline constexpr uint8_t kNum = 0x20;
inline constexpr uint8_t kCaps = 0x40;
inline constexpr uint8_t kInsert = 0x80;
}  // namespace kbd

inline constexpr int kPageBytes = 4096;
inline constexpr int kColorPages = 8;
inline constexpr int kScreenBytes = 4000;
inline constexpr double kTicksPerSecond = 18.2065;

struct Key {
  uint8_t ascii = 0;
  uint8_t scan = 0;
  bool operator==(const Key&) const = default;
};

// Thrown to end the program from anywhere below the main loop; main() catches
// it, the host restores the terminal and leaves the last screen visible.
struct ProgramEnd {
  int code = 0;
};

enum class SpeakerEvent { Beep, Click };

// The date and time as DOS reports them: local, to the hundredth.
struct DateTime {
  int year = 1980, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0, hundredths = 0;
};
// The host system's local date and time now.
DateTime HostDateTime();

struct Machine;

// What a host does while the program waits: show the frame, then block until a
// key arrives or the tick count reaches `untilTick`.
class HostPort {
 public:
  virtual ~HostPort() = default;
  virtual void idle(Machine& pc, std::optional<uint32_t> untilTick) = 0;
  // Hands over input that has already arrived, without waiting; PollKey calls
  // it when the keyboard buffer is empty.
  virtual void poll(Machine& pc) { idle(pc, ticks()); }
  // Current tick count; a virtual clock only moves when idle() moves it.
  virtual uint32_t ticks() = 0;
  // The date and time the program reads; a virtual host sets its own.
  virtual DateTime dateTime() { return HostDateTime(); }
  // A program the machine starts (the DOS shell) takes the terminal meanwhile.
  virtual int runProgram(Machine& pc, const std::vector<std::string>& argv) = 0;
};

struct Machine {
  Machine();

  std::array<uint8_t, 256> biosData{};
  std::array<uint8_t, kPageBytes * kColorPages> colorVideo{};
  // An MDA has one page on the screen; the others back CopyPage only.
  std::array<uint8_t, kPageBytes * kColorPages> monoVideo{};
  std::vector<SpeakerEvent> speaker;
  Dos dos;
  HostPort* host = nullptr;  // not owned
  ResidentPort* resident = nullptr;  // not owned; none: cannot stay resident

  // BIOS data area accessors.
  uint8_t byteAt(int off) const { return biosData[off]; }
  void setByte(int off, uint8_t v) { biosData[off] = v; }
  uint16_t wordAt(int off) const;
  void setWord(int off, uint16_t v);

  // Video.
  bool isMono() const { return wordAt(bda::kCrtcBase) == 0x3B4; }
  void setMono(bool mono);
  uint8_t* video() { return isMono() ? monoVideo.data() : colorVideo.data(); }
  const uint8_t* video() const { return isMono() ? monoVideo.data() : colorVideo.data(); }
  const uint8_t* visiblePage() const { return video(); }
  bool blinkEnabled() const { return (byteAt(bda::kModeSelect) & 0x20) != 0; }
  void setBlinkMode(bool on) { setByte(bda::kModeSelect, on ? 0x29 : 0x09); }
  int cursorRow() const { return byteAt(bda::kCursorPos + 1); }      // 0-based
  int cursorColumn() const { return byteAt(bda::kCursorPos); }       // 0-based
  int cursorStart() const { return byteAt(bda::kCursorShape + 1) & 0x1F; }
  int cursorEnd() const { return byteAt(bda::kCursorShape) & 0x1F; }
  bool cursorVisible() const { return (byteAt(bda::kCursorShape + 1) & 0x20) == 0; }

  // Keyboard: the BIOS ring buffer holds 15 keys.
  bool pushKey(Key k);  // false (and a beep) when the buffer is full
  std::optional<Key> peekKey() const;
  std::optional<Key> popKey();
  void flushKeys();
  // A host reports a key press as the keyboard interrupt would see it.
  void keyPressed(Key k);
  uint8_t shiftFlags() const { return byteAt(bda::kKbdFlags); }
  void setShiftFlags(uint8_t flags) { setByte(bda::kKbdFlags, flags); }

  // Clock. Without a host the tick count in 0040:006C is the clock, and it
  // jumps forward when the program waits on it.
  uint32_t ticks();  // refreshes 0040:006C from the host clock
  void idle(std::optional<uint32_t> untilTick);
  void poll();  // lets the host deliver input that is already there

  DateTime dateTime() const { return host ? host->dateTime() : HostDateTime(); }

  // Starts a program and waits for it; -1 when it cannot be started.
  int exec(const std::vector<std::string>& argv) { return host ? host->runProgram(*this, argv) : -1; }
  // The command interpreter to start: COMSPEC, else SHELL, else /bin/sh.
  static std::string commandInterpreter();

  void beep() { speaker.push_back(SpeakerEvent::Beep); }
  void click() { speaker.push_back(SpeakerEvent::Click); }
};

}  // namespace travlex
