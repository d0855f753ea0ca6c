/*
 * Drives STATMSG on an emulated PC. It draws a framed message centred on column 40 around a given
 * row, then waits either for one of the allowed keys or for a number of clock ticks, and finally
 * restores the screen it covered. Each test first fills the screen with a varied pattern so that
 * any cell drawn or restored wrongly shows up. Tests that need to see the box stop the wait by
 * leaving the key script empty.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/window.h"
#include "support/test_pc.h"

namespace travlex {
namespace {

using test::TestPc;

const std::string kQuestion = "Are you sure? 'Y'es or 'N'o";  // 27 characters

// Each cell gets letter 'A' + (r + 7c) mod 26 and attribute 0x20 + (5r + c) mod 0x50, so
// neighbouring cells differ. For row 1, column 1 that is 'I' with attribute 0x26.
void FillPattern(Screen& s) {
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      WriteAt(s, std::string(1, static_cast<char>('A' + (r + c * 7) % 26)), r, c,
              static_cast<uint8_t>(0x20 + (r * 5 + c) % 0x50));
    }
  }
}

// Joins the attribute strings of all 25 rows so that one comparison covers the whole screen.
std::string AllAttrs(const Machine& pc) {
  std::string out;
  for (int r = 1; r <= 25; ++r) out += ScreenAttrs(pc, r);
  return out;
}

TEST(Statmsg, DrawsACentredBoxWhileWaitingForAnAnswer) {
  TestPc t;
  FillPattern(t.scr);
  std::string keys = "YN";
  // No key scripted: the wait stops there with the box on the screen.
  EXPECT_THROW(STATMSG(t.scr, kQuestion, keys, 24, 0x4F, 0x1E), ScriptExhausted);

  // The message row is 24, so the frame takes rows 23 to 25. With 27 characters plus a blank and a
  // border on each side the box is 31 wide, columns 25 to 55, centred on column 40.
  EXPECT_EQ(t.text(23, 25, 31), "\xDA" + std::string(29, '\xC4') + "\xBF");
  EXPECT_EQ(t.text(24, 25, 31), "\xB3 " + kQuestion + " \xB3");
  EXPECT_EQ(t.text(25, 25, 31), "\xC0" + std::string(29, '\xC4') + "\xD9");
  for (int c = 25; c <= 55; ++c) {
    const bool message = c >= 27 && c <= 53;
    // Only the 27 message cells, columns 27 to 53, take the text colour; the blanks beside them
    // and the frame take the box colour.
    EXPECT_EQ(t.attr(24, c), message ? 0x1E : 0x4F) << "column " << c;
    EXPECT_EQ(t.attr(23, c), 0x4F) << "column " << c;
    EXPECT_EQ(t.attr(25, c), 0x4F) << "column " << c;
  }
  // Columns 24 and 56 belong to the saved area but are not drawn on.
  TestPc fresh;
  FillPattern(fresh.scr);
  for (int r = 23; r <= 25; ++r) {
    for (int c : {24, 56}) {
      EXPECT_EQ(CharAt(t.scr, r, c), CharAt(fresh.scr, r, c));
      EXPECT_EQ(t.attr(r, c), fresh.attr(r, c));
    }
  }
  // Row 22, just above the frame, is left as the pattern drew it.
  EXPECT_EQ(ScreenText(t.pc, 22), ScreenText(fresh.pc, 22));
}

TEST(Statmsg, AnswerIsUpperCasedAndTheScreenRestoredExactly) {
  TestPc t;
  FillPattern(t.scr);
  const std::string text = ScreenDump(t.pc);
  const std::string attrs = AllAttrs(t.pc);
  // The allowed keys are given in lower case; STATMSG upper-cases the caller's string in place and
  // returns an upper-case answer.
  std::string keys = "yn";
  // F1, Up and 'x' are not among the allowed keys and are read past; 'n' then answers, and no key
  // is left pending.
  t.host.press(keys::F(1));
  t.host.press(keys::kUp);
  t.host.type("xn");
  EXPECT_EQ(STATMSG(t.scr, kQuestion, keys, 24, 0x4F, 0x1E), "N");
  EXPECT_EQ(keys, "YN");
  EXPECT_EQ(ScreenDump(t.pc), text);
  EXPECT_EQ(AllAttrs(t.pc), attrs);
  EXPECT_EQ(t.host.pendingKeys(), 0u);
}

TEST(Statmsg, RestoresWhatAWindowPageHoldsOnOtherPages) {
  TestPc t;
  std::string keys = "YN";
  t.host.type("y");
  // The text is written on page 3 under the message row, and the last STATMSG argument names that
  // page; substr(34, 10) below is columns 35 to 44.
  WriteAt(t.scr, "page three", 18, 35, 0x17, 3);
  EXPECT_EQ(STATMSG(t.scr, "Save this entry? 'Y'es or 'N'o", keys, 18, 0x4F, 0x1E, 0, 3), "Y");
  EXPECT_EQ(ScreenText(t.pc, 18, 3).substr(34, 10), "page three");
  EXPECT_EQ(AttrAt(t.scr, 18, 35, 3), 0x17);
}

TEST(Statmsg, WithoutKeysAnyKeyIsReadAndDiscarded) {
  TestPc t;
  FillPattern(t.scr);
  const std::string before = ScreenDump(t.pc);
  // An empty key string lets any key end the wait: F1 is consumed, the answer is empty and nothing
  // stays in the buffer.
  std::string keys;
  t.host.press(keys::F(1));
  EXPECT_EQ(STATMSG(t.scr, "Report created.", keys, 18, 0x4F, 0x1E), "");
  EXPECT_EQ(keys, "");
  EXPECT_FALSE(t.pc.peekKey());
  EXPECT_EQ(ScreenDump(t.pc), before);
}

// Types one key each time the program waits for the clock.
class TypingHost : public HeadlessHost {
 public:
  using HeadlessHost::HeadlessHost;
  // Only a wait with a target tick counts. Each one queues 'q' behind whatever is already
  // buffered, then lets the base host advance the clock.
  void idle(Machine& pc, std::optional<uint32_t> untilTick) override {
    if (untilTick) {
      pc.keyPressed(keys::Char('q'));
      ++waits;
    }
    HeadlessHost::idle(pc, untilTick);
  }
  int waits = 0;
};

TEST(Statmsg, TimedMessageLeavesKeysInTheBuffer) {
  Machine pc;
  TypingHost host(pc);
  Screen s(pc);
  // With 18 as the seventh argument the message ends by the clock at tick 18 instead of reading a
  // key. The 'a' typed before and the 'q' typed during the wait both stay, in that order.
  pc.keyPressed(keys::Char('a'));  // typed before the message
  const std::string before = ScreenDump(pc);
  std::string keys;
  EXPECT_EQ(STATMSG(s, "Please wait", keys, 12, 0x4F, 0x1E, 18), "");
  EXPECT_EQ(pc.ticks(), 18u);
  EXPECT_GE(host.waits, 1);
  ASSERT_EQ(pc.peekKey(), keys::Char('a'));
  pc.popKey();
  EXPECT_EQ(pc.peekKey(), keys::Char('q'));
  EXPECT_EQ(ScreenDump(pc), before);
}

TEST(Statmsg, OddAndEvenLengthsCentreOnColumnForty) {
  struct Case {
    std::string message;
    int frameLeft, frameRight;
  };
  // The cases fit left = 40 - (length + 4) / 2 and right = left + length + 3: "ab" gives 37 and
  // 42, "abc" gives 37 and 43, the empty message gives 38 and 41, and the text starts two columns
  // right of the left corner.
  const std::vector<Case> cases = {{"ab", 37, 42}, {"abc", 37, 43}, {"", 38, 41}};
  for (const Case& c : cases) {
    SCOPED_TRACE("message [" + c.message + "]");
    TestPc t;
    std::string keys = "Y";
    EXPECT_THROW(STATMSG(t.scr, c.message, keys, 5, 0x4F, 0x1E), ScriptExhausted);
    EXPECT_EQ(CharAt(t.scr, 4, c.frameLeft), 218);
    EXPECT_EQ(CharAt(t.scr, 4, c.frameRight), 191);
    // The cells just outside the frame keep the fresh screen's attribute, so the box is no wider
    // than expected.
    EXPECT_EQ(t.attr(4, c.frameLeft - 1), 0x07);
    EXPECT_EQ(t.attr(4, c.frameRight + 1), 0x07);
    EXPECT_EQ(t.text(5, c.frameLeft + 2, static_cast<int>(c.message.size())), c.message);
  }
}

}  // namespace
}  // namespace travlex
