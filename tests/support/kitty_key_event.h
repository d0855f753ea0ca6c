// The one key a kitty keyboard sequence stands for, as the relay decodes it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/kitty_keys.h"

namespace travlex {

inline KeyEvent Event(const std::string& sequence) {
  KittyInputDecoder d;
  std::vector<TerminalInput> items = d.feed(sequence);
  EXPECT_EQ(items.size(), 1u) << testing::PrintToString(sequence);
  EXPECT_EQ(items.at(0).kind, TerminalInput::Kind::Key) << testing::PrintToString(sequence);
  return items.at(0).key;
}

}  // namespace travlex
