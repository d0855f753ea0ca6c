#include "report/line_scan.h"


#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace travlex {
namespace {

bool startsNoPlainLine(char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\x1A'; }

// One bit per byte of a block of `Width` (or fewer) bytes, carried from
// block to block: the checks look at the byte before each one.
template <int Width>
struct PlainCheck {
  static constexpr std::uint64_t kAll = (std::uint64_t{1} << Width) - 1;
  std::uint64_t carryCR = 0, carryLF = 0, bad = 0;

  void add(std::uint64_t lf, std::uint64_t cr, std::uint64_t sub, std::uint64_t blank) {
    const std::uint64_t afterCR = ((cr << 1) | carryCR) & kAll;
    const std::uint64_t afterLF = ((lf << 1) | carryLF) & kAll;
    // Every CR followed by an LF and every LF after a CR; no empty line,
    // none starting with a blank, no end-of-file mark anywhere.
    bad |= (lf ^ afterCR) | (afterLF & (blank | cr)) | sub;
    carryCR = cr >> (Width - 1);
    carryLF = lf >> (Width - 1);
  }
};

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TRAVLEX_AVX2_SCAN 1
// Twice the width where the processor has AVX2 (and with it POPCNT).
__attribute__((target("avx2,popcnt"))) std::size_t checkWide(std::string_view bytes, PlainCheck<32>& c) {
  const __m256i lf = _mm256_set1_epi8('\n'), cr = _mm256_set1_epi8('\r');
  const __m256i sub = _mm256_set1_epi8('\x1A'), blank = _mm256_set1_epi8(' ');
  std::size_t lfs = 0;
  const auto block = [&](__m256i v) __attribute__((target("avx2,popcnt"))) {
    const auto mask = [&](__m256i k) __attribute__((target("avx2"))) {
      return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, k))));
    };
    const std::uint64_t m = mask(lf);
    c.add(m, mask(cr), mask(sub), mask(blank));
    lfs += static_cast<std::size_t>(__builtin_popcountll(m));
  };
  std::size_t i = 0;
  for (; i + 32 <= bytes.size(); i += 32) {
    block(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes.data() + i)));
  }
  if (i < bytes.size()) {
    alignas(32) char last[32] = {};
    std::memcpy(last, bytes.data() + i, bytes.size() - i);
    block(_mm256_load_si256(reinterpret_cast<const __m256i*>(last)));
  }
  return lfs;
}

bool haveAvx2() {
  static const bool have = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
  return have;
}
#endif

#if defined(__SSE2__)
// The whole check in SSE2, which every x86-64 processor has: a report's
// system files are copied at the speed of a plain copy. Line ends are
// counted in byte lanes, summed before a lane can overflow.
std::size_t check(std::string_view bytes, PlainCheck<16>& c) {
  const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
  const __m128i sub = _mm_set1_epi8('\x1A'), blank = _mm_set1_epi8(' ');
  const __m128i zero = _mm_setzero_si128();
  __m128i lanes = zero;
  std::size_t lfs = 0;
  int inLanes = 0;
  const auto fold = [&] {
    const __m128i sums = _mm_sad_epu8(lanes, zero);
    lfs += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
           static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
    lanes = zero;
    inLanes = 0;
  };
  const auto block = [&](__m128i v) {
    const __m128i isLF = _mm_cmpeq_epi8(v, lf);
    const auto mask = [&](__m128i k) { return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, k))); };
    c.add(static_cast<unsigned>(_mm_movemask_epi8(isLF)), mask(cr), mask(sub), mask(blank));
    lanes = _mm_sub_epi8(lanes, isLF);
    if (++inLanes == 255) fold();
  };
  std::size_t i = 0;
  for (; i + 16 <= bytes.size(); i += 16) {
    block(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + i)));
  }
  if (i < bytes.size()) {
    alignas(16) char last[16] = {};
    std::memcpy(last, bytes.data() + i, bytes.size() - i);
    block(_mm_load_si128(reinterpret_cast<const __m128i*>(last)));
  }
  fold();
  return lfs;
}
#else
std::size_t check(std::string_view bytes, PlainCheck<16>& c) {
  std::size_t lfs = 0;
  for (std::size_t i = 0; i < bytes.size(); i += 16) {
    unsigned lf = 0, cr = 0, sub = 0, blank = 0;
    for (std::size_t k = 0; k < 16 && i + k < bytes.size(); ++k) {
      const char ch = bytes[i + k];
      lf |= unsigned{ch == '\n'} << k;
      cr |= unsigned{ch == '\r'} << k;
      sub |= unsigned{ch == '\x1A'} << k;
      blank |= unsigned{ch == ' '} << k;
      lfs += ch == '\n';
    }
    c.add(lf, cr, sub, blank);
  }
  return lfs;
}
#endif

}  // namespace

bool PlainReportLines(std::string_view bytes, std::size_t& lines) {
  if (bytes.empty() || startsNoPlainLine(bytes.front()) || bytes.back() != '\n') return false;
#if defined(TRAVLEX_AVX2_SCAN)
  if (haveAvx2()) {
    PlainCheck<32> wide;
    lines = checkWide(bytes, wide);
    return wide.bad == 0;
  }
#endif
  PlainCheck<16> c;
  lines = check(bytes, c);
  return c.bad == 0;
}

}  // namespace travlex
