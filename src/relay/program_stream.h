// The program's output on its way to the real terminal: written up to the
// last point that cuts no sequence or character, the rest held for the
// next read (an unterminated string is let go once it grows too long). It
// knows when the terminal was left inside a sequence or string the program
// opened, which TRAVLEX's pop-up must close before it draws and reopen
// afterwards. Pure: the caller writes.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "relay/output_tracker.h"

namespace travlex {

class ProgramStream {
 public:
  // An unterminated string (a runaway OSC) is passed on rather than held for ever.
  static constexpr std::size_t kMaxHeld = 65536;
  static constexpr std::string_view kCancel = "\x18";  // ends any sequence or string

  // Calls write() with what the terminal is to get now, if anything.
  template <typename Write>
  void pass(std::string_view bytes, Write write);
  // What is held, to be written when the stream ends.
  std::string takeHeld() { return std::exchange(held_, std::string()); }

  // Before anything else draws on the terminal: what closes a sequence the
  // terminal was left inside (nothing when none was); reopen() after.
  std::string closeForPopUp();
  // Once the program has the terminal again: what puts the terminal back
  // inside the sequence closed for the pop-up.
  const std::string& reopen() const { return reopen_; }

  const OutputTracker& tracker() const { return tracker_; }

 private:
  OutputTracker tracker_;
  std::string held_;       // output not yet at a boundary
  bool openSent_ = false;  // the terminal was left inside the program's sequence
  std::string reopen_;
};

template <typename Write>
void ProgramStream::pass(std::string_view bytes, Write write) {
  const std::size_t safe = tracker_.feed(bytes);
  if (safe == 0 && held_.size() + bytes.size() <= kMaxHeld) {
    held_.append(bytes);
    return;
  }
  const std::string_view now = safe == 0 ? bytes : bytes.substr(0, safe);
  if (held_.empty()) {
    write(now);
  } else {
    held_.append(now);
    write(std::string_view(held_));
    held_.clear();
  }
  openSent_ = safe == 0 && !tracker_.atBoundary();
  if (safe != 0) held_.assign(bytes.substr(safe));
}

}  // namespace travlex
