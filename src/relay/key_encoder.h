// Key events re-encoded for the program that runs under the relay, the way
// a terminal would send them to it: legacy bytes under its cursor-key
// (DECCKM) and keypad modes, or the kitty protocol forms of the flags it
// pushed. The relay keeps one KittyFlagStacks per program, follows the
// program's output with it (push, pop, set, and the query it answers), and
// calls EncodeKey for every key the hotkey watch lets through.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "host/kitty_keys.h"

namespace travlex {

namespace kflag {
inline constexpr int kDisambiguate = 1;
inline constexpr int kEventTypes = 2;
inline constexpr int kAlternateKeys = 4;
inline constexpr int kAllKeysAsEscapes = 8;
inline constexpr int kAssociatedText = 16;
inline constexpr int kAll = 31;
// What the relay runs the real terminal with. Keys for TRAVLEX itself while
// it is up go to its KeyDecoder as EncodeKitty(event, kRelay), and its BIOS
// flag bytes are HotkeyWatch::shift().
inline constexpr int kRelay = kDisambiguate | kEventTypes | kAllKeysAsEscapes;
}  // namespace kflag

struct ProgramKeyModes {
  bool cursorKeysApplication = false;  // DECCKM
  bool keypadApplication = false;      // DECKPAM
  int kittyFlags = 0;
};

std::string EncodeKey(const KeyEvent& event, const ProgramKeyModes& modes);

// The kitty protocol forms alone (flags not 0).
std::string EncodeKitty(const KeyEvent& event, int flags);
// What a terminal without the protocol sends (nothing for releases and for
// modifier keys alone).
std::string EncodeLegacy(const KeyEvent& event, const ProgramKeyModes& modes);

// The program's stacks of flags, one for the main screen and one for the
// alternate screen, as the protocol keeps them.
class KittyFlagStacks {
 public:
  static constexpr std::size_t kDepth = 16;  // the oldest entry goes beyond

  int flags() const;
  void push(int flags);
  void pop(int count);
  // mode 1: set exactly, 2: add bits, 3: remove bits.
  void set(int flags, int mode);
  void useAlternateScreen(bool alternate) { alternate_ = alternate; }
  // The answer to the program's query CSI ? u.
  std::string queryReply() const;

 private:
  std::vector<int>& current() { return stacks_[alternate_ ? 1 : 0]; }
  const std::vector<int>& current() const { return stacks_[alternate_ ? 1 : 0]; }

  std::array<std::vector<int>, 2> stacks_;
  bool alternate_ = false;
};

}  // namespace travlex
