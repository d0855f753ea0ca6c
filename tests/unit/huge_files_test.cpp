// Readers of data files stop at what they can use: a file of any size costs
// a bounded number of bytes read, and what is kept is what the whole-file
// reading would have given.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/tester_file.h"
#include "editor/text_files.h"
#include "forms/dat_file.h"
#include "support/test_pc.h"

namespace travlex {
namespace {
namespace fs = std::filesystem;

constexpr uint64_t kHuge = 4ull << 30;         // 4 GiB, almost all of it a hole
constexpr uint64_t kReadBound = 2ull << 20;    // far more than any reader needs

// A sparse file of kHuge bytes starting with `head`.
void WriteHuge(const fs::path& file, std::string_view head) {
  test::WriteHostFile(file, head);
  fs::resize_file(file, kHuge);
}

struct Reader {
  std::string_view name;
  std::string_view file;
  std::function<void(test::TestPc&)> read;
};

// Whatever the file holds past its head (here: zero bytes, one endless line),
// every reader reads a bounded part of it and keeps its head.
TEST(HugeFile, EveryReaderStopsAtWhatItCanUse) {
  const std::string head = "first answer\r\nsecond answer\r\n";
  const Reader readers[] = {
      {"TESTER.DAT", "TESTER.DAT",
       [](test::TestPc& t) {
         EXPECT_EQ(LoadTesterFile(t.app), 0);
         EXPECT_EQ(t.app.state.tester.answers[0], "first answer");
         EXPECT_EQ(t.app.state.tester.answers[1], "second answer");
         EXPECT_EQ(t.app.state.tester.answers[2].size(), kDatLineWidth);
       }},
      {"PROGRAM.DAT", "PROGRAM.DAT",
       [](test::TestPc& t) {
         const auto answers = ReadDatFile(t.app, "PROGRAM.DAT", kProgramAnswerCount);
         ASSERT_TRUE(answers);
         EXPECT_EQ((*answers)[0], "first answer");
         EXPECT_EQ((*answers)[2].size(), kDatLineWidth);
       }},
      {"a text", "PROBLEM.TMP",
       [](test::TestPc& t) {
         RecordBlock store(24000, 0);
         const LoadedText loaded = LOADED2(t.scr, "C:\\ZEPT\\PROBLEM.TMP", store, 20, 60, true, true);
         EXPECT_EQ(loaded.error, 0);
         EXPECT_EQ(loaded.count, 20);
         EXPECT_TRUE(loaded.full) << "more than the editor can hold is marked";
         std::string first(60, ' ');
         GetRecord(store, 0, 1, first);
         EXPECT_EQ(first.substr(0, 12), "first answer");
       }},
      {"ZEPT.000", "ZEPT.000",
       [](test::TestPc& t) {
         EXPECT_NE(LoadAppState(t.app, "C:\\ZEPT\\ZEPT.000"), "") << "refused, not read whole";
       }},
  };
  for (const Reader& r : readers) {
    SCOPED_TRACE(r.name);
    test::TestPc t;
    WriteHuge(t.zept / r.file, head);
    r.read(t);
    EXPECT_LT(t.pc.dos.bytesRead, kReadBound);
  }
}

TEST(HugeFile, ADevFileOfAnySizeIsReadToItsTwentyAnswers) {
  test::TestPc t;
  std::string head;
  for (int i = 1; i <= 25; ++i) head += "answer " + std::to_string(i) + "\r\n";
  WriteHuge(t.zept / "DEV.DAT", head);
  const LeadingLines read = ReadLeadingLines(t.scr, "C:\\ZEPT\\DEV.DAT", 20, kDatLineWidth);
  ASSERT_EQ(read.lines.size(), 20u);
  EXPECT_EQ(read.lines[19], "answer 20");
  EXPECT_TRUE(read.more);
  EXPECT_LT(t.pc.dos.bytesRead, 128u * 1024);
}

// Within its limits the streamed reader keeps exactly what reading the whole
// file and splitting it keeps, also where a line or the end-of-file mark
// falls on the boundary between two reads.
TEST(LeadingLines, AgreesWithTheWholeFileWithinItsLimits) {
  const std::string boundary(64 * 1024 - 1, 'x');
  const std::vector<std::string> contents = {
      "",
      "a",
      "a\r\nb\r\n",
      "a\rb\nc\r\n\r\n",
      "\n\n",
      "a\x1A",
      "\x1A",
      "\x1A\x1A",
      "in\x1Aside\r\n\x1A",
      boundary + "\x1A",
      boundary + "\x1A" + "tail",
      boundary + "\r\n" + "next",
      boundary + "\r",
  };
  for (const std::string& bytes : contents) {
    SCOPED_TRACE(bytes.size() > 40 ? bytes.substr(bytes.size() - 8) : bytes);
    test::TestPc t;
    t.writeFile("F.TXT", bytes);
    const LeadingLines read = ReadLeadingLines(t.scr, "F.TXT", 100, 1 << 20);
    EXPECT_EQ(read.error, 0);
    const auto views = SplitTextLines(bytes);
    EXPECT_EQ(read.lines, std::vector<std::string>(views.begin(), views.end()));
    EXPECT_FALSE(read.more);
  }
}

TEST(LeadingLines, CutsAtItsLinesAndWidthAndSaysThatMoreExists) {
  struct Case {
    std::string bytes;
    std::size_t lines, width;
    std::vector<std::string> expected;
    bool more;
  };
  const Case cases[] = {
      {"abc\r\ndef\r\n", 2, 3, {"abc", "def"}, false},
      {"abc\r\ndef\r\n\x1A", 2, 3, {"abc", "def"}, false},
      {"abcd\r\ndef\r\n", 2, 3, {"abc", "def"}, true},
      {"abc\r\ndef\r\n\r\n", 2, 3, {"abc", "def"}, true},
      {"abc\r\ndef\r\ng", 2, 3, {"abc", "def"}, true},
      {"abc\r\ndef\r\n\x1A\x1A", 2, 3, {"abc", "def"}, true},
  };
  for (const Case& c : cases) {
    test::TestPc t;
    t.writeFile("F.TXT", c.bytes);
    const LeadingLines read = ReadLeadingLines(t.scr, "F.TXT", c.lines, c.width);
    EXPECT_EQ(read.lines, c.expected);
    EXPECT_EQ(read.more, c.more) << c.bytes;
  }
}

TEST(LeadingLines, ABudgetEndsTheLookingWithinOneRead) {
  test::TestPc t;
  t.writeFile("F.TXT", std::string(1 << 20, 'x'));
  const LeadingLines read = ReadLeadingLines(t.scr, "F.TXT", 5, 10, 100);
  EXPECT_EQ(read.lines, std::vector<std::string>{std::string(10, 'x')});
  EXPECT_TRUE(read.more);
  EXPECT_LE(t.pc.dos.bytesRead, 64u * 1024);
}

TEST(LeadingLines, AFileThatCannotBeReadGivesItsError) {
  test::TestPc t;
  EXPECT_EQ(ReadLeadingLines(t.scr, "NONE.TXT", 5, 10).error, doserr::kFileNotFound);
  fs::create_directory(t.zept / "DIR.TXT");
  EXPECT_EQ(ReadLeadingLines(t.scr, "DIR.TXT", 5, 10).error, doserr::kAccessDenied);
}

}  // namespace
}  // namespace travlex
