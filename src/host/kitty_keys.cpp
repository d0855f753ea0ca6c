/*
 * Splits raw terminal input into kitty-protocol key events, the terminal's answers to the flags
 * and primary attributes queries, and bytes to pass on unchanged. feed drives each byte through
 * step, a state machine that keeps everything since ESC in sequence_. At a final byte, finish
 * turns the whole sequence into one TerminalInput, using ParseKeySequence for keys. Anything
 * unrecognised goes out through passthrough, and flush emits an unfinished sequence as bytes.
 */
#include "host/kitty_keys.h"

#include "host/csi_params.h"

#include <array>
#include <optional>

namespace travlex {
namespace {

constexpr char kEsc = '\x1b';

// Legacy numbers of '~' keys that the protocol also names by a letter.
struct TildeAlias {
  int number;
  char letter;
};
// Both the old and new numbers of Home and End land on one letter, so CSI 7 ~ and CSI 1 ~ both
// come out as final 'H', code 1.
constexpr TildeAlias kTildeAliases[] = {{kkey::kHome, 'H'}, {kkey::kHomeOld, 'H'}, {kkey::kEnd, 'F'},
                                        {kkey::kEndOld, 'F'}, {kkey::kF1, 'P'},      {kkey::kF2, 'Q'},
                                        {kkey::kF4, 'S'}};
constexpr int kTildeKeys[] = {kkey::kInsert, kkey::kDelete, kkey::kPageUp, kkey::kPageDown,
                              kkey::kF3,     kkey::kF5,     kkey::kF6,     kkey::kF7,
                              kkey::kF8,     kkey::kF9,     kkey::kF10,    kkey::kF11,
                              kkey::kF12};
constexpr std::string_view kLetterKeys = "ABCDHFPQS";
constexpr int kMaxFields = 3, kMaxSubs = 8;
// Beyond this a number ran past any code point by a digit or more.
constexpr int kMaxNumber = 0x10FFFF * 10 + 9;

// Rejects 0, UTF-16 surrogates and anything past the Unicode range.
bool ValidCodePoint(int c) { return c > 0 && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

}  // namespace

bool IsModifierKey(const KeyEvent& e) {
  return e.final == 'u' && e.code >= kkey::kLeftShift && e.code <= kkey::kIsoLevel5;
}

bool IsLockKey(const KeyEvent& e) {
  return e.final == 'u' && e.code >= kkey::kCapsLock && e.code <= kkey::kNumLock;
}

// The event is built in a local and copied to out only on success, so out is untouched whenever
// false is returned.
bool ParseKeySequence(std::string_view params, char final, KeyEvent& out) {
  const std::optional<CsiParams> parsed = SplitCsiParams(params);
  // No private marker, three fields of at most eight numbers, none beyond
  // what a code point may be.
  if (!parsed || parsed->marker != 0 || parsed->fields > kMaxFields || parsed->largest() > kMaxNumber) return false;
  const CsiParams& f = *parsed;
  for (int i = 0; i < f.fields; ++i) {
    if (f.subs[i] > kMaxSubs) return false;
  }
  KeyEvent e;
  // The second field holds the modifier parameter and the action. The parameter is 1 + bits, so
  // 1..256 spans all eight kmod bits; Ctrl+Shift arrives as 6 and gives mods 5.
  const int modParam = f.get(1, 0, 1);
  const int action = f.get(1, 1, 1);
  if (modParam < 1 || modParam > 256 || action < 1 || action > 3) return false;
  e.mods = modParam - 1;
  e.action = static_cast<KeyAction>(action);

  // The first field is the key, then its shifted and base alternates; zero in an alternate means
  // not reported, and anything else must be a valid code point.
  if (final == 'u') {
    e.code = f.get(0, 0, -1);
    if (!ValidCodePoint(e.code)) return false;
    e.shifted = f.get(0, 1, 0);
    e.base = f.get(0, 2, 0);
    if ((e.shifted && !ValidCodePoint(e.shifted)) || (e.base && !ValidCodePoint(e.base))) {
      return false;
    }
    // Each value of the third field is one code point of the key's text; a single invalid value
    // drops the whole event.
    for (int i = 0; f.fields > 2 && i < f.subs[2]; ++i) {
      const int cp = f.value[2][i];
      if (cp < 0) continue;
      if (!ValidCodePoint(cp)) return false;
      e.text += static_cast<char32_t>(cp);
    }
  } else if (f.fields > 2) {
    return false;
  } else if (final == '~') {
    const int n = f.get(0, 0, -1);
    e.final = '~';
    e.code = n;
    // For example, CSI 14;5~ becomes final 'S', code 1, mods 4: Ctrl+F4 in its letter form.
    for (const TildeAlias& a : kTildeAliases) {
      if (a.number == n) {
        e.final = a.letter;
        e.code = 1;
      }
    }
    bool known = e.final != '~';
    for (int k : kTildeKeys) known = known || k == n;
    if (!known) return false;
  } else if (final == 'E') {
    if (f.get(0, 0, 1) != 1) return false;
    e.code = kkey::kKpBegin;  // the keypad's middle key without Num Lock
  } else if (kLetterKeys.find(final) != std::string_view::npos) {
    if (f.get(0, 0, 1) != 1) return false;
    e.final = final;
    e.code = 1;
  } else {
    return false;
  }
  out = std::move(e);
  return true;
}

// state_ and sequence_ persist between calls, so a sequence split across two reads is still
// decoded as one.
std::vector<TerminalInput> KittyInputDecoder::feed(std::string_view bytes) {
  std::vector<TerminalInput> out;
  for (char c : bytes) step(c, out);
  return out;
}

std::vector<TerminalInput> KittyInputDecoder::flush() {
  std::vector<TerminalInput> out;
  if (state_ != State::Ground) passthrough(sequence_, out);
  sequence_.clear();
  state_ = State::Ground;
  return out;
}

void KittyInputDecoder::passthrough(std::string_view bytes, std::vector<TerminalInput>& out) {
  if (bytes.empty()) return;
  if (!out.empty() && out.back().kind == TerminalInput::Kind::Passthrough) {
    out.back().bytes += bytes;
    return;
  }
  TerminalInput t;
  t.kind = TerminalInput::Kind::Passthrough;
  t.bytes = std::string(bytes);
  out.push_back(std::move(t));
}

void KittyInputDecoder::step(char c, std::vector<TerminalInput>& out) {
  const auto b = static_cast<uint8_t>(c);
  switch (state_) {
    case State::Ground:
      if (c == kEsc) {
        state_ = State::Escape;
        sequence_.assign(1, c);
      } else {
        passthrough(std::string_view(&c, 1), out);
      }
      return;
    case State::Escape:
      if (c == '[' || c == 'O') {
        state_ = c == '[' ? State::Csi : State::Ss3;
        sequence_ += c;
        return;
      }
      // ESC and a byte that starts no sequence: Alt+key of a legacy
      // terminal, or pasted text; the program gets both.
      state_ = State::Ground;
      passthrough(sequence_, out);
      // Re-running the byte from Ground lets a second ESC start a fresh sequence: ESC ESC [ A
      // gives a passthrough ESC, then the Up key.
      step(c, out);
      return;
    case State::Csi:
    case State::Ss3:
      if (b >= 0x20 && b <= 0x3F && sequence_.size() < kMaxSequence) {
        sequence_ += c;
        return;
      }
      if (b >= 0x40 && b <= 0x7E) {
        finish(c, out);
        return;
      }
      // Cut short (or far too long): what came goes on as it was.
      state_ = State::Ground;
      passthrough(sequence_, out);
      sequence_.clear();
      // The interrupting byte is stepped again from Ground, so an ESC that cut the sequence short
      // starts the next one.
      step(c, out);
      return;
  }
}

void KittyInputDecoder::finish(char final, std::vector<TerminalInput>& out) {
  const bool ss3 = state_ == State::Ss3;
  state_ = State::Ground;
  std::string whole = std::move(sequence_);
  sequence_.clear();
  whole += final;
  // whole is ESC, the introducer, the parameters and the final byte; dropping the first two bytes
  // and the last leaves the parameters, so ESC [ 1;5A gives "1;5".
  const std::string_view params = std::string_view(whole).substr(2, whole.size() - 3);

  TerminalInput t;
  // Answers carry a '?' marker: CSI ? flags u reports the protocol flags, kept to the low eight
  // bits, and a '?' sequence ending in 'c' answers the primary attributes request. Other '?'
  // sequences go on to ParseKeySequence.
  if (!ss3 && !params.empty() && params[0] == '?') {
    const std::optional<CsiParams> f = SplitCsiParams(params);
    if (final == 'u' && f && f->fields == 1) {
      t.kind = TerminalInput::Kind::KittyFlags;
      t.flags = f->get(0, 0, 0) & 0xFF;
      out.push_back(std::move(t));
      return;
    }
    if (final == 'c') {
      t.kind = TerminalInput::Kind::DeviceAttributes;
      out.push_back(std::move(t));
      return;
    }
  }
  bool key = false;
  // SS3 carries no parameters, so only ESC O with a letter final is a key, such as ESC O P for F1.
  if (ss3) {
    key = params.empty() && kLetterKeys.find(final) != std::string_view::npos &&
          ParseKeySequence("", final, t.key);
  } else {
    key = ParseKeySequence(params, final, t.key);
  }
  if (!key) {
    passthrough(whole, out);
    return;
  }
  t.kind = TerminalInput::Kind::Key;
  out.push_back(std::move(t));
}

}  // namespace travlex
