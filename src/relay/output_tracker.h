// Follows what a program writes to its terminal, byte by byte, for two
// things a relay must know: where a write can stop without cutting an escape
// sequence or a UTF-8 character, and the terminal modes the program set, so
// that they can be given back after something else used the terminal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace travlex {

class OutputTracker {
 public:
  // Feeds bytes; returns how many of them end at a safe boundary (the
  // longest prefix after which nothing is left half-sent).
  std::size_t feed(std::string_view bytes);
  bool atBoundary() const { return state_ == State::Ground && utf8Left_ == 0; }
  // What puts a terminal back into the sequence or string the program left
  // open (its opening, and for a control sequence what came of it), so that
  // the rest of it is read as the program meant; empty at a boundary.
  std::string openSequence() const;

  // Sequences that give the terminal the modes seen so far, in the order the
  // program last changed them. The alternate screen, the scroll region, origin
  // mode and the cursor are the caller's (they interact with the cursor).
  std::string modesSequence() const;
  // Puts the terminal in the state a full-screen program expects to start in:
  // no mouse or paste reports, normal cursor keys and keypad, ASCII
  // character sets, whole-screen scrolling, no held-back (synchronized)
  // output, normal video, plain pen.
  static std::string_view neutralSequence();

  bool alternateScreen() const { return altScreen_; }
  bool originMode() const { return mode(6, true).value_or(false); }
  bool cursorVisible() const { return mode(25, true).value_or(true); }
  int scrollTop() const { return scrollTop_; }        // 1-based, 0: whole screen
  int scrollBottom() const { return scrollBottom_; }  // 1-based, 0: whole screen
  int cursorStyle() const { return cursorStyle_; }    // DECSCUSR value, -1: never set
  bool keypadApplication() const { return keypadApp_; }
  int kittyFlags() const { return kitty_[altScreen_ ? 1 : 0].current(); }
  // The mode's last value, when the program set it.
  std::optional<bool> mode(int number, bool dec) const;

 private:
  enum class State { Ground, Escape, EscapeIntermediate, Csi, String, StringEscape };
  struct KittyStack {
    std::vector<int> entries;
    bool used = false;
    int current() const { return entries.empty() ? 0 : entries.back(); }
  };

  void step(unsigned char c);
  void escapeDone(unsigned char final);
  void csiDone(unsigned char final);
  void setModes(bool dec, bool on);
  void setMode(int number, bool dec, bool on);
  void reset(bool hard);
  int param(std::size_t i, int fallback) const;

  State state_ = State::Ground;
  int utf8Left_ = 0;
  bool stringBel_ = false;  // OSC strings may also end with BEL
  char introducer_ = 0;     // the string's: P ] X ^ _
  std::string csiBytes_;    // of the open control sequence, for openSequence()
  std::string intermediates_;
  std::vector<int> params_;
  bool paramStarted_ = false;
  char prefix_ = 0;  // '?', '>', '<', '=' after CSI

  std::vector<std::pair<int, bool>> decModes_;   // last change last
  std::vector<std::pair<int, bool>> ansiModes_;
  bool altScreen_ = false;
  bool keypadApp_ = false;
  std::string charsets_[4] = {"B", "B", "B", "B"};
  bool shiftOut_ = false;
  int scrollTop_ = 0, scrollBottom_ = 0;
  int cursorStyle_ = -1;
  KittyStack kitty_[2];
};

}  // namespace travlex
