#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "relay/fallback_hotkey.h"
#include "relay/terminal_answers.h"
#include "relay/terminal_probe.h"

namespace travlex {
namespace {

using Clock = TerminalAnswers::Clock;
using std::chrono::milliseconds;

Clock::time_point At(int ms) { return Clock::time_point{} + milliseconds(ms); }

// What the terminal sent, and when.
struct Read {
  int ms;
  std::string bytes;
};

// Feeds the reads, giving the filter its pauses as a loop would between
// them; the keys the program gets and the answers taken out.
SortedInput FeedReads(TerminalAnswers& t, const std::vector<Read>& reads, int endMs) {
  SortedInput all;
  auto add = [&](const SortedInput& in) {
    all.keys += in.keys;
    all.answers.insert(all.answers.end(), in.answers.begin(), in.answers.end());
  };
  for (const Read& r : reads) {
    if (const auto at = t.wakeAt(); at && *at <= At(r.ms)) add(t.flush(*at));
    add(t.feed(r.bytes, At(r.ms)));
  }
  if (const auto at = t.wakeAt(); at && *at <= At(endMs)) add(t.flush(*at));
  return all;
}

// The relay's questions at start: the cursor, then the keyboard protocol
// and the attributes. The answers come on a slow link after the waits for
// them ended and the user began typing.
TEST(TerminalAnswers, LateAnswersNeverReachTheProgram) {
  const struct {
    const char* what;
    std::vector<Read> reads;
    std::string keys;
    std::vector<Question> answered;
  } cases[] = {
      {"all at once, 0.35 s late, after typing",
       {{100, "ec"}, {350, "\x1b[12;1R\x1b[?62;22c"}, {400, "ho\r"}},
       "echo\r",
       {Question::CursorPosition, Question::DeviceAttributes}},
      {"1.5 s late, each answer in its own read",
       {{300, "ls"}, {1500, "\x1b[3;7R"}, {1510, "\x1b[?0u"}, {1520, "\x1b[?62;4c"}, {1600, "\r"}},
       "ls\r",
       {Question::CursorPosition, Question::KeyboardFlags, Question::DeviceAttributes}},
      {"an answer cut by the link, its parts far apart",
       {{350, "\x1b[?6"}, {900, "2;22"}, {1200, "cx"}},
       "x",
       {Question::DeviceAttributes}},
      {"keys around an answer in the same read",
       {{360, "a\x1b[5;1Rb"}},
       "ab",
       {Question::CursorPosition}},
      {"a lone Esc typed while answers are awaited is the Esc key",
       {{100, "\x1b"}, {200, ":q\r"}},
       "\x1b:q\r",
       {}},
      {"a cursor key typed meanwhile stays a key",
       {{100, "\x1b[A\x1b[1;5D"}},
       "\x1b[A\x1b[1;5D",
       {}},
      {"Alt with a key", {{100, "\x1bx"}}, "\x1bx", {}},
  };
  for (const auto& c : cases) {
    TerminalAnswers t;
    t.ask(Question::CursorPosition);
    t.ask(Question::KeyboardFlags);
    t.ask(Question::DeviceAttributes);
    const SortedInput got = FeedReads(t, c.reads, 5000);
    EXPECT_EQ(got.keys, c.keys) << c.what;
    std::vector<Question> answered;
    for (const Answer& a : got.answers) answered.push_back(a.question);
    EXPECT_EQ(answered, c.answered) << c.what;
  }
}

TEST(TerminalAnswers, AnswersCarryWhatTheyTell) {
  TerminalAnswers t;
  const int cursor = t.ask(Question::CursorPosition);
  const int flags = t.ask(Question::KeyboardFlags);
  const SortedInput got = t.feed("\x1b[24;80R\x1b[?5u", At(0));
  ASSERT_EQ(got.answers.size(), 2u);
  EXPECT_EQ(got.answers[0], (Answer{Question::CursorPosition, cursor, 24, 80, 0}));
  EXPECT_EQ(got.answers[1], (Answer{Question::KeyboardFlags, flags, 0, 0, 5}));
  EXPECT_FALSE(t.waiting());
}

// Only as many answers are taken as questions were asked: a program's own
// question (asked after TRAVLEX's were answered) gets its answer.
TEST(TerminalAnswers, AnswersBeyondTheQuestionsAreThePrograms) {
  TerminalAnswers t;
  t.ask(Question::KeyboardFlags);
  t.ask(Question::DeviceAttributes);
  // A terminal without the protocol answers the attributes alone; that
  // settles the protocol question too.
  EXPECT_EQ(t.feed("\x1b[?1;2c", At(400)).keys, "");
  EXPECT_FALSE(t.waiting());
  EXPECT_EQ(t.feed("\x1b[?1;2c\x1b[?0u\x1b[7;9R", At(900)).keys, "\x1b[?1;2c\x1b[?0u\x1b[7;9R");
}

// Nothing asked, nothing held: a read passes whole, a lone Esc at once.
TEST(TerminalAnswers, NothingIsHeldWhenNothingIsAwaited) {
  TerminalAnswers t;
  EXPECT_EQ(t.feed("\x1b", At(0)).keys, "\x1b");
  EXPECT_FALSE(t.holding());
  t.ask(Question::DeviceAttributes);
  EXPECT_EQ(t.feed("\x1b", At(10)).keys, "");
  ASSERT_TRUE(t.wakeAt());
  EXPECT_EQ(*t.wakeAt(), At(10) + TerminalAnswers::kKeyPause);
  EXPECT_EQ(t.flush(At(20)).keys, "");  // not yet
  EXPECT_EQ(t.flush(At(40)).keys, "\x1b");
  EXPECT_FALSE(t.wakeAt());
}

// The fallback key after a late answer still pops up, and is found in the
// keys the answers left.
TEST(TerminalAnswers, TheFallbackKeyWorksAfterLateAnswers) {
  TerminalAnswers t;
  t.ask(Question::CursorPosition);
  t.ask(Question::DeviceAttributes);
  HotkeyScanner scanner(FallbackHotkey{});
  const SortedInput in = t.feed("\x1b[1;1R\x1b[?62;22c\x1d", At(1500));
  bool found = false;
  EXPECT_EQ(scanner.scan(in.keys, found), 0u);
  EXPECT_TRUE(found);
  // A hotkey inside an unfinished answer-shaped sequence is let go as a key.
  TerminalAnswers u;
  u.ask(Question::DeviceAttributes);
  EXPECT_EQ(u.feed("\x1b[?6\x1d", At(0)).keys, "\x1b[?6\x1d");
}

// The probe asks on a filter that may still await the cursor's answer, and
// only its own answers decide.
TEST(TerminalAnswers, TheProbeTellsItsOwnAnswersFromEarlierOnes) {
  TerminalAnswers t;
  t.ask(Question::KeyboardFlags);  // an earlier process's, still unanswered
  t.ask(Question::DeviceAttributes);
  TerminalProbe probe(std::move(t));
  EXPECT_EQ(probe.feed("\x1b[?0u\x1b[?62c", At(0)), std::nullopt);  // the earlier ones
  EXPECT_EQ(probe.feed("\x1b[?62c", At(10)), (ProbeVerdict{false, 0}));
  EXPECT_FALSE(probe.answers().waiting());
}

}  // namespace
}  // namespace travlex
