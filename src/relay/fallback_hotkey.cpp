#include "relay/fallback_hotkey.h"

#include <cctype>
#include <cstdlib>

namespace travlex {
namespace {

constexpr std::string_view kPasteEnd = "\x1b[201~";

std::optional<char> ControlOf(char c) {
  const char up = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (up >= '@' && up <= '_') return static_cast<char>(up - '@');
  return std::nullopt;
}

}  // namespace

std::optional<FallbackHotkey> ParseFallbackHotkey(std::string_view text) {
  std::string_view key;
  for (std::string_view prefix : {"Ctrl+", "ctrl+", "CTRL+", "C-", "c-", "^"}) {
    if (text.size() == prefix.size() + 1 && text.substr(0, prefix.size()) == prefix) {
      key = text.substr(prefix.size());
      break;
    }
  }
  if (key.size() != 1) return std::nullopt;
  const std::optional<char> control = ControlOf(key[0]);
  // Ctrl+@ is NUL and Ctrl+M, Ctrl+I, Ctrl+[ are Enter, Tab and Esc: a
  // hotkey there would take a key every program needs.
  if (!control || *control == 0 || *control == '\r' || *control == '\t' || *control == 0x1B) {
    return std::nullopt;
  }
  const char shown = static_cast<char>(std::toupper(static_cast<unsigned char>(key[0])));
  return FallbackHotkey{*control, std::string("Ctrl+") + shown};
}

FallbackHotkey FallbackHotkeyFromEnvironment() {
  const char* v = std::getenv("TRAVLEX_FALLBACK_HOTKEY");
  if (v && *v) {
    if (auto k = ParseFallbackHotkey(v)) return *k;
  }
  return {};
}

// The fallback key as the protocol reports it: its letter with Ctrl alone
// (the lock keys do not count).
bool IsFallbackKey(const KeyEvent& event, const FallbackHotkey& key) {
  if (event.action == KeyAction::Release || event.final != 'u') return false;
  if ((event.mods & ~kmod::kLocks) != kmod::kCtrl) return false;
  int letter = key.byte + 0x40;
  if (letter >= 'A' && letter <= 'Z') letter += 'a' - 'A';
  return event.code == letter;
}

bool HotkeyScanner::kittyMatch() const {
  KeyEvent event;
  return ParseKeySequence(csi_, 'u', event) && IsFallbackKey(event, key_);
}

std::size_t HotkeyScanner::scan(std::string_view bytes, bool& found) {
  found = false;
  // Where the escape sequence being read began in this read; a sequence begun
  // in an earlier read has been passed on in part already.
  std::size_t sequenceStart = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    // The key's byte is the key wherever it stands, also after a lone Esc or
    // in a sequence it cuts short; only a paste holds it as text.
    if (c == key_.byte && state_ != State::Paste) {
      state_ = State::Ground;
      found = true;
      return i;
    }
    switch (state_) {
      case State::Ground:
        if (c == '\x1b') {
          state_ = State::Escape;
          sequenceStart = i;
        }
        break;
      case State::Escape:
        if (c == '[') {
          state_ = State::Csi;
          csi_.clear();
        } else if (c == '\x1b') {
          sequenceStart = i;
        } else {
          state_ = State::Ground;
        }
        break;
      case State::Csi:
        if (c >= 0x40 && c <= 0x7E) {
          state_ = State::Ground;
          if (c == 'u' && kittyMatch()) {
            found = true;
            return sequenceStart;  // the whole sequence is the hotkey's
          }
          if (c == '~' && csi_ == "200") {
            state_ = State::Paste;
            paste_.clear();
          }
        } else if (csi_.size() < 32) {
          csi_ += c;
        }
        break;
      case State::Paste:
        paste_ += c;
        if (paste_.size() > kPasteEnd.size()) paste_.erase(0, paste_.size() - kPasteEnd.size());
        if (paste_ == kPasteEnd) state_ = State::Ground;
        break;
    }
  }
  return bytes.size();
}

}  // namespace travlex
