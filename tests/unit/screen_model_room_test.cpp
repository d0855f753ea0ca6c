// A large output grows the model's working buffers; after the burst they go
// back (the relay's resident set must not grow with what passed), and
// nothing the model was in the middle of is lost with them.
#include <gtest/gtest.h>

#include <string>

#include "relay/screen_model.h"

namespace travlex {
namespace {

TEST(ScreenModelRoom, GivenBackAfterABurstWithoutLosingACharacterCutByARead) {
  std::string burst;
  while (burst.size() < (1u << 20)) burst += "\x1b[1;32mok\x1b[0m line of output\r\n";
  ScreenModel released(25, 80), kept(25, 80);
  for (ScreenModel* m : {&released, &kept}) {
    m->feed("\x1b[?1049h" + burst);
    m->feed("end \xe4");  // the first byte of a three-byte character
  }
  EXPECT_GE(released.roomHeld(), burst.size());
  released.releaseRoom();
  EXPECT_LT(released.roomHeld(), 4096u);
  for (ScreenModel* m : {&released, &kept}) m->feed("\xb8\xad\x1b[31m!");
  EXPECT_EQ(released.text(), kept.text());
  EXPECT_EQ(released.cursorColumn(), kept.cursorColumn());
  EXPECT_EQ(released.cell(24, 4).chars[0], 0x4E2Du);
  EXPECT_TRUE(released.cell(24, 6).pen == kept.cell(24, 6).pen);
  EXPECT_EQ(released.cell(24, 6).pen.fg.index, 1);
}

}  // namespace
}  // namespace travlex
