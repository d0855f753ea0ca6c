// The terminal's answers to TRAVLEX's own questions, taken out of what the
// terminal sends however late they come (a slow link answers long after the
// wait for them ended), so that none of them reaches the program as typed
// text. Everything else goes on as keys, in order.
//
// Every question is noted with ask() before it is written; the terminal
// answers in the order it was asked, and one that ignores a question (the
// keyboard protocol query on most terminals) still answers the device
// attributes request after it, which settles every question before it.
// While nothing is waiting, bytes go straight through and nothing is held.
// Pure: the caller reads, writes and keeps the time.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace travlex {

enum class Question : uint8_t { CursorPosition, KeyboardFlags, DeviceAttributes };

// How each question is written.
std::string_view QuestionSequence(Question q);

struct Answer {
  Question question = Question::DeviceAttributes;
  int ticket = 0;  // ask()'s number for the question this answers
  int row = 0, column = 0;  // CursorPosition, 1-based
  int flags = 0;            // KeyboardFlags
  bool operator==(const Answer&) const = default;
};

struct SortedInput {
  std::string keys;  // for the program, as they came
  std::vector<Answer> answers;
  bool operator==(const SortedInput&) const = default;
};

class TerminalAnswers {
 public:
  using Clock = std::chrono::steady_clock;
  // A sequence begun and left open this long was typed (a lone Esc)...
  static constexpr auto kKeyPause = std::chrono::milliseconds(30);
  // ... unless it can only be an answer, which a slow link may deliver in parts.
  static constexpr auto kAnswerPause = std::chrono::milliseconds(1000);
  static constexpr std::size_t kMaxAnswer = 64;

  // The ticket the answer will carry.
  int ask(Question q);
  SortedInput feed(std::string_view bytes, Clock::time_point now);
  // Gives back what is held once it has waited long enough (at wakeAt()).
  SortedInput flush(Clock::time_point now);
  std::optional<Clock::time_point> wakeAt() const;
  bool waiting() const { return !waiting_.empty(); }
  bool holding() const { return !held_.empty(); }

 private:
  struct Asked {
    Question question;
    int ticket;
  };
  void step(char c, SortedInput& out);
  void release(SortedInput& out);
  std::optional<Answer> recognise() const;
  bool take(Answer& answer);

  std::deque<Asked> waiting_;
  int nextTicket_ = 1;
  std::string held_;  // ESC and what followed, while it may be an answer
  Clock::time_point heldSince_{};
  Clock::time_point now_{};  // of the bytes being fed
};

}  // namespace travlex
