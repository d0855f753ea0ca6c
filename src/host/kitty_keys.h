// Key events of terminals that speak the kitty keyboard protocol, split out
// of the raw input stream. The relay feeds every read from the real terminal
// to KittyInputDecoder::feed, and after a short pause with nothing more
// arriving calls flush(); each item is then either a key event (handed to
// HotkeyWatch, then re-encoded for the program by EncodeKey), bytes to pass on
// unchanged (text outside any sequence, such as a paste), or an answer to the
// terminal query (TerminalProbe).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/kitty_key_numbers.h"

namespace travlex {

enum class KeyAction : uint8_t { Press = 1, Repeat = 2, Release = 3 };

// One key as the protocol names it: `code` with `final` 'u' is a Unicode
// code point or a private-use key number; 'A' 'B' 'C' 'D' 'H' 'F' 'P' 'Q' 'S'
// are the cursor keys, Home, End, F1, F2 and F4 (code 1); '~' keys carry
// their legacy number (Insert 2, F5 15...). Home, End and F1-F4 always come
// out in their letter form (F3 stays 13 ~, as the protocol sends it).
struct KeyEvent {
  int code = 0;
  char final = 'u';
  int shifted = 0;  // the shifted key, when the terminal reports it
  int base = 0;     // the key on a US layout, when the terminal reports it
  int mods = 0;     // kmod bits
  KeyAction action = KeyAction::Press;
  std::u32string text;

  bool operator==(const KeyEvent&) const = default;
};

bool IsModifierKey(const KeyEvent& e);  // Shift, Ctrl, Alt, Super ... alone
bool IsLockKey(const KeyEvent& e);      // Caps, Scroll and Num Lock

struct TerminalInput {
  enum class Kind : uint8_t {
    Key,         // `key`
    Passthrough, // `bytes`, to be given to the program as they came
    KittyFlags,  // `flags`: the terminal's answer to the protocol query
    DeviceAttributes,  // the terminal answered the primary attributes request
  };
  Kind kind = Kind::Key;
  KeyEvent key;
  std::string bytes;
  int flags = 0;

  bool operator==(const TerminalInput&) const = default;
};

class KittyInputDecoder {
 public:
  std::vector<TerminalInput> feed(std::string_view bytes);
  // A pause: whatever is unfinished (a lone ESC too) goes on as it came.
  std::vector<TerminalInput> flush();
  bool pending() const { return state_ != State::Ground; }

  static constexpr std::size_t kMaxSequence = 128;

 private:
  enum class State : uint8_t { Ground, Escape, Csi, Ss3 };
  void step(char c, std::vector<TerminalInput>& out);
  void finish(char final, std::vector<TerminalInput>& out);
  void passthrough(std::string_view bytes, std::vector<TerminalInput>& out);

  State state_ = State::Ground;
  std::string sequence_;  // everything since ESC
};

// Parses the body of one CSI sequence (between ESC [ and the final byte);
// false when it is not a key event.
bool ParseKeySequence(std::string_view params, char final, KeyEvent& out);

}  // namespace travlex
