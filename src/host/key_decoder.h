// Terminal input to PC keyboard events. Understands the xterm/VT legacy
// sequences and the kitty keyboard protocol; pure, so any byte stream can be
// fed to it in any chunks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/kitty_keys.h"
#include "machine/machine.h"

namespace travlex {

struct InputEvent {
  enum class Type : uint8_t {
    Key,               // a key press for the BIOS buffer
    ShiftFlags,        // `value`: new Shift/Ctrl/Alt bits (mask 0x0F) of 0040:0017
    ToggleFlags,       // `value`: lock bits of 0040:0017 to flip
    KittyFlags,        // `value`: the terminal's answer to the keyboard protocol query
    DeviceAttributes,  // the terminal answered the primary device attributes request
  };
  Type type = Type::Key;
  Key key{};
  uint8_t value = 0;

  static InputEvent Press(Key k) { return {Type::Key, k, 0}; }
  static InputEvent Shift(uint8_t flags) { return {Type::ShiftFlags, {}, flags}; }
  static InputEvent Toggle(uint8_t bits) { return {Type::ToggleFlags, {}, bits}; }
  bool operator==(const InputEvent&) const = default;
};

// The keys the BIOS stores for one key event, as a PC keyboard would give
// them (none for a release, a modifier or lock key alone, or a key a PC
// lacks; several for a key that typed several characters).
std::vector<Key> PcKeysOf(const KeyEvent& event);

class KeyDecoder {
 public:
  // Decodes what the terminal sent; an unfinished sequence waits for the
  // next call.
  std::vector<InputEvent> feed(std::string_view bytes);
  // Nothing more came for a while: a lone ESC is the Esc key, ESC [ and ESC O
  // are Alt+[ and Alt+O, anything else unfinished is dropped.
  std::vector<InputEvent> flush();
  // Bytes wait for the rest of a sequence (the caller flushes after a pause).
  bool pending() const { return state_ != State::Ground; }

  // Longest sequence kept; longer ones are swallowed whole.
  static constexpr std::size_t kMaxSequence = 64;

 private:
  enum class State : uint8_t { Ground, Escape, Csi, Ss3, LinuxFunction, Utf8 };

  void step(uint8_t b, std::vector<InputEvent>& out);
  void ground(uint8_t b, std::vector<InputEvent>& out);
  void collect(uint8_t b, std::vector<InputEvent>& out);
  void finishUtf8(std::vector<InputEvent>& out);
  void csi(char final, std::vector<InputEvent>& out);
  void ss3(char final, std::vector<InputEvent>& out);
  void keyEvent(const KeyEvent& event, std::vector<InputEvent>& out);
  void modifierKey(int code, int event, std::vector<InputEvent>& out);
  void dropStaleModifiers(int mods, std::vector<InputEvent>& out);
  void reportModifiers(std::vector<InputEvent>& out);

  State state_ = State::Ground;
  std::string sequence_;  // parameter bytes of a CSI or SS3 sequence
  bool overflow_ = false;
  bool alt_ = false;  // ESC before a UTF-8 character: Alt+character has no PC key
  int utf8Need_ = 0;
  char32_t utf8Code_ = 0;
  char32_t utf8Min_ = 0;
  uint8_t held_ = 0;      // modifier keys held, one bit per key (kitty protocol)
  uint8_t reported_ = 0;  // shift-flag bits last reported
};

}  // namespace travlex
