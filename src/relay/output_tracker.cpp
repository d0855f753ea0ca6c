/*
 * Follows a program's output byte by byte with a small parser whose states are ground, escape,
 * escape with intermediates, control sequence, string, and escape inside a string. feed() skips
 * runs of plain text and whole colour changes without stepping, since they change nothing tracked.
 * Each finished escape goes to escapeDone() and each finished control sequence to csiDone(), which
 * record the keypad mode, character sets, DEC and ANSI modes, scroll region, cursor style and one
 * kitty flag stack per screen. modesSequence() writes that record back out, and openSequence()
 * rebuilds whatever sequence is still open.
 */
#include "relay/output_tracker.h"

#include <algorithm>

#include "relay/plain_text.h"

namespace travlex {
namespace {

constexpr unsigned char kEsc = 0x1B, kBel = 0x07, kCan = 0x18, kSub = 0x1A;
constexpr unsigned char kShiftOut = 0x0E, kShiftIn = 0x0F;
constexpr int kMaxParams = 32;
constexpr int kMaxParamValue = 65535;
constexpr std::size_t kMaxCsiBytes = 64;

// Modes not given back as modes: the screen switches and the cursor save
// (the caller restores screen and cursor itself), column mode (it clears the
// screen), VT52 mode (it changes the whole language), origin and cursor
// visibility (they go with the cursor).
bool ReplayedDecMode(int n) {
  switch (n) {
    case 2: case 3: case 6: case 25: case 47: case 1047: case 1048: case 1049:
      return false;
    default:
      return true;
  }
}

bool AlternateScreenMode(int n) { return n == 47 || n == 1047 || n == 1049; }

void Remember(std::vector<std::pair<int, bool>>& modes, int number, bool on) {
  auto it = std::find_if(modes.begin(), modes.end(), [&](const auto& m) { return m.first == number; });
  if (it != modes.end()) modes.erase(it);
  modes.emplace_back(number, on);
}

}  // namespace

std::size_t OutputTracker::feed(std::string_view bytes) {
  // If a call starts inside a sequence, safe starts as npos, so a chunk that never reaches a
  // boundary reports 0. For example, feeding "ab\x1b[" from ground makes safe 2 after the text,
  // and the ESC and '[' leave the parser in Csi, so 2 is returned.
  std::size_t safe = atBoundary() ? 0 : std::string_view::npos;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Plain text, the bulk of any output, changes nothing here.
    if (atBoundary() && PlainText(bytes[i])) {
      while (i + 1 < bytes.size() && PlainText(bytes[i + 1])) ++i;
      safe = i + 1;
      continue;
    }
    // So does a whole colour change, nearly as common.
    if (const std::size_t sgr = atBoundary() ? ColourChangeLength(bytes, i) : 0; sgr != 0) {
      i += sgr - 1;
      safe = i + 1;
      continue;
    }
    step(static_cast<unsigned char>(bytes[i]));
    if (atBoundary()) safe = i + 1;
  }
  return safe == std::string_view::npos ? 0 : safe;
}

int OutputTracker::param(std::size_t i, int fallback) const {
  // A parameter of -1 marks an empty field, so the fallback stands in for it.
  return i < params_.size() && params_[i] >= 0 ? params_[i] : fallback;
}

