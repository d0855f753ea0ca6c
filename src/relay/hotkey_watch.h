// The resident hotkey seen on a terminal that reports every key press and
// release. The relay hands each key event from KittyInputDecoder to feed()
// before anything else: Pass sends it on (EncodeKey for the program under
// the relay, or to TRAVLEX while it is up), Swallow drops it, PopUp drops it
// and asks for the pop-up; the relay calls poppedUp() once TRAVLEX is in
// front and poppedDown() when it has gone away again.
//
// As the PC's keyboard handler does it: the shift flags follow the keys
// (ShiftState), then the shift-state word is compared whole with the
// hotkey's and, for a hotkey with a scan code, the key just stored must
// have that scan code; this runs after presses and releases alike. The
// relay hands each stored key on at once, so only the key of this very
// event can be the last one stored. On a match the held shifts are
// cleared, and that key and every key until the pop-up are discarded (and
// so are their releases, which the program never saw pressed).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "host/key_decoder.h"
#include "host/kitty_keys.h"
#include "relay/shift_state.h"

namespace travlex {

struct Hotkey {
  uint16_t shiftWord = 0;
  uint8_t scan = 0;
  bool operator==(const Hotkey&) const = default;
};

// Six decimal digits: the shift mask, then the scan code. None for a text
// that is not six digits, or for mask and scan code both 0 (no hotkey).
std::optional<Hotkey> HotkeyFromCode(std::string_view code);

enum class HotkeyVerdict : uint8_t { Pass, Swallow, PopUp };

class HotkeyWatch {
 public:
  explicit HotkeyWatch(Hotkey hotkey) : hotkey_(hotkey) {}

  HotkeyVerdict feed(const KeyEvent& event);
  void poppedUp() { state_ = State::Active; }
  void poppedDown() { state_ = State::Waiting; }

  bool pending() const { return state_ == State::Pending; }
  const ShiftState& shift() const { return shift_; }

 private:
  enum class State : uint8_t { Waiting, Pending, Active };
  struct KeyName {
    int code;
    char final;
    bool operator==(const KeyName&) const = default;
  };

  // The scan code of the key the BIOS stores for this event, if any.
  static std::optional<uint8_t> storedScan(const KeyEvent& event);
  bool matches(std::optional<uint8_t> stored) const;
  bool releaseOfSwallowed(const KeyEvent& event);
  HotkeyVerdict swallow(const KeyEvent& event, HotkeyVerdict verdict);

  Hotkey hotkey_;
  State state_ = State::Waiting;
  ShiftState shift_;
  std::vector<KeyName> swallowed_;
};

}  // namespace travlex
