/*
 * Tests loading and saving TESTER.DAT: 33 answer lines followed by a counter line, each ended by
 * CR LF. Saving writes the answers byte for byte and the counter through CounterText. Loading
 * takes each line exactly, accepts bare LF, treats missing lines as empty and reads the counter
 * through IntegerValue. Both go to the file under t.zept whatever the current directory is, so
 * what one saves the other reads back unchanged.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/tester_file.h"
#include "support/test_pc.h"

namespace travlex {
namespace {

// 33 answer lines "A1".."A33" then the counter line, each ended by CR LF.
std::string numberedTesterFile(std::string_view counterLine) {
  std::string bytes;
  for (int k = 1; k <= 33; ++k) bytes += "A" + std::to_string(k) + "\r\n";
  return bytes + std::string(counterLine) + "\r\n";
}

TEST(TesterFile, SaveWritesTheAnswersAsHeldThenTheCounterAsNumericOutput) {
  test::TestPc t;
  for (int k = 1; k <= 33; ++k) t.app.state.tester.answers[k - 1] = "A" + std::to_string(k);
  t.app.state.tester.answers[0] = "Mary Smith   ";  // trailing blanks are kept
  t.app.state.tester.answers[4] = "";
  t.app.state.SubmissionCounter = 7;
  EXPECT_EQ(SaveTesterFile(t.app), 0);

  std::string expected = "Mary Smith   \r\n";
  for (int k = 2; k <= 33; ++k) expected += (k == 5 ? std::string() : "A" + std::to_string(k)) + "\r\n";
  // The counter 7 becomes " 7 ": a blank where a sign would go, and a blank after.
  expected += " 7 \r\n";
  EXPECT_EQ(t.readFile("TESTER.DAT"), expected);

  t.app.state.SubmissionCounter = -3;
  ASSERT_EQ(SaveTesterFile(t.app), 0);
  const std::string bytes = t.readFile("TESTER.DAT");
  EXPECT_EQ(bytes.substr(bytes.size() - 5), "-3 \r\n");
}

TEST(TesterFile, LoadReadsEveryLineExactlyAndTheCounterLast) {
  test::TestPc t;
  t.writeFile("TESTER.DAT", numberedTesterFile(" 12 "));
  LoadTesterFile(t.app);
  for (int k = 1; k <= 33; ++k) EXPECT_EQ(t.app.state.tester.answers[k - 1], "A" + std::to_string(k));
  EXPECT_EQ(t.app.state.SubmissionCounter, 12);

  // Saving what was loaded gives the same file back.
  EXPECT_EQ(SaveTesterFile(t.app), 0);
  EXPECT_EQ(t.readFile("TESTER.DAT"), numberedTesterFile(" 12 "));
}

TEST(TesterFile, LoadKeepsBlanksAndTakesBareLineFeeds) {
  test::TestPc t;
  t.writeFile("TESTER.DAT", "  Mary  \n\n(555)123-4567 \n");
  t.app.state.SubmissionCounter = 9;
  LoadTesterFile(t.app);
  EXPECT_EQ(t.app.state.tester.answers[0], "  Mary  ");
  EXPECT_EQ(t.app.state.tester.answers[1], "");
  EXPECT_EQ(t.app.state.tester.answers[2], "(555)123-4567 ");
  // A short file: the lines it lacks are empty, the missing counter reads as 0.
  for (int k = 4; k <= 33; ++k) EXPECT_EQ(t.app.state.tester.answers[k - 1], "") << k;
  // An existing file replaces every field, even those it lacks, so the preset 9 becomes 0.
  EXPECT_EQ(t.app.state.SubmissionCounter, 0);
}

TEST(TesterFile, LoadWithoutAFileChangesNothing) {
  test::TestPc t;
  t.app.state.tester.answers[3] = "kept";
  t.app.state.SubmissionCounter = 5;
  LoadTesterFile(t.app);
  EXPECT_EQ(t.app.state.tester.answers[3], "kept");
  EXPECT_EQ(t.app.state.SubmissionCounter, 5);
  EXPECT_FALSE(t.exists("TESTER.DAT"));
}

TEST(TesterFile, LoadAndSaveUseTheDataDirectoryNotTheCurrentOne) {
  test::TestPc t;
  std::filesystem::create_directories(t.drive.path() / "ELSEWHERE");
  // ChangeDir moves the current directory away from the data directory; the file must still be
  // read and written where TESTER.DAT lives.
  ASSERT_EQ(ChangeDir(t.scr, "C:\\ELSEWHERE"), 0);
  t.writeFile("TESTER.DAT", numberedTesterFile(" 4 "));
  LoadTesterFile(t.app);
  EXPECT_EQ(t.app.state.SubmissionCounter, 4);
  t.app.state.SubmissionCounter = 5;
  EXPECT_EQ(SaveTesterFile(t.app), 0);
  EXPECT_EQ(t.readFile("TESTER.DAT"), numberedTesterFile(" 5 "));
  EXPECT_FALSE(std::filesystem::exists(t.drive.path() / "ELSEWHERE" / "TESTER.DAT"));
}

TEST(TesterFile, SaveReportsAFileThatCannotBeCreated) {
  test::TestPc t;
  // A directory holding the file's name makes creation fail, and the failure comes back as the DOS
  // error code, not as an exception.
  std::filesystem::create_directory(t.zept / "TESTER.DAT");
  EXPECT_EQ(SaveTesterFile(t.app), doserr::kAccessDenied);
}

TEST(TesterFile, IntegerValueReadsNumbersAsNumericInputDoes) {
  struct Case {
    std::string_view text;
    int16_t value;
  };
  // Leading blanks are skipped, reading stops at the first non-digit, and a fraction rounds half
  // to even: 2.5 gives 2, 3.5 gives 4, -2.5 gives -2, but 2.51 gives 3. Text that is not a number
  // gives 0, and values beyond 16 bits clamp to 32767 or -32768.
  const Case cases[] = {
      {" 7 ", 7},      {"-3 ", -3},     {"", 0},        {"   ", 0},     {"NoDev", 0},
      {"    3", 3},    {"   12", 12},   {"12abc", 12},  {"+4", 4},      {"2.5", 2},
      {"3.5", 4},      {"2.51", 3},     {"-2.5", -2},   {"99999", 32767}, {"-99999", -32768},
  };
  for (const Case& c : cases) EXPECT_EQ(IntegerValue(c.text), c.value) << '"' << c.text << '"';
}

TEST(TesterFile, CounterTextHasABlankOrSignBeforeAndABlankAfter) {
  // No fixed width: the text grows with the digits.
  EXPECT_EQ(CounterText(0), " 0 ");
  EXPECT_EQ(CounterText(32767), " 32767 ");
  EXPECT_EQ(CounterText(-32768), "-32768 ");
}

}  // namespace
}  // namespace travlex
