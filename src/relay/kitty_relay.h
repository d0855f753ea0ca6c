// The relay's keyboard where the real terminal reports every key press and
// release: each read from the terminal goes through fromTerminal(), which
// follows the shift keys, watches for the hotkey (and for the fallback key,
// which keeps working) and gives back the bytes the program is to read,
// encoded the way the program asked for in its own output (fromProgram()).
// Pure: the relay does the reading, writing and timing.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "relay/fallback_hotkey.h"
#include "relay/hotkey_watch.h"
#include "host/kitty_keys.h"
#include "relay/program_key_modes.h"

namespace travlex {

struct RoutedKeys {
  std::string toProgram;
  bool popUp = false;
  bool operator==(const RoutedKeys&) const = default;
};

class KittyRelay {
 public:
  // No hotkey: the fallback key alone pops up.
  KittyRelay(std::optional<Hotkey> hotkey, FallbackHotkey fallback)
      : watching_(hotkey.has_value()), watch_(hotkey.value_or(Hotkey{})), fallback_(std::move(fallback)) {}

  RoutedKeys fromTerminal(std::string_view bytes);
  // A pause with a sequence still open: what was held goes on as it came.
  RoutedKeys flush();
  bool pending() const { return decoder_.pending(); }
  bool programPending() const { return output_.pending(); }

  FilteredOutput fromProgram(std::string_view bytes) { return output_.feed(bytes); }
  std::string flushProgram() { return output_.flush(); }

  void poppedUp() { watch_.poppedUp(); }
  void poppedDown() { watch_.poppedDown(); }
  const ShiftState& shift() const { return watch_.shift(); }

 private:
  void route(const std::vector<TerminalInput>& inputs, RoutedKeys& out);
  bool isFallback(const KeyEvent& event) const;

  KittyInputDecoder decoder_;
  bool watching_;
  HotkeyWatch watch_;
  ProgramOutputFilter output_;
  FallbackHotkey fallback_;
};

}  // namespace travlex
