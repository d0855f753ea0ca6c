/*
 * Sorts what the terminal sends into keys and recognised answers. While questions wait, step()
 * runs a small machine over the bytes. An ESC starts a hold, "[" must follow, then parameter bytes
 * up to kMaxAnswer, then a final byte completes the sequence. recognise() parses it and take()
 * pairs it with the oldest waiting question of its kind. Anything unmatched is released as keys in
 * arrival order, and flush() releases a stalled hold once wakeAt() has passed.
 */
#include "relay/terminal_answers.h"

#include <algorithm>

#include "host/csi_params.h"

namespace travlex {
namespace {

constexpr char kEsc = '\x1b';

bool FinalByte(char c) { return c >= 0x40 && c <= 0x7E; }
bool ParameterByte(char c) { return c >= 0x20 && c <= 0x3F; }

// ESC [ ? opens nothing a key sends: it can only be an answer.
bool AnswerShaped(std::string_view held) { return held.size() >= 3 && held[2] == '?'; }

}  // namespace

std::string_view QuestionSequence(Question q) {
  switch (q) {
    case Question::CursorPosition: return "\x1b[6n";
    case Question::KeyboardFlags: return "\x1b[?u";
    case Question::DeviceAttributes: return "\x1b[c";
  }
  return {};
}

int TerminalAnswers::ask(Question q) {
  waiting_.push_back({q, nextTicket_});
  // Tickets count up from 1; the post-increment returns the number just recorded.
  return nextTicket_++;
}

SortedInput TerminalAnswers::feed(std::string_view bytes, Clock::time_point now) {
  SortedInput out;
  // A hold still open after the last question was settled keeps stepping, so the rest of its
  // sequence is joined to it.
  if (waiting_.empty() && held_.empty()) {
    out.keys.assign(bytes);
    return out;
  }
  now_ = now;
  for (char c : bytes) step(c, out);
  return out;
}

SortedInput TerminalAnswers::flush(Clock::time_point now) {
  SortedInput out;
  // For example, if "ESC [ ?" has been held since t, a flush at t+500ms returns nothing, while one
  // at t+1000ms gives the three bytes back as keys.
  if (const auto at = wakeAt(); at && now >= *at) release(out);
  return out;
}

std::optional<TerminalAnswers::Clock::time_point> TerminalAnswers::wakeAt() const {
  if (held_.empty()) return std::nullopt;
  return heldSince_ + (AnswerShaped(held_) ? std::chrono::milliseconds(kAnswerPause)
                                           : std::chrono::milliseconds(kKeyPause));
}

void TerminalAnswers::release(SortedInput& out) {
  out.keys += held_;
  held_.clear();
}

void TerminalAnswers::step(char c, SortedInput& out) {
  if (held_.empty()) {
    // With no question waiting, Esc is passed on at once rather than delayed.
    if (c == kEsc && !waiting_.empty()) {
      held_.assign(1, c);
      heldSince_ = now_;
    } else {
      out.keys += c;
    }
    return;
  }
  if (held_.size() == 1) {
    if (c == '[') {
      held_ += c;
      return;
    }
    release(out);  // Esc, or Alt with a key: no answer starts so
    step(c, out);
    return;
  }
  // A sequence reaching kMaxAnswer bytes is given up: its next parameter byte is not a final byte
  // either, so the branch below releases it.
  if (ParameterByte(c) && held_.size() < kMaxAnswer) {
    held_ += c;
    return;
  }
  if (!FinalByte(c)) {
    release(out);
    step(c, out);
    return;
  }
  held_ += c;
  std::optional<Answer> answer = recognise();
  if (answer && take(*answer)) {
    out.answers.push_back(*answer);
    held_.clear();
    return;
  }
  // Sequences that are not answers, or answer nothing that was asked, go to the program as keys.
  release(out);
}

// What the complete sequence held would answer, whether or not it was asked.
std::optional<Answer> TerminalAnswers::recognise() const {
  const char final = held_.back();
  // held_ is at least ESC, "[" and the final byte here, so this is everything between "ESC [" and
  // the final byte.
  const std::string_view params = std::string_view(held_).substr(2, held_.size() - 3);
  Answer a;
  if (IsDeviceAttributesAnswer(params, final)) {
    a.question = Question::DeviceAttributes;
    return a;
  }
  const std::optional<CsiParams> p = SplitCsiParams(params);
  if (!p) return std::nullopt;
  // For example, "ESC [ ? 15 u" gives flags 15, kept to its low eight bits.
  if (p->marker == '?' && final == 'u' && p->fields == 1) {
    a.question = Question::KeyboardFlags;
    a.flags = p->get(0, 0, 0) & 0xFF;
    return a;
  }
  // For example, "ESC [ 12 ; 40 R" gives row 12, column 40.
  if (p->marker == 0 && final == 'R' && p->fields == 2) {
    a.question = Question::CursorPosition;
    a.row = p->get(0, 0, 1);
    a.column = p->get(1, 0, 1);
    return a;
  }
  return std::nullopt;
}

// The oldest question of the answer's kind is the one answered; the device
// attributes answer also settles every question before it, which the
// terminal chose to ignore.
bool TerminalAnswers::take(Answer& answer) {
  const auto at = std::find_if(waiting_.begin(), waiting_.end(),
                               [&](const Asked& q) { return q.question == answer.question; });
  if (at == waiting_.end()) return false;
  answer.ticket = at->ticket;
  if (answer.question == Question::DeviceAttributes) {
    // If waiting_ holds KeyboardFlags#1 and then DeviceAttributes#2, a device attributes answer
    // takes ticket 2 and removes both entries.
    waiting_.erase(waiting_.begin(), at + 1);
  } else {
    waiting_.erase(at);
  }
  return true;
}

}  // namespace travlex
