/*
 * Keeps the emulated PC's BIOS state in one byte array, laid out as the BIOS data area. The
 * constructor sets up an 80x25 colour text mode, an empty keyboard ring and blank screens. The
 * keyboard ring lives inside that array, with head and tail offsets as the BIOS keeps them. The
 * clock, idling and polling go to the host when one is set; otherwise the stored tick count is the
 * clock.
 */
#include "machine/machine.h"

#include <chrono>
#include <ctime>

#include <cstdlib>

namespace travlex {

// COMSPEC wins over SHELL, and a variable set to an empty string counts as unset.
std::string Machine::commandInterpreter() {
  for (const char* var : {"COMSPEC", "SHELL"}) {
    if (const char* v = std::getenv(var); v && *v) return v;
  }
  return "/bin/sh";
}

Machine::Machine() {
  setWord(bda::kEquipment, 0x0020);  // 80x25 colour
  setByte(bda::kVideoMode, 3);
  setWord(bda::kColumns, 80);
  setWord(bda::kPageLength, kPageBytes);
  setWord(bda::kCrtcBase, 0x3D4);
  setBlinkMode(true);  // as the BIOS leaves it
  // The BIOS stores rows minus one, so 24 stands for 25 rows.
  setByte(bda::kRows, 24);
  setByte(bda::kKbdType, 0x10);  // enhanced keyboard
  // Head equal to tail means an empty ring.
  setWord(bda::kKbdHead, bda::kKbdBuffer);
  setWord(bda::kKbdTail, bda::kKbdBuffer);
  setByte(bda::kCursorShape, 7);      // end line
  setByte(bda::kCursorShape + 1, 6);  // start line
  // Every page of both buffers gets a blank cell with attribute 07h, not just the visible one.
  for (int i = 0; i < kPageBytes * kColorPages; i += 2) {
    colorVideo[i] = ' ';
    colorVideo[i + 1] = 0x07;
    monoVideo[i] = ' ';
    monoVideo[i + 1] = 0x07;
  }
}

uint16_t Machine::wordAt(int off) const {
  // Words are little-endian: the low byte sits at `off`.
  return static_cast<uint16_t>(biosData[off] | (biosData[off + 1] << 8));
}

void Machine::setWord(int off, uint16_t v) {
  biosData[off] = static_cast<uint8_t>(v & 0xFF);
  biosData[off + 1] = static_cast<uint8_t>(v >> 8);
}

void Machine::setMono(bool mono) {
  // The CRTC base is what isMono() tests, so this also switches which buffer video() returns.
  setWord(bda::kCrtcBase, mono ? 0x3B4 : 0x3D4);
  setByte(bda::kVideoMode, mono ? 7 : 3);
  setWord(bda::kEquipment, mono ? 0x0030 : 0x0020);
}

namespace {
// Slots are two bytes wide, and the last slot at 3Ch wraps back to 1Eh.
int nextSlot(int off) {
  off += 2;
  return off >= bda::kKbdBufferEnd ? bda::kKbdBuffer : off;
}
}  // namespace

bool Machine::pushKey(Key k) {
  const int tail = wordAt(bda::kKbdTail);
  const int next = nextSlot(tail);
  // One slot always stays empty, so that a full ring differs from an empty one; 16 slots hold 15
  // keys.
  if (next == wordAt(bda::kKbdHead)) {
    beep();
    return false;
  }
  biosData[tail] = k.ascii;
  biosData[tail + 1] = k.scan;
  setWord(bda::kKbdTail, static_cast<uint16_t>(next));
  return true;
}

std::optional<Key> Machine::peekKey() const {
  const int head = wordAt(bda::kKbdHead);
  if (head == wordAt(bda::kKbdTail)) return std::nullopt;
  return Key{biosData[head], biosData[head + 1]};
}

std::optional<Key> Machine::popKey() {
  std::optional<Key> k = peekKey();
  // The head only moves when a key was there.
  if (k) setWord(bda::kKbdHead, static_cast<uint16_t>(nextSlot(wordAt(bda::kKbdHead))));
  return k;
}

// Empties the ring by moving the head to the tail; the slot bytes are left as they were.
void Machine::flushKeys() { setWord(bda::kKbdHead, wordAt(bda::kKbdTail)); }

void Machine::keyPressed(Key k) {
  // The BIOS toggles the Insert state on the Ins make code and still queues
  // the key (grey Ins comes with E0h, keypad Ins with ASCII 0).
  if (k.scan == 82 && (k.ascii == 0 || k.ascii == 0xE0)) {
    setShiftFlags(shiftFlags() ^ kbd::kInsert);
  }
  // The key is queued even if the ring is full, in which case pushKey beeps and drops it.
  pushKey(k);
}

namespace {
void storeTicks(Machine& pc, uint32_t t) {
  // The 32-bit count is stored as its low word at 6Ch and its high word at 6Eh.
  pc.setWord(bda::kTicks, static_cast<uint16_t>(t & 0xFFFF));
  pc.setWord(bda::kTicks + 2, static_cast<uint16_t>(t >> 16));
}
}  // namespace

uint32_t Machine::ticks() {
  if (!host) return wordAt(bda::kTicks) | (static_cast<uint32_t>(wordAt(bda::kTicks + 2)) << 16);
  const uint32_t t = host->ticks();
  storeTicks(*this, t);
  return t;
}

void Machine::idle(std::optional<uint32_t> untilTick) {
  if (host) {
    host->idle(*this, untilTick);
  } else if (untilTick && static_cast<int32_t>(*untilTick - ticks()) > 0) {
    storeTicks(*this, *untilTick);  // nobody else would ever move the clock
  }
}

void Machine::poll() {
  if (host) host->poll(*this);
}

DateTime HostDateTime() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t t = system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  // Hundredths come from the milliseconds, so 987 ms gives 98.
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
          static_cast<int>(ms / 10)};
}

}  // namespace travlex
