// Keeps a copy of the visible screen each time the program waits, so a test
// can look at screens that are gone by the time the program returns.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/test_pc.h"

namespace travlex::test {

using Frame = std::vector<uint8_t>;

class FrameRecorder : public HostPort {
 public:
  explicit FrameRecorder(TestPc& t) : t_(t) { t_.pc.host = this; }
  ~FrameRecorder() override { t_.pc.host = &t_.host; }
  FrameRecorder(const FrameRecorder&) = delete;
  FrameRecorder& operator=(const FrameRecorder&) = delete;

  void idle(Machine& pc, std::optional<uint32_t> untilTick) override {
    frames.emplace_back(pc.video(), pc.video() + kScreenBytes);
    t_.host.idle(pc, untilTick);
  }
  uint32_t ticks() override { return t_.host.ticks(); }
  DateTime dateTime() override { return t_.host.dateTime(); }
  int runProgram(Machine& pc, const std::vector<std::string>& argv) override {
    return t_.host.runProgram(pc, argv);
  }

  static std::string row(const Frame& f, int r) {
    std::string text(80, ' ');
    for (int c = 0; c < 80; ++c) text[c] = static_cast<char>(f[(r - 1) * 160 + c * 2]);
    return text;
  }
  static uint8_t attr(const Frame& f, int r, int c) { return f[(r - 1) * 160 + (c - 1) * 2 + 1]; }
  // 1-based column of text on row r of a frame, 0 when absent.
  static int column(const Frame& f, std::string_view text, int r) {
    const auto at = row(f, r).find(text);
    return at == std::string::npos ? 0 : static_cast<int>(at) + 1;
  }
  // The first frame holding `text` on row r (at column c when given).
  const Frame* find(std::string_view text, int r, int c = 0) const {
    for (const Frame& f : frames) {
      const int at = column(f, text, r);
      if (at != 0 && (c == 0 || at == c)) return &f;
    }
    return nullptr;
  }

  std::vector<Frame> frames;

 private:
  TestPc& t_;
};

}  // namespace travlex::test
