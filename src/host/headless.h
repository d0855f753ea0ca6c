// A host without a terminal: scripted keys, a virtual clock that jumps when
// the program waits, and no sleeping. Tests drive the program through it.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "machine/machine.h"

namespace travlex {

// Thrown when the program waits for a key and the script has none left.
struct ScriptExhausted {};

class HeadlessHost : public HostPort {
 public:
  explicit HeadlessHost(Machine& pc);
  ~HeadlessHost() override;
  HeadlessHost(const HeadlessHost&) = delete;
  HeadlessHost& operator=(const HeadlessHost&) = delete;

  // Keys are given to the program one at a time, when it waits for input.
  void press(Key k) { script_.push_back(k); }
  void type(std::string_view text);  // each character with its scan code
  std::size_t pendingKeys() const { return script_.size(); }

  void idle(Machine& pc, std::optional<uint32_t> untilTick) override;
  // A program polling the keyboard is waiting for input too: the next scripted
  // key arrives. Polling on after the script has run out counts as waiting
  // for a key that will never come.
  void poll(Machine& pc) override;
  static constexpr int kEmptyPollLimit = 10000;
  uint32_t ticks() override { return ticks_; }
  void advance(uint32_t n) { ticks_ += n; }
  int runProgram(Machine& pc, const std::vector<std::string>& argv) override;
  DateTime dateTime() override { return date; }

  // The date and time the program reads; it stands still unless a test moves it.
  DateTime date{1994, 3, 5, 9, 7, 4, 0};

  // Programs the machine was asked to start, and the exit status to report.
  std::vector<std::vector<std::string>> started;
  int programStatus = 0;
  // The host working directory each started program would have run in.
  std::vector<std::string> startedIn;

 private:
  void deliver(Machine& pc);

  Machine& pc_;
  std::deque<Key> script_;
  uint32_t ticks_ = 0;
  int emptyPolls_ = 0;
};

// Screen dumps for assertions: a row of page 0 as its 80 character bytes, and
// its attributes as two hex digits per cell.
std::string ScreenText(const Machine& pc, int row, int page = 0);
std::string ScreenAttrs(const Machine& pc, int row, int page = 0);
// The whole screen, rows joined by '\n', trailing blanks kept.
std::string ScreenDump(const Machine& pc, int page = 0);

}  // namespace travlex
