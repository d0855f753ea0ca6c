/*
 * Times two screen operations on a fresh machine: WriteAt over all 25 rows of 80 characters, and
 * CopyPage between pages 0 and 2, keeping the colour video memory live after each.
 */
#include <benchmark/benchmark.h>

#include "host/headless.h"
#include "screen/screen.h"

namespace travlex {
namespace {

void BM_WriteAtFullScreen(benchmark::State& state) {
  Machine pc;
  Screen s(pc);
  const std::string row(80, 'x');
  for (auto _ : state) {
    for (int r = 1; r <= 25; ++r) WriteAt(s, row, r, 1, 0x1E);
    benchmark::DoNotOptimize(pc.colorVideo.data());
  }
}
BENCHMARK(BM_WriteAtFullScreen);

void BM_CopyPage(benchmark::State& state) {
  Machine pc;
  Screen s(pc);
  for (auto _ : state) {
    CopyPage(s, 0, 2);
    benchmark::DoNotOptimize(pc.colorVideo.data());
  }
}
BENCHMARK(BM_CopyPage);

}  // namespace
}  // namespace travlex
