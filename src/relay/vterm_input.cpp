#include "relay/vterm_input.h"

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
  for (std::size_t i = 0; i < in.size();) {
    // Outside a sequence, plain text goes as it is.
    if (!inSequence_) {
      const std::size_t from = i;
      while (i < in.size() && ByteIs(in[i], byte_class::kAscii)) ++i;
      out_.append(in.substr(from, i - from));
      if (i == in.size()) break;
    }
    if (!character(in, i)) break;
  }
  return out_;
}

// One byte, or one whole multi-byte character; false when the rest of the
// character is still to come.
bool VtermInput::character(std::string_view in, std::size_t& at) {
  const unsigned char lead = static_cast<unsigned char>(in[at]);
  const int length = EncodedLength(lead);
  if (length == 1) {
    sequenceByte(lead);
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

// Separators are counted from any escape on, whatever libvterm makes of the
// bytes in between (controls are carried out inside a sequence, which goes
// on): cutting a little too much never harms, missing a sequence would. A
// bracket never ends one: it opens the parameters, after the escape or after
// intermediates libvterm may take or skip.
void VtermInput::sequenceByte(unsigned char c) {
  // ESC P $ q asks for a setting; that version formats its answer to one it
  // does not know with an argument of the wrong type. Without the dollar it
  // is a string libvterm ignores, and the model has no use for answers.
  if (afterDcs_ && c == '$') {
    afterDcs_ = false;
    return;
  }
  afterDcs_ = afterEscape_ && c == 'P';
  afterEscape_ = c == 0x1B;
  if (afterDcs_) {
    out_ += static_cast<char>(c);
    return;  // the string's first byte is looked at too
  }
  if (c == 0x1B || c == 0x9B) {
    inSequence_ = true;
    separators_ = 0;
  } else if (c == 0x18 || c == 0x1A) {
    inSequence_ = false;  // cancelled
  } else if (inSequence_) {
    if ((c == ';' || c == ':') && ++separators_ > kMaxSeparators) return;
    if (c >= 0x40 && c <= 0x7E && c != '[') inSequence_ = false;
  }
  out_ += static_cast<char>(c);
}

}  // namespace travlex
