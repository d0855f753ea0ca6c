#include "relay/program_key_modes.h"

#include <optional>

#include "host/csi_params.h"
#include "relay/terminal_probe.h"

namespace travlex {
namespace {

constexpr int kCursorKeysMode = 1;
constexpr int kAlternateScreens[] = {47, 1047, 1049};

}  // namespace

ProgramKeyModes ProgramOutputFilter::modes() const {
  return ProgramKeyModes{cursorKeys_, keypad_, stacks_.flags()};
}

FilteredOutput ProgramOutputFilter::feed(std::string_view bytes) {
  FilteredOutput out;
  for (char c : bytes) step(c, out);
  return out;
}

std::string ProgramOutputFilter::flush() {
  std::string held;
  if (state_ != State::Ground) held.swap(sequence_);
  state_ = State::Ground;
  return held;
}

void ProgramOutputFilter::reset() {
  cursorKeys_ = false;
  keypad_ = false;
  alternate_ = false;
  stacks_ = KittyFlagStacks();
}

void ProgramOutputFilter::step(char c, FilteredOutput& out) {
  const auto b = static_cast<uint8_t>(c);
  switch (state_) {
    case State::Ground:
      if (c == '\x1b') {
        state_ = State::Escape;
        sequence_.assign(1, c);
      } else {
        out.toTerminal += c;
      }
      return;
    case State::Escape:
      if (c == '[') {
        state_ = State::Csi;
        sequence_ += c;
        return;
      }
      state_ = State::Ground;
      out.toTerminal += sequence_;
      if (c == '\x1b') {
        step(c, out);
        return;
      }
      if (c == '=') keypad_ = true;
      if (c == '>') keypad_ = false;
      out.toTerminal += c;
      // A full reset empties the terminal's flag stacks too.
      if (c == 'c') {
        reset();
        out.toTerminal += kEnableKeys;
      }
      return;
    case State::Csi:
      sequence_ += c;
      if (b >= 0x40 && b <= 0x7E) {
        state_ = State::Ground;
        csi(out);
      } else if (b < 0x20 || b > 0x3F || sequence_.size() > kMaxSequence) {
        // Not a sequence this filter knows: it goes on untouched.
        state_ = State::Ground;
        out.toTerminal += sequence_;
      }
      return;
  }
}

void ProgramOutputFilter::privateModes(const CsiParams& params, bool on) {
  for (int i = 0; i < params.fields; ++i) {
    const int mode = params.get(i, 0, -1);
    if (mode == kCursorKeysMode) cursorKeys_ = on;
    for (int alt : kAlternateScreens) {
      if (mode == alt) alternate_ = on;
    }
  }
  stacks_.useAlternateScreen(alternate_);
}

void ProgramOutputFilter::csi(FilteredOutput& out) {
  const char final = sequence_.back();
  const std::string_view params = std::string_view(sequence_).substr(2, sequence_.size() - 3);
  const char marker = params.empty() ? 0 : params[0];
  const std::optional<CsiParams> p = SplitCsiParams(params);
  if (final == 'u' && (marker == '>' || marker == '<' || marker == '=' || marker == '?')) {
    const int first = p ? p->get(0, 0, -1) : -1;
    switch (marker) {
      case '>': stacks_.push(first < 0 ? 0 : first); break;
      case '<': stacks_.pop(first < 0 ? 1 : first); break;
      case '=': stacks_.set(first < 0 ? 0 : first, p ? p->get(1, 0, 1) : 1); break;
      default: out.toProgram += stacks_.queryReply(); break;
    }
    return;  // the real terminal keeps the relay's own flags
  }
  if (marker == '?' && (final == 'h' || final == 'l') && p) {
    const bool wasAlternate = alternate_;
    privateModes(*p, final == 'h');
    // The terminal keeps one stack of key flags per screen: the relay's own
    // go onto the alternate screen's with the program, and come off again
    // before it leaves, so that the main screen's are the relay's again.
    if (alternate_ && !wasAlternate) {
      out.toTerminal += sequence_;
      out.toTerminal += kEnableKeys;
      return;
    }
    if (wasAlternate && !alternate_) out.toTerminal += kDisableKeys;
  }
  if (final == 'p' && params == "!") {  // soft reset
    cursorKeys_ = false;
    keypad_ = false;
  }
  out.toTerminal += sequence_;
}

}  // namespace travlex
