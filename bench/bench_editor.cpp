// Keystroke latency in the text editor on a full 20-line text: the time from
// a key to the frame sent for it, and the bytes that frame sends to the
// terminal. The host renders each frame as the terminal backend does.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "editor/text_edit_window.h"
#include "host/render.h"
#include "machine/keys.h"
#include "screen/screen.h"

namespace travlex {
namespace {

// Each wait for a key ends a frame: it is rendered, then the next key goes in.
class TypingHost : public HostPort {
 public:
  TypingHost(benchmark::State& state, std::vector<Key> cycle)
      : state_(state), cycle_(std::move(cycle)) {}

  void idle(Machine& pc, std::optional<uint32_t> untilTick) override {
    if (untilTick) {
      ticks_ = *untilTick;
      return;
    }
    const std::string out = renderer_.render(FrameOf(pc));
    if (started_) bytes_ += out.size();
    started_ = true;
    if (state_.KeepRunning()) {
      pc.keyPressed(cycle_[next_++ % cycle_.size()]);
    } else {
      pc.keyPressed(keys::kEsc);
    }
  }
  uint32_t ticks() override { return ticks_; }
  int runProgram(Machine&, const std::vector<std::string>&) override { return -1; }

  std::size_t bytes() const { return bytes_; }

 private:
  benchmark::State& state_;
  std::vector<Key> cycle_;
  std::size_t next_ = 0;
  ScreenRenderer renderer_{Palette::TrueColor};
  bool started_ = false;
  std::size_t bytes_ = 0;
  uint32_t ticks_ = 0;
};

RecordBlock FullText(int& count) {
  RecordBlock store(24002, 0);
  count = 20;
  for (int n = 1; n <= count; ++n) {
    std::string line = "Line " + std::to_string(n) + " of a text that fills the window well";
    line.resize(60, ' ');
    PutRecord(store, 0, n, line);
  }
  return store;
}

// Overwrite: characters typed across a line, then Home. Insert: a character
// typed and rubbed out again, so the line's tail moves both ways.
std::vector<Key> Cycle(bool insert) {
  std::vector<Key> keys;
  if (insert) {
    for (char c = 'a'; c <= 'z'; ++c) {
      keys.push_back(keys::Char(static_cast<uint8_t>(c)));
      keys.push_back(keys::kBackspace);
    }
    return keys;
  }
  for (char c = 'a'; c <= 'z'; ++c) keys.push_back(keys::Char(static_cast<uint8_t>(c)));
  keys.push_back(keys::kHome);
  return keys;
}

void BM_EditorKeystroke(benchmark::State& state) {
  const bool insert = state.range(0) != 0;
  Machine pc;
  TypingHost host(state, Cycle(insert));
  pc.host = &host;
  Screen s(pc);
  SetLockKeys(s, {.insert = insert});
  int count = 0;
  RecordBlock store = FullText(count);
  bool wrap = true;
  TextWindow w{.frameAttr = 0x7F, .textAttr = 0x70, .shadow = -3, .titleColor = 0};
  // Start on a line in the middle of the window.
  for (int i = 0; i < 5; ++i) pc.pushKey(keys::kDown);
  TextEditWindow(s, w, store, count, wrap);
  state.counters["bytes_per_key"] = benchmark::Counter(
      static_cast<double>(host.bytes()), benchmark::Counter::kAvgIterations);
  pc.host = nullptr;
}
BENCHMARK(BM_EditorKeystroke)->Arg(0)->Arg(1)->ArgNames({"insert"});

}  // namespace
}  // namespace travlex
