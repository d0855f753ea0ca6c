// The program form's view of an executable: its short file name and its
// time stamp in two-place fields.
#include <gtest/gtest.h>

#include <string>

#include "forms/executable_facts.h"

namespace travlex {
namespace {

// Each name splits at its first dot: the part before is cut or padded to eight places and the part
// after to three, so "A.B.C" keeps "B.C" as its extension and "VERYLONGNAME.TEXT" becomes
// "VERYLONG.TEX".
TEST(ExecutableFacts, FileNamesSplitAtTheFirstDotIntoEightAndThreePlaces) {
  const std::pair<std::string, std::string> cases[] = {
      {"EDIT.COM", "EDIT    .COM"},     {"MAKEFILE", "MAKEFILE.   "},   {"A.B.C", "A       .B.C"},
      {"VERYLONGNAME.TEXT", "VERYLONG.TEX"}, {".PROFILE", "        .PRO"}, {"X.", "X       .   "},
      {"", "        .   "},
  };
  for (const auto& [name, shown] : cases) EXPECT_EQ(ShortFileName(name), shown) << name;
}

TEST(ExecutableFacts, DateAndTimeFieldsHaveNoLeadingZeros) {
  // For dates a and b are month and day; for times they are hour and minute, and year goes unused.
  struct Case {
    int a, b, year;
    std::string date;
  };
  const Case dates[] = {
      {3, 5, 1994, "3 /5 /94"}, {12, 12, 1999, "12/12/99"}, {1, 31, 2005, "1 /31/05"}, {10, 1, 2000, "10/1 /00"},
  };
  // A one-digit value is followed by a space rather than led by a zero, and only the year's last
  // two digits show, so 2005 gives "05".
  for (const Case& c : dates) EXPECT_EQ(StampDate(c.a, c.b, c.year), c.date);
  const Case times[] = {{9, 5, 0, "9 :5 "}, {10, 30, 0, "10:30"}, {0, 0, 0, "0 :0 "}, {23, 59, 0, "23:59"}};
  for (const Case& c : times) EXPECT_EQ(StampTime(c.a, c.b), c.date);
}

}  // namespace
}  // namespace travlex
