#include "relay/vterm_input.h"

#include <algorithm>
#include <cstdint>

#include "relay/plain_text.h"

namespace travlex {
namespace {

constexpr int kMaxSeparators = 15;
constexpr char kReplacement[] = "\xEF\xBF\xBD";

int EncodedLength(unsigned char lead) {
  if (lead < 0xC0) return 1;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  if (lead < 0xF8) return 4;
  if (lead < 0xFC) return 5;
  if (lead < 0xFE) return 6;
  return 1;
}

bool Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// A colour change whose last parameter is a bare 38 or 48 (a colour form to
// follow, and none does).
bool AwaitsColour(int param) { return param == 38 || param == 48; }

bool EndsAwaitingColour(std::string_view sgr) {
  std::size_t k = sgr.size() - 1;  // the final m
  while (k > 0 && sgr[k - 1] >= '0' && sgr[k - 1] <= '9') --k;
  if (k == 0 || sgr[k - 1] == ':') return false;
  int value = 0;
  for (std::size_t j = k; j + 1 < sgr.size(); ++j) value = std::min(value * 10 + (sgr[j] - '0'), 1000);
  return AwaitsColour(value);
}

}  // namespace

std::string_view VtermInput::clean(std::string_view bytes) {
  std::string joined;
  std::string_view in = bytes;
  if (!held_.empty()) {
    joined = std::move(held_) + std::string(bytes);
    held_.clear();
    in = joined;
  }
  out_.clear();
  out_.reserve(in.size() + 8);
  // ASCII is looked at in place and copied a stretch at a time; only
  // multi-byte characters and surplus separators are not copied as they are.
  const char* p = in.data();
  const std::size_t n = in.size();
  std::size_t from = 0, i = 0;
  while (i < n) {
    // The bulk: text outside a sequence, digits inside one.
    if (!inSequence_) {
      while (i < n && ByteIs(p[i], byte_class::kAscii)) ++i;
    } else {
      for (; i < n && p[i] >= '0' && p[i] <= '9'; ++i) {
        afterEscape_ = afterDcs_ = false;
        if (param_ >= 0) param_ = std::min(param_ * 10 + (p[i] - '0'), 1000);
      }
    }
    if (i == n) break;
    const unsigned char c = static_cast<unsigned char>(p[i]);
    // A colour change too short to hold surplus separators passes whole.
    if (c == 0x1B && !inSequence_) {
      const std::size_t sgr = ColourChangeLength(in, i);
      if (sgr != 0 && sgr <= kMaxSeparators && !EndsAwaitingColour(in.substr(i, sgr))) {
        i += sgr;
        continue;
      }
    }
    if (c < 0x80) {
      const Verdict verdict = asciiInSequence(c);
      if (verdict != Verdict::Keep) {
        out_.append(in.substr(from, i - from));
        from = i + 1;
        if (verdict == Verdict::Guard && separators_ < kMaxSeparators) {
          out_ += ':';
          from = i;
        } else if (verdict == Verdict::Guard) {
          out_ += '\x18';
        }
      }
      ++i;
      continue;
    }
    out_.append(in.substr(from, i - from));
    if (!character(in, i)) {
      from = i;
      break;
    }
    from = i;
  }
  out_.append(in.substr(from, i - from));
  return out_;
}

// One byte, or one whole multi-byte character; false when the rest of the
// character is still to come.
bool VtermInput::character(std::string_view in, std::size_t& at) {
  const unsigned char lead = static_cast<unsigned char>(in[at]);
  const int length = EncodedLength(lead);
  if (length == 1) {
    looseByte(lead);
    ++at;
    return true;
  }
  std::size_t have = 1;
  while (have < static_cast<std::size_t>(length) && at + have < in.size() && Continuation(in[at + have])) ++have;
  if (have < static_cast<std::size_t>(length) && at + have == in.size()) {
    held_.assign(in.substr(at));
    at = in.size();
    return false;
  }
  // A character broken off shows as one replacement character (libvterm
  // would keep it open and let a later byte finish it).
  uint32_t value = lead & (0x7F >> length);
  for (std::size_t k = 1; k < have; ++k) value = value << 6 | (static_cast<unsigned char>(in[at + k]) & 0x3F);
  if (have < static_cast<std::size_t>(length) || value < 0xA0) {
    out_ += kReplacement;
  } else {
    out_.append(in.substr(at, have));
  }
  at += have;
  return true;
}

// An ASCII byte while a sequence may be open (or an escape opening one).
// Separators are counted from any escape on, whatever libvterm makes of the
// bytes in between (controls are carried out inside a sequence, which goes
// on): cutting a little too much never harms, missing a sequence would; a
// surplus one is dropped. A bracket never ends one: it opens the
// parameters, after the escape or after intermediates libvterm may take or
// skip. A colour change ending in a bare 38 or 48 makes libvterm read a
// parameter past the last (left from earlier sequences, or never set): an
// empty sub-parameter is given it (a colour form it ignores), or where no
// separator is left the change is cancelled.
//
// ESC P $ q asks for a setting; libvterm 0.1.4 formats its answer to one it
// does not know with an argument of the wrong type. Without the dollar it is
// a string libvterm ignores, and the model has no use for answers.
VtermInput::Verdict VtermInput::asciiInSequence(unsigned char c) {
  const bool afterEscape = afterEscape_;
  afterEscape_ = false;
  const bool afterDcs = afterDcs_;
  afterDcs_ = afterEscape && c == 'P';
  if (afterDcs_) return Verdict::Keep;  // the string's first byte is looked at too
  if (afterDcs && c == '$') return Verdict::Drop;
  if (c == 0x1B) {
    inSequence_ = true;
    separators_ = 0;
    afterEscape_ = true;
    param_ = -1;
  } else if (c == 0x18 || c == 0x1A) {
    inSequence_ = false;  // cancelled
  } else if (c == ';' || c == ':') {
    param_ = c == ';' && param_ >= 0 ? 0 : -1;
    return ++separators_ <= kMaxSeparators ? Verdict::Keep : Verdict::Drop;
  } else if (c == '[') {
    param_ = afterEscape ? 0 : -1;
  } else if (c >= 0x40 && c <= 0x7E) {
    inSequence_ = false;
    if (c == 'm' && AwaitsColour(param_)) return Verdict::Guard;
  } else if (c >= 0x20) {
    param_ = -1;  // a prefix or an intermediate: not a colour change
  }
  return Verdict::Keep;
}

// A byte from 0x80 on that starts no character: the eight-bit CSI opens a
// sequence; the others pass as they are.
void VtermInput::looseByte(unsigned char c) {
  if (c == 0x9B) {
    inSequence_ = true;
    separators_ = 0;
  }
  afterEscape_ = false;
  param_ = -1;  // libvterm takes no eight-bit CSI in UTF-8
  out_ += static_cast<char>(c);
}

}  // namespace travlex
