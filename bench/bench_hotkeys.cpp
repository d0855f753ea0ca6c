/*
 * Measures the relay's path for one key: a fixed stream in the kitty keyboard protocol is decoded
 * into terminal inputs, each key event goes through the hotkey watch, and the keys it passes are
 * encoded again for the program's key modes. The two benchmarks share that loop and differ only in
 * those modes.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "relay/hotkey_watch.h"
#include "relay/key_encoder.h"
#include "host/kitty_keys.h"

namespace travlex {
namespace {

// Typing as a terminal with flags 1, 2 and 8 reports it: every character
// pressed and released, Shift held around the capitals.
std::string TypedStream() {
  const std::string text = "The Quick brown fox, 42 Jumps! ";
  std::string s;
  for (char c : text) {
    const bool upper = c >= 'A' && c <= 'Z';
    const bool shiftedSign = c == '!';
    // Capitals are sent as their lower-case code with Shift, and '!' as '1' with Shift; for 'T'
    // that gives code 116 with modifier 2, wrapped in the 57441 press before it and its ;2:3
    // release after it.
    const int code = upper ? c + 32 : (shiftedSign ? '1' : c);
    const std::string mods = upper || shiftedSign ? "2" : "1";
    if (upper || shiftedSign) s += "\x1b[57441u";
    s += "\x1b[" + std::to_string(code) + ";" + mods + "u";
    s += "\x1b[" + std::to_string(code) + ";" + mods + ":3u";
    if (upper || shiftedSign) s += "\x1b[57441;2:3u";
  }
  return s;
}

void RelayKeys(benchmark::State& state, ProgramKeyModes modes) {
  const std::string input = TypedStream();
  KittyInputDecoder decoder;
  HotkeyWatch watch(Hotkey{3, 57});
  std::size_t events = 0, bytesOut = 0;
  for (auto _ : state) {
    // The same decoder is fed the whole stream every iteration, so any state it keeps carries over
    // from one iteration to the next.
    for (const TerminalInput& t : decoder.feed(input)) {
      if (t.kind != TerminalInput::Kind::Key) continue;
      ++events;
      if (watch.feed(t.key) != HotkeyVerdict::Pass) continue;
      const std::string out = EncodeKey(t.key, modes);
      bytesOut += out.size();
      benchmark::DoNotOptimize(out.data());
    }
  }
  const auto perIteration = static_cast<double>(state.iterations());
  const double eventsPerIteration = static_cast<double>(events) / perIteration;
  state.SetItemsProcessed(static_cast<int64_t>(events));
  // Input bytes are divided by the key events of one iteration, while bytes out are divided by all
  // events counted, passed or not.
  state.counters["bytes_in_per_key"] = static_cast<double>(input.size()) / eventsPerIteration;
  state.counters["bytes_out_per_key"] = static_cast<double>(bytesOut) / static_cast<double>(events);
  // Seconds per key event (goal: well under 50 microseconds).
  state.counters["time_per_key"] = benchmark::Counter(
      static_cast<double>(events), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_RelayKeyToLegacyProgram(benchmark::State& state) { RelayKeys(state, ProgramKeyModes{}); }
BENCHMARK(BM_RelayKeyToLegacyProgram);

void BM_RelayKeyToKittyProgram(benchmark::State& state) {
  RelayKeys(state, ProgramKeyModes{false, false, 11});
}
BENCHMARK(BM_RelayKeyToKittyProgram);

}  // namespace
}  // namespace travlex
