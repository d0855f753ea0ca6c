// The terminal renderer and key decoder: time per frame and bytes sent, with a
// renderer that repaints every cell with its full SGR as the naive baseline.
#include <benchmark/benchmark.h>

#include <array>
#include <string>

#include "host/cp437.h"
#include "host/key_decoder.h"
#include "host/render.h"

namespace travlex {
namespace {

using Cells = std::array<uint8_t, kScreenBytes>;

void Put(Cells& c, int row, int col, uint8_t ch, uint8_t attr) {
  c[(row * 80 + col) * 2] = ch;
  c[(row * 80 + col) * 2 + 1] = attr;
}

// A screen like the program's: a coloured frame, a double-lined window with
// text and a shaded field, a status line.
Cells TypicalScreen() {
  Cells c{};
  for (int r = 0; r < 25; ++r) {
    for (int col = 0; col < 80; ++col) Put(c, r, col, ' ', 0x1F);
  }
  for (int col = 0; col < 80; ++col) Put(c, 24, col, ' ', 0x70);
  const std::string status = " F1 Help  F2 Program  F3 Tester  F10 Report ";
  for (std::size_t i = 0; i < status.size(); ++i) Put(c, 24, static_cast<int>(i), status[i], 0x70);
  for (int r = 5; r <= 15; ++r) {
    for (int col = 10; col <= 69; ++col) {
      const bool edge = r == 5 || r == 15 || col == 10 || col == 69;
      uint8_t ch = ' ';
      if (edge) ch = (r == 5 || r == 15) ? 0xCD : 0xBA;
      Put(c, r, col, ch, 0x4E);
    }
  }
  Put(c, 5, 10, 0xC9, 0x4E);
  Put(c, 5, 69, 0xBB, 0x4E);
  Put(c, 15, 10, 0xC8, 0x4E);
  Put(c, 15, 69, 0xBC, 0x4E);
  const std::string label = "Name of the program under test:";
  for (int r = 7; r <= 13; r += 2) {
    for (std::size_t i = 0; i < label.size(); ++i) {
      Put(c, r, 12 + static_cast<int>(i), label[i], 0x4F);
    }
    for (int col = 45; col < 67; ++col) Put(c, r, col, 0xB0, 0x70);
  }
  return c;
}

// Bytes sent per frame, averaged over the iterations.
benchmark::Counter AverageBytes(std::size_t total) {
  return benchmark::Counter(static_cast<double>(total), benchmark::Counter::kAvgIterations);
}

Frame FrameFor(const Cells& c) {
  Frame f;
  f.cells = c.data();
  f.cursorVisible = true;
  f.cursorRow = 7;
  f.cursorColumn = 45;
  return f;
}

void BM_RenderFullScreen(benchmark::State& state) {
  const Palette palette = state.range(0) ? Palette::TrueColor : Palette::Ansi16;
  const Cells screen = TypicalScreen();
  ScreenRenderer r(palette);
  std::size_t bytes = 0;
  for (auto _ : state) {
    r.invalidate();
    const std::string out = r.render(FrameFor(screen));
    bytes += out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = AverageBytes(bytes);
}
BENCHMARK(BM_RenderFullScreen)->Arg(0)->Arg(1)->ArgNames({"truecolor"});

// Every cell differs from the frame before (new text everywhere), no clear.
void BM_RenderFullScreenChange(benchmark::State& state) {
  const Palette palette = state.range(0) ? Palette::TrueColor : Palette::Ansi16;
  Cells a = TypicalScreen();
  Cells b = a;
  for (int i = 0; i < kScreenBytes; i += 2) b[i] = static_cast<uint8_t>('a' + (i / 2) % 26);
  ScreenRenderer r(palette);
  r.render(FrameFor(a));
  std::size_t bytes = 0;
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    const std::string out = r.render(FrameFor(flip ? b : a));
    bytes += out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = AverageBytes(bytes);
}
BENCHMARK(BM_RenderFullScreenChange)->Arg(0)->Arg(1)->ArgNames({"truecolor"});

// One character typed into a field: the cell changes, the cursor moves on.
void BM_RenderOneCell(benchmark::State& state) {
  const Palette palette = state.range(0) ? Palette::TrueColor : Palette::Ansi16;
  Cells c = TypicalScreen();
  ScreenRenderer r(palette);
  Frame f = FrameFor(c);
  r.render(f);
  std::size_t bytes = 0;
  int col = 45;
  for (auto _ : state) {
    Put(c, 7, col, static_cast<uint8_t>(c[(7 * 80 + col) * 2] == 'x' ? 0xB0 : 'x'), 0x70);
    col = col == 66 ? 45 : col + 1;
    f.cursorColumn = col;
    const std::string out = r.render(f);
    bytes += out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = AverageBytes(bytes);
}
BENCHMARK(BM_RenderOneCell)->Arg(0)->Arg(1)->ArgNames({"truecolor"});

// A one-cell change away from the cursor (a clock, a counter), in the colour
// of its surroundings, or in a new colour: the worst case of a single cell.
void BM_RenderOneCellElsewhere(benchmark::State& state) {
  const Palette palette = state.range(0) ? Palette::TrueColor : Palette::Ansi16;
  const bool newColour = state.range(1) != 0;
  Cells c = TypicalScreen();
  ScreenRenderer r(palette);
  const Frame f = FrameFor(c);
  r.render(f);
  std::size_t bytes = 0;
  for (auto _ : state) {
    const bool star = c[(20 * 80 + 70) * 2] == '*';
    Put(c, 20, 70, star ? ' ' : '*', newColour && !star ? 0x2E : 0x1F);
    const std::string out = r.render(f);
    bytes += out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = AverageBytes(bytes);
}
BENCHMARK(BM_RenderOneCellElsewhere)->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"truecolor", "new_colour"});

void BM_RenderNoChange(benchmark::State& state) {
  const Cells c = TypicalScreen();
  ScreenRenderer r(Palette::TrueColor);
  r.render(FrameFor(c));
  for (auto _ : state) {
    const std::string out = r.render(FrameFor(c));
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_RenderNoChange);

// Baseline: every cell addressed and coloured on its own, every frame.
void BM_NaivePerCellRepaint(benchmark::State& state) {
  const Cells c = TypicalScreen();
  static const int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string out;
    for (int i = 0; i < 2000; ++i) {
      const uint8_t attr = c[i * 2 + 1];
      const int fg = attr & 15;
      const int bg = attr >> 4;
      out += "\x1b[" + std::to_string(i / 80 + 1) + ';' + std::to_string(i % 80 + 1) + "H\x1b[0;" +
             std::to_string((fg < 8 ? 30 : 90) + ansi[fg & 7]) + ';' +
             std::to_string((bg < 8 ? 40 : 100) + ansi[bg & 7]) + 'm';
      out += Cp437Glyph(c[i * 2]);
    }
    bytes += out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = AverageBytes(bytes);
}
BENCHMARK(BM_NaivePerCellRepaint);

void BM_DecodeKeys(benchmark::State& state) {
  std::string input;
  for (int i = 0; i < 64; ++i) {
    input += "Hello, world \xc3\xa9\x1b[A\x1b[1;5D\x1b[15~\x1b[97;5u\x1b[57441u\x1b[57441;2:3u\r";
  }
  for (auto _ : state) {
    KeyDecoder d;
    auto events = d.feed(input);
    benchmark::DoNotOptimize(events.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
}
BENCHMARK(BM_DecodeKeys);

}  // namespace
}  // namespace travlex
