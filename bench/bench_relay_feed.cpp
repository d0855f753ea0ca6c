#include <benchmark/benchmark.h>

#include <string>

#include "relay/model_feeder.h"
#include "relay/output_tracker.h"
#include "relay/screen_model.h"

namespace travlex {
namespace {

// What a program's output costs the relay between two reads: the mode
// tracker and the screen model, a pseudo-terminal's read at a time.
std::string Repeat(const std::string& line, std::size_t size) {
  std::string out;
  while (out.size() < size) out += line;
  return out;
}

std::string PlainLines(std::size_t size) {
  std::string line;
  for (int i = 0; i < 79; ++i) line += static_cast<char>(33 + i % 90);
  return Repeat(line + "\r\n", size);
}

// Coloured as a listing or a compiler's messages are: a few words a line,
// each in its own colour, in the 16, 256 and direct colour forms.
std::string ColouredLines(std::size_t size) {
  const std::string line =
      "\x1b[01;34mdirectory\x1b[0m  \x1b[01;32mscript.sh\x1b[0m  \x1b[38;5;208mnotes.txt\x1b[m  "
      "\x1b[1m\x1b[31merror:\x1b[0m \x1b[38;2;200;120;40mexpected\x1b[39m ';' after \x1b[7mexpression\x1b[27m "
      "\x1b[4;33mhere\x1b[0m\r\n";
  return Repeat(line, size);
}

enum class Screen { Main, Alternate };

void Enter(Screen screen, OutputTracker& tracker, auto& model) {
  if (screen == Screen::Main) return;
  tracker.feed("\x1b[?1049h");
  model.feed("\x1b[?1049h");
}

void FeedOutput(benchmark::State& state, const std::string& text, Screen screen) {
  constexpr std::size_t kRead = 4095;
  OutputTracker tracker;
  ScreenModel model(25, 80);
  Enter(screen, tracker, model);
  for (auto _ : state) {
    for (std::size_t at = 0; at < text.size(); at += kRead) {
      const std::string_view chunk = std::string_view(text).substr(at, kRead);
      benchmark::DoNotOptimize(tracker.feed(chunk));
      model.feed(chunk);
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// As the relay does it: the tracker on this thread, the model on the
// feeder's, gathered reads of up to 64 KiB, settled at the end.
void FeedThroughFeeder(benchmark::State& state, const std::string& text, Screen screen) {
  constexpr std::size_t kRead = 65536;
  OutputTracker tracker;
  ModelFeeder model(25, 80);
  Enter(screen, tracker, model);
  for (auto _ : state) {
    for (std::size_t at = 0; at < text.size(); at += kRead) {
      const std::string_view chunk = std::string_view(text).substr(at, kRead);
      benchmark::DoNotOptimize(tracker.feed(chunk));
      model.feed(chunk);
    }
    benchmark::DoNotOptimize(model.settled().cursorRow());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

const std::string& Plain() {
  static const std::string text = PlainLines(1 << 20);
  return text;
}
const std::string& Coloured() {
  static const std::string text = ColouredLines(1 << 20);
  return text;
}

void BM_RelayFeedMainScreen(benchmark::State& state) { FeedOutput(state, Plain(), Screen::Main); }
void BM_RelayFeedAlternateScreen(benchmark::State& state) { FeedOutput(state, Plain(), Screen::Alternate); }
void BM_RelayFeedColouredMainScreen(benchmark::State& state) { FeedOutput(state, Coloured(), Screen::Main); }
void BM_RelayFeedColouredAlternateScreen(benchmark::State& state) {
  FeedOutput(state, Coloured(), Screen::Alternate);
}
void BM_RelayFeederColouredMainScreen(benchmark::State& state) {
  FeedThroughFeeder(state, Coloured(), Screen::Main);
}
void BM_RelayFeederColouredAlternateScreen(benchmark::State& state) {
  FeedThroughFeeder(state, Coloured(), Screen::Alternate);
}
BENCHMARK(BM_RelayFeedMainScreen);
BENCHMARK(BM_RelayFeedAlternateScreen);
BENCHMARK(BM_RelayFeedColouredMainScreen);
BENCHMARK(BM_RelayFeedColouredAlternateScreen);
BENCHMARK(BM_RelayFeederColouredMainScreen)->UseRealTime();
BENCHMARK(BM_RelayFeederColouredAlternateScreen)->UseRealTime();

}  // namespace
}  // namespace travlex
