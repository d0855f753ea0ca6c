/*
 * Small text, record and timing helpers. The record routines treat a byte vector as numbered
 * equal-size records. They copy or shift bytes only after checking that every touched byte lies
 * inside the block.
 */
#include "screen/helpers.h"

#include <algorithm>
#include <cstring>

namespace travlex {

void WaitRetraces(Screen& s, int32_t n) {
  // A CGA shows about 15,700 lines a second; a host can only wait whole ticks.
  if (n <= 0) return;
  // Converts lines to BIOS ticks at 18.2065 ticks and 15,700 lines a second, in 64 bits so large
  // counts cannot overflow. 15,700 lines wait 18 ticks, and fewer than 863 round down to no wait.
  WaitTicks(s, static_cast<int>(static_cast<int64_t>(n) * 182065 / 157000000));
}

int CoprocessorType() {
  // Every processor this runs on carries an 80387-class floating-point unit.
  return 3;
}

namespace {
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
}  // namespace

void ProperCase(std::string& text) {
  bool afterLetter = false;
  for (char& c : text) {
    if (isLetter(c)) {
      // Only the first letter of each run of letters is raised and the rest are lowered, so "hELLO
      // wORLD" becomes "Hello World" and "it's" becomes "It'S".
      c = afterLetter ? lower(c) : upper(c);
      afterLetter = true;
    } else {
      afterLetter = false;
    }
  }
}

void ReverseText(std::string& text) { std::reverse(text.begin(), text.end()); }

int FindLast(std::string_view text, std::string_view find) {
  if (find.empty() || find.size() > text.size()) return 0;
  const auto pos = text.rfind(find);
  // 1-based, so "bc" in "abcabc" gives 5.
  return pos == std::string_view::npos ? 0 : static_cast<int>(pos) + 1;
}

int TrimmedLength(std::string& text, int mode) {
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  int end = static_cast<int>(text.size());
  if (mode & 2) {
    while (end > 0 && blank(text[end - 1])) --end;
  }
  if (mode & 1) {
    int start = 0;
    while (start < end && blank(text[start])) ++start;
    // The string's size never changes: "  ab  " with mode 3 becomes "abab  " and returns 2, so
    // only the first returned bytes count.
    if (start > 0) std::memmove(text.data(), text.data() + start, static_cast<std::size_t>(end - start));
    end -= start;
  }
  return end;
}

int FirstBadChar(std::string_view text, int classes) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (CharClass(static_cast<uint8_t>(text[i])) & classes) return static_cast<int>(i) + 1;
  }
  return 0;
}

void UpperInPlace(std::string& text) {
  for (char& c : text) c = upper(c);
}

namespace {
std::size_t recordStart(std::size_t offset, int n, std::size_t size) {
  // Offset 10 with record 3 of size 80 starts at byte 170.
  return offset + static_cast<std::size_t>(n - 1) * size;
}
}  // namespace

void GetRecord(const RecordBlock& block, std::size_t offset, int n, std::string& buffer) {
  const std::size_t at = recordStart(offset, n, buffer.size());
  if (n < 1 || at + buffer.size() > block.size()) return;
  std::memcpy(buffer.data(), block.data() + at, buffer.size());
}

void PutRecord(RecordBlock& block, std::size_t offset, int n, std::string_view buffer) {
  const std::size_t at = recordStart(offset, n, buffer.size());
  if (n < 1 || at + buffer.size() > block.size()) return;
  std::memcpy(block.data() + at, buffer.data(), buffer.size());
}

void DeleteRecord(RecordBlock& block, std::size_t offset, int i, int size, int n) {
  // Records i+1 to n each move down one place over record i. Record n's old bytes stay behind, and
  // i equal to n does nothing.
  if (i < 1 || n <= i || size <= 0) return;
  const std::size_t from = recordStart(offset, i + 1, static_cast<std::size_t>(size));
  const std::size_t to = recordStart(offset, i, static_cast<std::size_t>(size));
  const std::size_t bytes = static_cast<std::size_t>(n - i) * static_cast<std::size_t>(size);
  if (from + bytes > block.size()) return;
  std::memmove(block.data() + to, block.data() + from, bytes);
}

void OpenRecordGap(RecordBlock& block, std::size_t offset, int i, int size, int n) {
  // Records i to n-1 each move up one place, overwriting record n. Record i keeps its old bytes
  // for the caller to fill.
  if (i < 1 || n <= i || size <= 0) return;
  const std::size_t from = recordStart(offset, i, static_cast<std::size_t>(size));
  const std::size_t to = recordStart(offset, i + 1, static_cast<std::size_t>(size));
  const std::size_t bytes = static_cast<std::size_t>(n - i) * static_cast<std::size_t>(size);
  if (to + bytes > block.size()) return;
  std::memmove(block.data() + to, block.data() + from, bytes);
}

}  // namespace travlex