void OutputTracker::step(unsigned char c) {
  // Both cancel whatever is open, a string too, as a terminal has it.
  if (c == kCan || c == kSub) {
    state_ = State::Ground;
    return;
  }
  switch (state_) {
    case State::Ground:
      // A lead byte sets how many continuation bytes (0x80–0xBF) are still due, for example 2
      // after 0xE3. Until they arrive, atBoundary() is false.
      if (utf8Left_ > 0) {
        if ((c & 0xC0) == 0x80) {
          --utf8Left_;
          return;
        }
        utf8Left_ = 0;  // a broken character ends where the next one starts
      }
      if (c == kEsc) {
        state_ = State::Escape;
        intermediates_.clear();
      } else if (c == kShiftOut) {
        shiftOut_ = true;
      } else if (c == kShiftIn) {
        shiftOut_ = false;
      } else if (c >= 0xC2 && c <= 0xDF) {
        utf8Left_ = 1;
      } else if (c >= 0xE0 && c <= 0xEF) {
        utf8Left_ = 2;
      } else if (c >= 0xF0 && c <= 0xF4) {
        utf8Left_ = 3;
      }
      return;
    case State::Escape:
      if (c == '[') {
        state_ = State::Csi;
        csiBytes_.clear();
        params_.clear();
        paramStarted_ = false;
        prefix_ = 0;
      } else if (c == ']' || c == 'P' || c == 'X' || c == '^' || c == '_') {
        state_ = State::String;
        introducer_ = static_cast<char>(c);
        // Only OSC may end with BEL. DCS, SOS, PM and APC end only with ESC \.
        stringBel_ = c == ']';
      } else if (c >= 0x20 && c <= 0x2F) {
        intermediates_ += static_cast<char>(c);
        state_ = State::EscapeIntermediate;
      } else if (c == kEsc) {
        intermediates_.clear();
      } else if (c >= 0x30 && c <= 0x7E) {
        state_ = State::Ground;
        escapeDone(c);
      }
      return;
    case State::EscapeIntermediate:
      if (c >= 0x20 && c <= 0x2F) {
        if (intermediates_.size() < 4) intermediates_ += static_cast<char>(c);
      } else if (c >= 0x30 && c <= 0x7E) {
        state_ = State::Ground;
        escapeDone(c);
      } else if (c == kEsc) {
        state_ = State::Escape;
        intermediates_.clear();
      }
      return;
    case State::Csi:
      // csiBytes_ keeps at most 64 bytes for openSequence(). Parsing of the parameters goes on
      // past that.
      if (c >= 0x20 && c <= 0x3F && csiBytes_.size() < kMaxCsiBytes) csiBytes_ += static_cast<char>(c);
      if (c >= '0' && c <= '9') {
        if (!paramStarted_) {
          params_.push_back(0);
          paramStarted_ = true;
        }
        int& p = params_.back();
        // Values are clamped at 65535, so "CSI 99999 r" records 65535.
        p = std::min(kMaxParamValue, (p < 0 ? 0 : p) * 10 + (c - '0'));
      } else if (c == ';' || c == ':') {
        // An empty field becomes -1. For example, "CSI ;5r" gives params [-1, 5], so scrollTop_ is
        // 0 and scrollBottom_ is 5.
        if (!paramStarted_) params_.push_back(-1);
        paramStarted_ = false;
        if (params_.size() > kMaxParams) params_.resize(kMaxParams);
      } else if (c >= 0x3C && c <= 0x3F) {
        // The digit and separator branches come first, so only < = > ? reach this one. A later
        // prefix byte replaces an earlier one.
        prefix_ = static_cast<char>(c);
      } else if (c >= 0x20 && c <= 0x2F) {
        if (intermediates_.size() < 4) intermediates_ += static_cast<char>(c);
      } else if (c >= 0x40 && c <= 0x7E) {
        state_ = State::Ground;
        // C0 controls other than ESC, CAN and SUB, and bytes from 0x80 up, match no branch. The
        // sequence stays open.
        csiDone(c);
      } else if (c == kEsc) {
        state_ = State::Escape;
        intermediates_.clear();
      }
      return;
    case State::String:
      if (c == kEsc) {
        state_ = State::StringEscape;
      } else if (c == kBel && stringBel_) {
        state_ = State::Ground;
      }
      return;
    case State::StringEscape:
      if (c == '\\') {
        state_ = State::Ground;
      } else {
        // Any other escape ends the string and starts a new sequence.
        state_ = State::Escape;
        intermediates_.clear();
        // The byte is stepped again in Escape state, so ESC ] … ESC [ ends the string and opens a
        // control sequence.
        step(c);
      }
      return;
  }
}

void OutputTracker::escapeDone(unsigned char final) {
  if (intermediates_.empty()) {
    switch (final) {
      case '=': keypadApp_ = true; return;
      case '>': keypadApp_ = false; return;
      case 'c': reset(true); return;
      default: return;
    }
  }
  const char first = intermediates_[0];
  // The intermediates after the first one join the final byte. For example, ESC ( 0 stores "0" in
  // slot 0. Designations starting with other intermediates are not kept.
  const int slot = first == '(' ? 0 : first == ')' ? 1 : first == '*' ? 2 : first == '+' ? 3 : -1;
  if (slot >= 0) charsets_[slot] = intermediates_.substr(1) + static_cast<char>(final);
}

void OutputTracker::csiDone(unsigned char final) {
  // A trailing separator leaves an empty last field. "CSI 5;r" becomes [5, -1], while "CSI r"
  // keeps params empty.
  if (paramStarted_ == false && !params_.empty()) params_.push_back(-1);
  if (!intermediates_.empty()) {
    if (intermediates_ == " " && final == 'q' && prefix_ == 0) cursorStyle_ = param(0, 0);
    if (intermediates_ == "!" && final == 'p') reset(false);
    return;
  }
  switch (final) {
    case 'h':
    case 'l':
      if (prefix_ == 0 || prefix_ == '?') setModes(prefix_ == '?', final == 'h');
      return;
    case 'r':
      if (prefix_ == 0) {
        scrollTop_ = param(0, 0);
        scrollBottom_ = param(1, 0);
      }
      return;
    case 'u': {
      // The stack belongs to whichever screen is active when the sequence ends. "CSI < u" and "CSI
      // < 0 u" both pop one entry, and popping an empty stack does nothing.
      KittyStack& k = kitty_[altScreen_ ? 1 : 0];
      if (prefix_ == '>') {
        k.used = true;
        k.entries.push_back(param(0, 0));
      } else if (prefix_ == '<') {
        k.used = true;
        for (int n = std::max(1, param(0, 1)); n > 0 && !k.entries.empty(); --n) k.entries.pop_back();
      } else if (prefix_ == '=') {
        k.used = true;
        const int flags = param(0, 0);
        const int how = param(1, 1);
        if (k.entries.empty()) k.entries.push_back(0);
        int& top = k.entries.back();
        // Any mode other than 2 or 3, such as 1 or 7, sets the top entry exactly.
        top = how == 2 ? (top | flags) : how == 3 ? (top & ~flags) : flags;
      }
      return;
    }
    default:
      return;
  }
}

