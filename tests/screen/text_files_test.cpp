/*
 * Tests that LOADED2 reads a DOS text file into fixed-width records and that SAVEED2 writes
 * records back, on an emulated PC whose drive holds the file. Each load case is a table row: the
 * file bytes, the two long-line switches, the expected lines and whether the 20-line limit was
 * reached. Every row runs on a fresh TestPc and store. Save cases store padded records with
 * PutRecord and compare the exact bytes written. A round trip checks that lines past the limit
 * stay lost after a save.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/text_files.h"
#include "support/test_pc.h"

namespace travlex {
namespace {

using test::TestPc;

// Record width for every load and save. Padded and Records use the same value, so expected and
// stored lines compare cell for cell.
constexpr int kWidth = 60;
constexpr std::string_view kFile = "C:\\ZEPT\\PROBLEM.TMP";

std::string Repeat(std::string_view piece, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += piece;
  return out;
}

std::string Lines(int n, std::string_view ending = "\r\n") {
  std::string out;
  for (int i = 1; i <= n; ++i) out += "line " + std::to_string(i) + std::string(ending);
  return out;
}

// Records 1..count as stored: every one padded to the width.
std::vector<std::string> Records(const RecordBlock& store, int count) {
  std::vector<std::string> out;
  // The buffer starts as '?' so that a GetRecord writing fewer than kWidth characters leaves
  // visible marks instead of passing as blanks.
  std::string record(kWidth, '?');
  for (int n = 1; n <= count; ++n) {
    GetRecord(store, 0, n, record);
    out.push_back(record);
  }
  return out;
}

// Stored records are blank-padded to kWidth, so expected lines are padded the same way before
// comparing: "tail" becomes "tail" and 56 blanks.
std::string Padded(std::string text) {
  text.resize(kWidth, ' ');
  return text;
}

std::vector<std::string> PaddedAll(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& l : lines) out.push_back(Padded(l));
  return out;
}

std::vector<std::string> NumberedLines(int n) {
  std::vector<std::string> out;
  for (int i = 1; i <= n; ++i) out.push_back("line " + std::to_string(i));
  return out;
}

// One load scenario. wrapLong and cutLong go straight to LOADED2, lines are the expected records
// before padding, and full is the expected LoadedText::full.
struct LoadCase {
  const char* what;
  std::string bytes;
  bool wrapLong, cutLong;
  std::vector<std::string> lines;
  bool full;
};

// In the first row, 8 copies of "abcdefgh " plus "abc" make 75 characters. Six copies fill 54
// columns and the seventh word would end at column 62, so it starts the second record. With wrap
// off, 120 characters of "ab " split at column 60 whatever the words.
const LoadCase kLoads[] = {
    {"75 characters of words wrap before the word crossing column 60",
     Repeat("abcdefgh ", 8) + "abc\r\n", true, true,
     {Repeat("abcdefgh ", 6), "abcdefgh abcdefgh abc"}, false},
    {"130 characters without spaces", Repeat("x", 130) + "\r\n", true, true,
     {Repeat("x", 60), Repeat("x", 60), Repeat("x", 10)}, false},
    {"120 characters without spaces make two full lines and no empty one",
     Repeat("x", 120) + "\r\n", true, true, {Repeat("x", 60), Repeat("x", 60)}, false},
    {"the carried part loses its leading blanks", Repeat("x", 60) + "   tail\r\n", true, true,
     {Repeat("x", 60), "tail"}, false},
    {"pieces of the width when wrap is off", Repeat("ab ", 40) + "\r\n", false, true,
     {Repeat("ab ", 20), Repeat("ab ", 20)}, false},
    {"only the first width characters when neither", Repeat("x", 130) + "\r\n", false, false,
     {Repeat("x", 60)}, false},
    {"25 short lines load as 20", Lines(25), true, true, NumberedLines(20), true},
    {"20 lines are not full", Lines(20), true, true, NumberedLines(20), false},
    {"a long 20th line is cut with the rest", Lines(19) + Repeat("y", 130) + "\r\n", true, true,
     [] {
       // The 20th record keeps only the first 60 of the 130 y's, and full is set because the line
       // limit was reached.
       auto l = NumberedLines(19);
       l.push_back(Repeat("y", 60));
       return l;
     }(),
     true},
    {"the last line needs no CR LF", "first\r\nsecond", true, true, {"first", "second"}, false},
    {"empty lines stay", "a\r\n\r\nb\r\n", true, true, {"a", "", "b"}, false},
    {"an empty file is an empty text", "", true, true, {}, false},
    {"control characters inside a line are kept", "tab\there\r\n", true, true, {"tab\there"},
     false},
};

TEST(TextFiles, LoadWrapsCutsAndStopsAtTheLineLimit) {
  for (const LoadCase& c : kLoads) {
    TestPc t;
    t.writeFile("PROBLEM.TMP", c.bytes);
    // Zero-filled for every row, so records left from an earlier row cannot leak into this one.
    RecordBlock store(24002, 0);
    // 20 is the line limit, and the returned count is how many records were filled.
    const LoadedText loaded = LOADED2(t.scr, kFile, store, 20, kWidth, c.wrapLong, c.cutLong);
    EXPECT_EQ(loaded.count, static_cast<int>(c.lines.size())) << c.what;
    EXPECT_EQ(Records(store, loaded.count), PaddedAll(c.lines)) << c.what;
    EXPECT_EQ(loaded.full, c.full) << c.what;
  }
}

TEST(TextFiles, AMissingFileLoadsNothing) {
  TestPc t;
  // Filled with 'z' so the check on store[0] shows that a missing file writes nothing into the
  // store.
  RecordBlock store(24002, 'z');
  const LoadedText loaded = LOADED2(t.scr, kFile, store, 20, kWidth, true, true);
  EXPECT_EQ(loaded.count, 0);
  EXPECT_FALSE(loaded.full);
  EXPECT_EQ(store[0], 'z');
}

struct SaveCase {
  const char* what;
  std::vector<std::string> records;
  std::string bytes;
};

// Records are stored blank-padded, so each row also checks that the padding is dropped on save.
const SaveCase kSaves[] = {
    {"count 0 gives an empty file", {}, ""},
    {"trailing blanks go, CR LF ends each line", {"abc   ", "  indented"},
     "abc\r\n  indented\r\n"},
    {"an empty line is CR LF alone", {"a", "b", "c", ""}, "a\r\nb\r\nc\r\n\r\n"},
    {"trailing tabs and control characters go", {"x\t", "y\x01\x1F ", "tab\tinside"},
     "x\r\ny\r\ntab\tinside\r\n"},
    {"a full line is written whole", {Repeat("w", 60)}, Repeat("w", 60) + "\r\n"},
};

TEST(TextFiles, SaveWritesTrimmedLinesWithCrLf) {
  for (const SaveCase& c : kSaves) {
    TestPc t;
    // The file already holds text, so the "count 0" row shows that saving replaces it rather than
    // writing over its start.
    t.writeFile("PROBLEM.TMP", "old contents that must go\r\n");
    RecordBlock store(24002, 0);
    int n = 0;
    // Records are numbered from 1, and n ends as the count handed to SAVEED2.
    for (const std::string& r : c.records) PutRecord(store, 0, ++n, Padded(r));
    // A result of 0 means the save succeeded.
    EXPECT_EQ(SAVEED2(t.scr, kFile, store, n, kWidth), 0) << c.what;
    EXPECT_EQ(t.readFile("PROBLEM.TMP"), c.bytes) << c.what;
  }
}

TEST(TextFiles, AFailedSaveSaysSoAndLeavesNoFile) {
  TestPc t;
  RecordBlock store(24002, ' ');
  // Saving into a directory that does not exist must give a nonzero result. The next check shows
  // the directory was not created under the drive's path.
  EXPECT_NE(SAVEED2(t.scr, "C:\\NOWHERE\\PROBLEM.TMP", store, 1, kWidth), 0);
  EXPECT_FALSE(std::filesystem::exists(t.drive.path() / "NOWHERE"));
}

TEST(TextFiles, TwentyFiveLinesLoadedAndSavedBecomeTwenty) {
  TestPc t;
  t.writeFile("PROBLEM.TMP", Lines(25));
  RecordBlock store(24002, 0);
  const LoadedText loaded = LOADED2(t.scr, kFile, store, 20, kWidth, true, true);
  ASSERT_EQ(SAVEED2(t.scr, kFile, store, loaded.count, kWidth), 0);
  EXPECT_EQ(t.readFile("PROBLEM.TMP"), Lines(20));
}

}  // namespace
}  // namespace travlex
