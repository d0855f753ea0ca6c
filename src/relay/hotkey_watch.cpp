#include "relay/hotkey_watch.h"

#include <algorithm>


namespace travlex {

std::optional<Hotkey> HotkeyFromCode(std::string_view code) {
  if (code.size() != 6 || !std::all_of(code.begin(), code.end(), [](char c) {
        return c >= '0' && c <= '9';
      })) {
    return std::nullopt;
  }
  auto number = [](std::string_view digits) {
    int n = 0;
    for (char c : digits) n = n * 10 + (c - '0');
    return n;
  };
  Hotkey h;
  h.shiftWord = static_cast<uint16_t>(number(code.substr(0, 3)));
  h.scan = static_cast<uint8_t>(number(code.substr(3, 3)) & 0xFF);
  if (h.shiftWord == 0 && h.scan == 0) return std::nullopt;
  return h;
}

// The PC key of an event comes from the mapping TRAVLEX's own key decoder
// uses, so both agree on every scan code. The key's own number decides, as
// the keyboard's scan code would: not the character a layout made of it.
std::optional<uint8_t> HotkeyWatch::storedScan(const KeyEvent& event) {
  KeyEvent key = event;
  key.shifted = 0;
  key.text.clear();
  const std::vector<Key> stored = PcKeysOf(key);
  if (stored.empty()) return std::nullopt;
  return stored.back().scan;
}

bool HotkeyWatch::matches(std::optional<uint8_t> stored) const {
  if (ShiftStateWord(shift_) != hotkey_.shiftWord) return false;
  return hotkey_.scan == 0 || stored == hotkey_.scan;
}

bool HotkeyWatch::releaseOfSwallowed(const KeyEvent& event) {
  if (event.action != KeyAction::Release) return false;
  const auto at = std::find(swallowed_.begin(), swallowed_.end(), KeyName{event.code, event.final});
  if (at == swallowed_.end()) return false;
  swallowed_.erase(at);
  return true;
}

HotkeyVerdict HotkeyWatch::swallow(const KeyEvent& event, HotkeyVerdict verdict) {
  const KeyName name{event.code, event.final};
  if (event.action != KeyAction::Release &&
      std::find(swallowed_.begin(), swallowed_.end(), name) == swallowed_.end()) {
    swallowed_.push_back(name);
  }
  return verdict;
}

HotkeyVerdict HotkeyWatch::feed(const KeyEvent& event) {
  ApplyKeyEvent(shift_, event);
  const std::optional<uint8_t> stored = storedScan(event);
  if (releaseOfSwallowed(event)) return HotkeyVerdict::Swallow;
  switch (state_) {
    case State::Active:
      return HotkeyVerdict::Pass;
    case State::Pending:
      // Shift keys store nothing, so they are not discarded: the program
      // keeps seeing them go up and down.
      if (!stored) return HotkeyVerdict::Pass;
      return swallow(event, HotkeyVerdict::Swallow);
    case State::Waiting:
      break;
  }
  if (!matches(stored)) return HotkeyVerdict::Pass;
  ClearHeldShifts(shift_);
  state_ = State::Pending;
  return swallow(event, HotkeyVerdict::PopUp);
}

}  // namespace travlex
