// The hotkey names shown at the resident installation.
#include <gtest/gtest.h>

#include "app/hotkey_names.h"

namespace travlex {
namespace {

// Only the nine exact codes have a description. A code that is not on the list ("008035"), a short
// code, a code with a trailing space and the empty code all give an empty string.
TEST(HotkeyDescription, NamesEachOfTheNineCodesAndNothingElse) {
  struct Case {
    const char* code;
    const char* description;
  };
  const Case cases[] = {
      {"003057", "Both SHIFT keys and SPACE BAR"}, {"011000", "Both SHIFT keys and ALT key"},
      {"007000", "Both SHIFT keys and CTRL key"},  {"002057", "Left SHIFT key and SPACE BAR"},
      {"001057", "Right SHIFT key and SPACE BAR"}, {"010000", "Left SHIFT key and ALT key"},
      {"009000", "Right SHIFT key and ALT key"},   {"006000", "Left SHIFT key and CTRL key"},
      {"005000", "Right SHIFT key and CTRL key"},  {"X1X1X1", ""},
      {"008035", ""},                               {"3057", ""},
      {"003057 ", ""},                              {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(HotkeyDescription(c.code), c.description) << '"' << c.code << '"';
}

// Each menu text is "F", the entry's 1-based place in kHotkeyChoices, two spaces, a dash, a space
// and the description. The whole text is padded with spaces to exactly 36 characters.
TEST(HotkeyDescription, MenuTextsAreTheKeyNameAndTheDescriptionIn36Characters) {
  for (std::size_t i = 0; i < kHotkeyChoices.size(); ++i) {
    const HotkeyChoice& choice = kHotkeyChoices[i];
    std::string expected = "F" + std::to_string(i + 1) + "  - " + std::string(choice.description);
    expected.resize(36, ' ');
    EXPECT_EQ(choice.menuText, expected) << i;
  }
}

}  // namespace
}  // namespace travlex
