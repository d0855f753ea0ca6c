// The host on a real terminal: raw mode and the alternate screen while the
// program runs, page 0 drawn by difference at the end of every frame, keys
// decoded from xterm/VT sequences or the kitty keyboard protocol.
#pragma once

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/key_decoder.h"
#include "host/render.h"
#include "machine/machine.h"

namespace travlex {

// What the process that started this one already learned of the terminal,
// handed on so that the terminal is not asked again.
struct KnownTerminal {
  bool reportsEveryKey = false;  // it answered the keyboard protocol query
  TerminalColors colors;
  bool operator==(const KnownTerminal&) const = default;
};

class TerminalHost : public HostPort {
 public:
  // Takes the terminal (stdin must be one): raw mode, alternate screen, the
  // kitty keyboard protocol where the terminal answers its query. NO_COLOR or
  // a terminal without colours makes the machine a monochrome adapter.
  // overlay: drawn over another program that gets its screen back after
  // (the alternate buffer without the cursor save, nothing printed at the end).
  // known: the terminal's facts as learned before; nothing is asked then.
  explicit TerminalHost(Machine& pc, bool overlay = false, std::optional<KnownTerminal> known = std::nullopt);
  // Gives the terminal back as it was, then prints what page 0 still shows.
  ~TerminalHost() override;
  TerminalHost(const TerminalHost&) = delete;
  TerminalHost& operator=(const TerminalHost&) = delete;

  // Shows the frame, then waits for input or for the tick count to reach
  // `untilTick`. Throws ProgramEnd{128 + signal} after SIGHUP, SIGTERM or an
  // outside SIGINT, and when the terminal goes away.
  void idle(Machine& pc, std::optional<uint32_t> untilTick) override;
  // 18.2065 per second since construction.
  uint32_t ticks() override;
  // Runs argv[0] (searched in PATH) on the normal screen in cooked mode and
  // returns its exit status (128 + signal when killed), -1 when it could not
  // be started.
  int runProgram(Machine& pc, const std::vector<std::string>& argv) override;
  // The terminal reports every key press and release.
  bool reportsEveryKey() const { return kitty_; }
  // The terminal has not yet answered the questions asked at the start.
  bool answersOwed() const { return answersOwed_; }
  int columns() const { return columns_; }
  int rows() const { return rows_; }

 private:
  class Session;
  class Signals;
  using Clock = std::chrono::steady_clock;

  void negotiateKeyboard();
  // Page 0 for the normal screen: in its colours unless plain text is wanted.
  std::string screenForNormalScreen() const;
  void present(Machine& pc);
  void handleSignals();
  void refreshSize();
  bool fits() const { return columns_ >= kScreenColumns && rows_ >= kScreenRows; }
  bool readInput();
  void queue(const std::vector<InputEvent>& events);
  bool deliver(Machine& pc);
  int pollTimeout(std::optional<uint32_t> untilTick);
  bool reached(uint32_t tick);

  Machine& pc_;
  bool overlay_ = false;
  const Clock::time_point start_ = Clock::now();
  TerminalColors colors_;
  ScreenRenderer renderer_;
  KeyDecoder decoder_;
  std::deque<InputEvent> backlog_;  // decoded input the BIOS buffer had no room for yet
  Clock::time_point lastInput_{};
  int columns_ = kScreenColumns;
  int rows_ = kScreenRows;
  bool noticeShown_ = false;
  bool kitty_ = false;
  bool answersOwed_ = false;
  bool plainText_ = false;  // what stays on the normal screen goes without colours
  std::unique_ptr<Signals> signals_;
  std::unique_ptr<Session> session_;
};

}  // namespace travlex