void OutputTracker::setModes(bool dec, bool on) {
  for (std::size_t i = 0; i < params_.size(); ++i) {
    // Empty fields are skipped, so "CSI ? ; 25 h" sets only mode 25.
    if (params_[i] >= 0) setMode(params_[i], dec, on);
  }
}

void OutputTracker::setMode(int number, bool dec, bool on) {
  // Alternate-screen modes live only in altScreen_, which also chooses the kitty stack. They never
  // enter decModes_, so they are never replayed.
  if (dec && AlternateScreenMode(number)) {
    altScreen_ = on;
    return;
  }
  // Remember() moves the mode to the end of the list, which keeps the list in order of the
  // program's last changes.
  Remember(dec ? decModes_ : ansiModes_, number, on);
  if (dec && number == 6) {
    // Origin mode homes the cursor; nothing else to note.
  }
}

std::optional<bool> OutputTracker::mode(int number, bool dec) const {
  const auto& modes = dec ? decModes_ : ansiModes_;
  for (const auto& m : modes) {
    if (m.first == number) return m.second;
  }
  return std::nullopt;
}

void OutputTracker::reset(bool hard) {
  // The used flags survive a hard reset, so modesSequence() then sends a set of 0 for a stack the
  // program had touched.
  if (hard) {
    decModes_.clear();
    ansiModes_.clear();
    altScreen_ = false;
    cursorStyle_ = -1;
    kitty_[0].entries.clear();
    kitty_[1].entries.clear();
  } else {
    // A soft reset sets these back and leaves the other modes alone.
    for (int n : {6, 7, 25}) Remember(decModes_, n, n != 6);
    Remember(ansiModes_, 4, false);
  }
  keypadApp_ = false;
  for (std::string& g : charsets_) g = "B";
  shiftOut_ = false;
  scrollTop_ = scrollBottom_ = 0;
}

std::string OutputTracker::modesSequence() const {
  std::string out;
  // ANSI modes come first, then DEC modes, each in order of last change.
  for (const auto& [n, on] : ansiModes_) out += "\x1b[" + std::to_string(n) + (on ? "h" : "l");
  for (const auto& [n, on] : decModes_) {
    if (ReplayedDecMode(n)) out += "\x1b[?" + std::to_string(n) + (on ? "h" : "l");
  }
  out += keypadApp_ ? "\x1b=" : "\x1b>";
  static constexpr char kSlots[] = {'(', ')', '*', '+'};
  // All four slots are written every time, as ESC ( B and so on when nothing was designated.
  for (int i = 0; i < 4; ++i) out += std::string("\x1b") + kSlots[i] + charsets_[i];
  out += shiftOut_ ? "\x0e" : "\x0f";
  if (cursorStyle_ >= 0) out += "\x1b[" + std::to_string(cursorStyle_) + " q";
  const KittyStack& k = kitty_[altScreen_ ? 1 : 0];
  // Mode 1 sets the stack's top exactly. This is sent only for a stack the program used on the
  // current screen.
  if (k.used) out += "\x1b[=" + std::to_string(k.current()) + ";1u";
  return out;
}

std::string OutputTracker::openSequence() const {
  const std::string esc(1, static_cast<char>(kEsc));
  switch (state_) {
    case State::Ground: return {};
    case State::Escape: return esc;
    case State::EscapeIntermediate: return esc + intermediates_;
    // csiBytes_ also holds intermediates and prefix, since they fall in 0x20–0x3F, so up to 64
    // bytes of the opening come back.
    case State::Csi: return esc + "[" + csiBytes_;
    // The string's contents are not rebuilt, only its introducer.
    case State::String: return esc + introducer_;
    case State::StringEscape: return esc + introducer_ + esc;
  }
  return {};
}

std::string_view OutputTracker::neutralSequence() {
  // The view refers to a string literal, so it stays valid for the life of the program.
  return "\x1b[?9l\x1b[?1000l\x1b[?1001l\x1b[?1002l\x1b[?1003l\x1b[?1004l\x1b[?1005l"
         "\x1b[?1006l\x1b[?1015l\x1b[?1016l\x1b[?2004l\x1b[?1l\x1b>\x1b(B\x1b)B\x0f"
         "\x1b[?6l\x1b[?5l\x1b[?69l\x1b[?2026l\x1b[r\x1b[4l\x1b[0m";
}

}  // namespace travlex
