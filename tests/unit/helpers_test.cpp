/*
 * Checks the screen helpers on table-driven cases. Text helpers change a std::string in place or
 * return a 1-based position, with 0 for no result. The record tests use a block of '.' bytes
 * holding numbered four-byte records after a six-byte offset, with three spare bytes at the end. A
 * write outside the records therefore shows as a changed dot.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/helpers.h"
#include "support/bare_pc.h"

namespace travlex {
namespace {

// The search is case-sensitive and overlapping matches count: the last "aa" in "aaa" starts at 2.
// An empty search string, a search string longer than the text, and an empty text all give 0.
TEST(TextHelpers, FindLastGivesThe1BasedStartOfTheLastMatch) {
  struct Case {
    std::string text, find;
    int position;
  };
  const Case cases[] = {
      {"a b c", " ", 4}, {"abc", "abcd", 0}, {"abcabc", "bc", 5}, {"aaa", "aa", 2},
      {"abc", "abc", 1}, {"abc", "", 0},     {"", "", 0},         {"abc", "x", 0},
      {"xab", "X", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(FindLast(c.text, c.find), c.position) << c.text << "/" << c.find;
}

// From the cases, mode 0 keeps everything, 1 trims leading characters, 2 trailing ones and 3 both.
// Tab, \x01 and \x1F are trimmed like spaces, but codes above 127 are kept. The string keeps its
// length, so only the first `count` characters mean anything afterwards.
TEST(TextHelpers, TrimmedLengthTrimsByModeAndMovesKeptCharactersToTheFront) {
  struct Case {
    std::string text;
    int mode;
    int count;
    std::string front;  // the first `count` characters afterwards
  };
  const Case cases[] = {
      {"  ab  ", 3, 2, "ab"},
      {"   ", 2, 0, ""},
      {"   ", 1, 0, ""},
      {"   ", 3, 0, ""},
      {"  ab  ", 0, 6, "  ab  "},
      {"  ab  ", 2, 4, "  ab"},
      {"  ab  ", 1, 4, "ab  "},
      {"\t\x01 x y\x1F ", 3, 3, "x y"},
      {"\xA0x\xA0", 3, 3, "\xA0x\xA0"},  // codes above 127 are kept
      {"", 3, 0, ""},
      {"ab", 3, 2, "ab"},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    const int count = TrimmedLength(text, c.mode);
    EXPECT_EQ(count, c.count) << "'" << c.text << "' mode " << c.mode;
    EXPECT_EQ(text.size(), c.text.size());
    // std::max stops a negative count from becoming a huge size_t length in substr.
    EXPECT_EQ(text.substr(0, static_cast<std::size_t>(std::max(count, 0))), c.front)
        << "'" << c.text << "' mode " << c.mode;
  }
}

// From the cases, classes is a bit set: 1 letters, 2 digits, 4 punctuation, 8 covers \x7F, 16
// codes above 127 and 32 the space. In "12 x" with 1|32, the space at position 3 comes before the
// x.
TEST(TextHelpers, FirstBadCharFindsTheFirstCharacterOfTheGivenClasses) {
  struct Case {
    std::string text;
    int classes;
    int position;
  };
  const Case cases[] = {
      {"ab1", 2, 3},   {"ab", 2, 0},      {"", 63, 0},        {"a b", 32, 2},
      {"x\x7F", 8, 2}, {"\xE9", 16, 1},   {"ab1!", 4 | 2, 3}, {"ab!1", 4, 3},
      {"abc", 1, 1},   {"12 x", 1 | 32, 3}, {"abc", 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FirstBadChar(c.text, c.classes), c.position) << c.text << " classes " << c.classes;
  }
}

// A letter is raised when the character before it is not a letter, and every other letter is
// lowered. Digits, apostrophes and codes above 127 therefore start words, as "4Th" and "Mcdonald"
// show.
TEST(TextHelpers, ProperCaseCapitalisesEveryWord) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"JOHN o'BRIEN", "John O'Brien"}, {"o'neil smith", "O'Neil Smith"},
      {"MCDONALD", "Mcdonald"},         {"", ""},
      {"x", "X"},                       {"  two  words ", "  Two  Words "},
      {"4th street", "4Th Street"},     {"ab\xE9" "cd", "Ab\xE9" "Cd"},
  };
  for (const Case& c : cases) {
    std::string text = c.in;
    ProperCase(text);
    EXPECT_EQ(text, c.out) << c.in;
  }
}

// Backquote, brace, at sign and bracket are the ASCII neighbours of a-z and A-Z, so they show that
// the range is not stretched.
TEST(TextHelpers, UpperInPlaceChangesOnlyAToZ) {
  std::string text = "abz AZ `{@[ 09 \xE4\xE9 mIxEd";
  UpperInPlace(text);
  EXPECT_EQ(text, "ABZ AZ `{@[ 09 \xE4\xE9 MIXED");
}

TEST(TextHelpers, ReverseTextReversesInPlace) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {{"abc", "cba"}, {"", ""}, {"a", "a"}, {std::string("ab\0c", 4), std::string("c\0ba", 4)}};
  for (const Case& c : cases) {
    std::string text = c.in;
    ReverseText(text);
    EXPECT_EQ(text, c.out);
  }
}

// ---- Record blocks ----

constexpr int kSize = 4;
constexpr std::size_t kOffset = 6;  // record 1 starts here

// Record n is "r", two digits and ";" at byte kOffset + (n-1)*kSize; record 7 is "r07;" at 6 + 24
// = 30.
RecordBlock numberedBlock(int records) {
  RecordBlock block(kOffset + static_cast<std::size_t>(records) * kSize + 3, '.');
  for (int n = 1; n <= records; ++n) {
    const std::string rec = "r" + std::string(n < 10 ? "0" : "") + std::to_string(n) + ";";
    std::copy(rec.begin(), rec.end(), block.begin() + static_cast<std::ptrdiff_t>(kOffset + (n - 1) * kSize));
  }
  return block;
}

std::vector<std::string> recordsOf(const RecordBlock& block, int count) {
  std::vector<std::string> out;
  for (int n = 1; n <= count; ++n) {
    std::string rec(kSize, ' ');
    GetRecord(block, kOffset, n, rec);
    out.push_back(rec);
  }
  return out;
}

TEST(Records, GetAndPutAddressRecordNAfterTheOffset) {
  RecordBlock block = numberedBlock(10);
  std::string rec(kSize, ' ');
  GetRecord(block, kOffset, 7, rec);
  EXPECT_EQ(rec, "r07;");
  PutRecord(block, kOffset, 3, "NEW!");
  EXPECT_EQ(std::string(block.begin() + kOffset + 8, block.begin() + kOffset + 12), "NEW!");
  EXPECT_EQ(std::string(block.begin(), block.begin() + kOffset), "......");
  EXPECT_EQ(recordsOf(block, 4), (std::vector<std::string>{"r01;", "r02;", "NEW!", "r04;"}));
  // The buffer's length is the record size: record 2 of 2-byte records.
  std::string two(2, ' ');
  // A 2-byte record 2 starts at kOffset + 2, which is the second half of "r01;".
  GetRecord(block, kOffset, 2, two);
  EXPECT_EQ(two, "1;");
}

// DeleteRecord moves records i+1..n down one place, so record n stays and appears twice.
// OpenRecordGap moves records i..n-1 up one place, so record i stays as a copy and the old record
// n is lost. When i equals n, nothing moves.
TEST(Records, DeleteAndGapMoveTheRightRecords) {
  enum class Op { Delete, Gap };
  struct Case {
    Op op;
    int i, n;
    std::vector<std::string> after;  // records 1-8
  };
  const Case cases[] = {
      {Op::Delete, 3, 6, {"r01;", "r02;", "r04;", "r05;", "r06;", "r06;", "r07;", "r08;"}},
      {Op::Delete, 1, 8, {"r02;", "r03;", "r04;", "r05;", "r06;", "r07;", "r08;", "r08;"}},
      {Op::Delete, 7, 8, {"r01;", "r02;", "r03;", "r04;", "r05;", "r06;", "r08;", "r08;"}},
      {Op::Delete, 5, 5, {"r01;", "r02;", "r03;", "r04;", "r05;", "r06;", "r07;", "r08;"}},
      {Op::Gap, 3, 6, {"r01;", "r02;", "r03;", "r03;", "r04;", "r05;", "r07;", "r08;"}},
      {Op::Gap, 1, 8, {"r01;", "r01;", "r02;", "r03;", "r04;", "r05;", "r06;", "r07;"}},
      {Op::Gap, 7, 8, {"r01;", "r02;", "r03;", "r04;", "r05;", "r06;", "r07;", "r07;"}},
      {Op::Gap, 5, 5, {"r01;", "r02;", "r03;", "r04;", "r05;", "r06;", "r07;", "r08;"}},
  };
  for (const Case& c : cases) {
    RecordBlock block = numberedBlock(8);
    if (c.op == Op::Delete) {
      DeleteRecord(block, kOffset, c.i, kSize, c.n);
    } else {
      OpenRecordGap(block, kOffset, c.i, kSize, c.n);
    }
    EXPECT_EQ(recordsOf(block, 8), c.after) << (c.op == Op::Delete ? "delete " : "gap ") << c.i << ".." << c.n;
    EXPECT_EQ(std::string(block.begin(), block.begin() + kOffset), "......");
    EXPECT_EQ(std::string(block.end() - 3, block.end()), "...");
  }
}

// The gap pushes r05..r19 into 6..20 and loses r20. The delete then moves 6..20 back down.
TEST(Records, GapThenPutThenDeleteGivesTheBlockBack) {
  RecordBlock block = numberedBlock(20);
  const RecordBlock before = block;
  OpenRecordGap(block, kOffset, 5, kSize, 20);
  PutRecord(block, kOffset, 5, "ins.");
  EXPECT_EQ(recordsOf(block, 6), (std::vector<std::string>{"r01;", "r02;", "r03;", "r04;", "ins.", "r05;"}));
  DeleteRecord(block, kOffset, 5, kSize, 20);
  // Only record 20 differs: it was lost to the gap and keeps the copy of 19.
  std::vector<std::string> expected = recordsOf(before, 20);
  expected[19] = "r19;";
  EXPECT_EQ(recordsOf(block, 20), expected);
}

TEST(SystemHelpers, CoprocessorIsAn80387OrLater) { EXPECT_EQ(CoprocessorType(), 3); }

// A count of 0 must not let any tick pass. The 17 to 19 window allows the one-second wait some
// rounding.
TEST(SystemHelpers, WaitRetracesWaitsAboutALineTimeEach) {
  test::BarePc r;
  WaitRetraces(r.s, 0);
  EXPECT_EQ(r.host.ticks(), 0u);
  WaitRetraces(r.s, 15700);  // about one second of scan lines
  EXPECT_GE(r.host.ticks(), 17u);
  EXPECT_LE(r.host.ticks(), 19u);
}

}  // namespace
}  // namespace travlex
