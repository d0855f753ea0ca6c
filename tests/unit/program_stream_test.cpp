#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "relay/program_stream.h"

namespace travlex {
namespace {

std::string Pass(ProgramStream& s, std::string_view bytes) {
  std::string written;
  s.pass(bytes, [&](std::string_view now) { written += now; });
  return written;
}

// A program opens a sequence or string and writes on past what is held:
// the terminal is left inside it. The pop-up cancels it before drawing, and
// the pop-down reopens it, so that the rest the program writes is read as
// the program meant.
TEST(ProgramStream, AnOpenSequenceOnTheTerminalIsClosedForThePopUpAndReopened) {
  const std::string filler(ProgramStream::kMaxHeld + 10, 'a');
  const struct {
    const char* kind;
    std::string opening;
    std::string reopen;
  } cases[] = {
      {"DCS", "\x1bPq", "\x1bP"},
      {"OSC", "\x1b]2;", "\x1b]"},
      {"APC", "\x1b_G", "\x1b_"},
      {"PM", "\x1b^", "\x1b^"},
      {"SOS", "\x1bX", "\x1bX"},
  };
  for (const auto& c : cases) {
    ProgramStream s;
    EXPECT_EQ(Pass(s, "$ " + c.opening), "$ ") << c.kind;
    EXPECT_EQ(Pass(s, filler), c.opening + filler) << c.kind;
    EXPECT_EQ(s.closeForPopUp(), "\x18") << c.kind;
    EXPECT_EQ(s.reopen(), c.reopen) << c.kind;
    // The program ends its string (with ST or CAN): what follows shows at once.
    EXPECT_EQ(Pass(s, "\x1b\\$ "), "\x1b\\$ ") << c.kind;
    EXPECT_EQ(s.closeForPopUp(), "") << c.kind;
    EXPECT_EQ(s.reopen(), "") << c.kind;
  }
}

// A control sequence cut by a pause the relay could not wait out: the bytes
// of it already sent come back, so its parameters still count.
TEST(ProgramStream, AnOpenControlSequenceIsReopenedWithWhatCameOfIt) {
  const std::string filler(ProgramStream::kMaxHeld + 1, 'x');
  ProgramStream s;
  // Held while it stays short: the terminal never saw it, nothing to close.
  EXPECT_EQ(Pass(s, "ok\x1b[1;3"), "ok");
  EXPECT_EQ(s.closeForPopUp(), "");
  ProgramStream t;
  EXPECT_EQ(Pass(t, "\x1b]0;"), "");
  EXPECT_EQ(Pass(t, filler), "\x1b]0;" + filler);
  EXPECT_EQ(Pass(t, "\x1b"), "");  // an escape that may be the string's end
  EXPECT_EQ(t.closeForPopUp(), "\x18");
  EXPECT_EQ(t.reopen(), "\x1b]\x1b");
}

// The program cancels its own string: the shell's output after it is not
// held as if the string went on.
TEST(ProgramStream, CancelEndsAStringForTheRelayToo) {
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"OSC", "\x1b]0;half\x18prompt$ "},
      {"DCS", "\x1bPq#0\x1aprompt$ "},
      {"APC", "\x1b_Ga=q\x18prompt$ "},
  };
  for (const auto& c : cases) {
    ProgramStream s;
    EXPECT_EQ(Pass(s, c.bytes), c.bytes) << c.what;
    EXPECT_TRUE(s.tracker().atBoundary()) << c.what;
  }
}

TEST(ProgramStream, WhatIsHeldIsGivenUpAtTheEnd) {
  ProgramStream s;
  EXPECT_EQ(Pass(s, "a\x1b[3"), "a");
  EXPECT_EQ(s.takeHeld(), "\x1b[3");
  EXPECT_EQ(s.takeHeld(), "");
}

}  // namespace
}  // namespace travlex
