// The key modes of the program under the relay, followed in its output:
// DECCKM, the keypad mode, the alternate screen and the kitty keyboard flag
// stacks. The relay passes every write of the program through
// ProgramOutputFilter::feed, sends `toTerminal` to the real terminal and
// `toProgram` back to the program, and encodes keys with modes(). The
// program's own flag pushes, pops and queries never reach the real terminal:
// they would change the flags the relay itself runs the terminal with; the
// relay's own flags follow the program onto the alternate screen, whose
// stack is a separate one, and back after a full reset.
#pragma once

#include <string>
#include <string_view>

#include "host/csi_params.h"
#include "relay/key_encoder.h"

namespace travlex {

struct FilteredOutput {
  std::string toTerminal;
  std::string toProgram;  // answers to the program's queries
};

class ProgramOutputFilter {
 public:
  FilteredOutput feed(std::string_view bytes);
  // The program went quiet inside a sequence: the bytes held go on as they
  // are.
  std::string flush();
  bool pending() const { return state_ != State::Ground; }
  ProgramKeyModes modes() const;

  static constexpr std::size_t kMaxSequence = 256;

 private:
  enum class State : uint8_t { Ground, Escape, Csi };
  void step(char c, FilteredOutput& out);
  void csi(FilteredOutput& out);
  void privateModes(const CsiParams& params, bool on);
  void reset();

  State state_ = State::Ground;
  std::string sequence_;
  bool cursorKeys_ = false;
  bool keypad_ = false;
  bool alternate_ = false;
  KittyFlagStacks stacks_;
};

}  // namespace travlex
