/*
 * Checks that keys::ScanCodeOf gives a character its key's BIOS scan code, whatever the case or
 * shift, and that keys::F numbers function keys.
 */
#include <gtest/gtest.h>

#include "machine/keys.h"

namespace travlex {
namespace {

TEST(Keys, CharactersCarryTheirKeyScanCodes) {
  struct Case {
    uint8_t ascii;
    uint8_t scan;
  };
  const Case cases[] = {{'a', 30}, {'A', 30}, {'y', 21}, {'1', 2}, {'!', 2}, {' ', 57},
                        {13, 28},  {27, 1},   {8, 14},   {9, 15},  {22, 47} /* Ctrl-V */};
  for (const Case& c : cases) EXPECT_EQ(keys::ScanCodeOf(c.ascii), c.scan) << int(c.ascii);
}

TEST(Keys, FunctionKeysUseTheBiosScanCodes) {
  EXPECT_EQ(keys::F(1).scan, 59);
  EXPECT_EQ(keys::F(10).scan, 68);
  // F11 and F12 do not follow on from F10's 68; they jump to 133 and 134.
  EXPECT_EQ(keys::F(11).scan, 133);
  EXPECT_EQ(keys::F(12).scan, 134);
}

}  // namespace
}  // namespace travlex
