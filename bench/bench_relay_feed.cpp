#include <benchmark/benchmark.h>

#include <string>

#include "relay/output_tracker.h"
#include "relay/screen_model.h"

namespace travlex {
namespace {

// What a program's output costs the relay between two reads: the mode
// tracker and the screen model, a pseudo-terminal's read at a time.
std::string Lines(std::size_t size) {
  std::string line;
  for (int i = 0; i < 79; ++i) line += static_cast<char>(33 + i % 90);
  line += "\r\n";
  std::string out;
  while (out.size() < size) out += line;
  return out;
}

void FeedOutput(benchmark::State& state, bool alternate) {
  constexpr std::size_t kRead = 4095;
  const std::string text = Lines(1 << 20);
  OutputTracker tracker;
  ScreenModel model(25, 80);
  if (alternate) {
    tracker.feed("\x1b[?1049h");
    model.feed("\x1b[?1049h");
  }
  for (auto _ : state) {
    for (std::size_t at = 0; at < text.size(); at += kRead) {
      const std::string_view chunk = std::string_view(text).substr(at, kRead);
      benchmark::DoNotOptimize(tracker.feed(chunk));
      model.feed(chunk);
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_RelayFeedMainScreen(benchmark::State& state) { FeedOutput(state, false); }
void BM_RelayFeedAlternateScreen(benchmark::State& state) { FeedOutput(state, true); }
BENCHMARK(BM_RelayFeedMainScreen);
BENCHMARK(BM_RelayFeedAlternateScreen);

}  // namespace
}  // namespace travlex
