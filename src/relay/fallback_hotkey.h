// The key that pops TRAVLEX up where the terminal cannot report a chord of
// shift keys: Ctrl+] unless TRAVLEX_FALLBACK_HOTKEY names another control key.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/kitty_keys.h"

namespace travlex {

struct FallbackHotkey {
  char byte = 0x1D;  // the control character the key sends
  std::string name = "Ctrl+]";
};

// "Ctrl+X", "C-x" or "^X" for X in @, A-Z, [, \, ], ^, _ (letters in either
// case); nullopt for anything else.
std::optional<FallbackHotkey> ParseFallbackHotkey(std::string_view text);
// The setting, or Ctrl+] when it is unset or names no usable key.
FallbackHotkey FallbackHotkeyFromEnvironment();

// Whether a key event reported by the kitty keyboard protocol is the key.
bool IsFallbackKey(const KeyEvent& event, const FallbackHotkey& key);

// Finds the fallback key in what the terminal sent: as its control
// character, or in the kitty keyboard protocol's form (CSI code;5u). Keeps
// state across reads so that a key split between two reads is still seen.
// The control character is the key anywhere outside a bracketed paste, also
// right after a lone Esc or inside an unfinished sequence.
class HotkeyScanner {
 public:
  explicit HotkeyScanner(FallbackHotkey key) : key_(std::move(key)) {}
  // The number of bytes before the hotkey (all of them when it is absent);
  // `found` tells whether it came. Bytes of a sequence still open are counted
  // as passed on: the scanner holds no bytes back.
  std::size_t scan(std::string_view bytes, bool& found);

 private:
  bool kittyMatch() const;
  FallbackHotkey key_;
  enum class State { Ground, Escape, Csi, Paste } state_ = State::Ground;
  std::string csi_;    // parameters of the CSI sequence being read
  std::string paste_;  // the tail of a paste, to see its end marker
};

}  // namespace travlex
