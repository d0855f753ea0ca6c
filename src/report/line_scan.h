// Text files read line by line through one fixed buffer: lines end at CR LF,
// LF or CR, a last-byte end-of-file mark (Ctrl-Z) is dropped and one inside
// stays in its line, exactly as SplitTextLines splits a whole file.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "screen/screen.h"

namespace travlex {

// True when every line of `bytes` (whole lines, the last one ended) ends in
// CR LF and is already as a report writes it: no end-of-file mark, none
// empty, none starting with a blank. `lines` is then their number.
bool PlainReportLines(std::string_view bytes, std::size_t& lines);

// The bytes of a file a scan holds at a time.
inline constexpr std::size_t kScanBufferBytes = 64 * 1024;

struct ScanResult {
  int error = 0;            // the DOS error of a read that failed
  bool anyBytes = false;    // the file held at least one byte
};

namespace scan {

inline bool isBreak(char c) { return c == '\r' || c == '\n'; }

inline std::size_t firstBreak(std::string_view d, std::size_t from) {
  while (from < d.size() && !isBreak(d[from])) ++from;
  return from < d.size() ? from : std::string_view::npos;
}

inline std::size_t lastBreak(std::string_view d, std::size_t from) {
  for (std::size_t i = d.size(); i > from; --i) {
    if (isBreak(d[i - 1])) return i - 1;
  }
  return std::string_view::npos;
}

// Where the next line starts after the break at `e`; a CR closing the data
// read so far may still have its LF coming.
inline std::size_t afterBreak(std::string_view d, std::size_t e, bool atEnd, bool& skipLF) {
  if (d[e] != '\r') return e + 1;
  if (e + 1 < d.size()) return d[e + 1] == '\n' ? e + 2 : e + 1;
  skipLF = !atEnd;
  return e + 1;
}

// Complete lines, one at a time, for a sink that takes them no faster way.
template <class Sink>
void splitLines(std::string_view region, Sink& sink) {
  std::size_t i = 0;
  bool skipLF = false;
  while (i < region.size() && !sink.done()) {
    const std::size_t e = firstBreak(region, i);
    sink.text(region.substr(i, e - i));
    sink.endLine();
    i = afterBreak(region, e, true, skipLF);
  }
}

}  // namespace scan

// Hands the lines of an open file to `sink`: text(piece) for the bytes of the
// current line (a line longer than the buffer comes in several pieces),
// endLine() where it ends, region(bytes) first for each run of whole lines
// (true when the sink took them whole), chunkDone() after each buffer.
// Stops early once sink.done().
template <class Sink>
ScanResult ScanLines(Screen& s, int handle, Sink& sink) {
  ScanResult r;
  std::string buffer(kScanBufferBytes, '\0');
  std::size_t have = 0;   // an unfinished line carried to the front
  bool midLine = false;   // pieces of the current line went out already
  bool skipLF = false;    // the bytes handed on so far ended with CR
  while (!sink.done()) {
    const Transfer t = FileReadInto(s, handle, buffer.data() + have, buffer.size() - have);
    if (t.error > 0) {
      r.error = t.error;
      return r;
    }
    r.anyBytes = r.anyBytes || t.count > 0;
    const bool atEnd = t.error != 0 || t.count == 0;
    std::size_t n = have + static_cast<std::size_t>(t.count);
    if (atEnd && n > 0 && buffer[n - 1] == '\x1A') --n;
    const std::string_view data(buffer.data(), n);
    std::size_t at = 0;
    if (skipLF && n > 0 && data[0] == '\n') at = 1;
    skipLF = false;
    if (midLine) {
      const std::size_t e = scan::firstBreak(data, at);
      if (e != std::string_view::npos) {
        sink.text(data.substr(at, e - at));
        sink.endLine();
        midLine = false;
        at = scan::afterBreak(data, e, atEnd, skipLF);
      }
    }
    if (!midLine) {
      const std::size_t last = scan::lastBreak(data, at);
      if (last != std::string_view::npos) {
        const std::size_t end = last + 1;
        if (data[last] == '\r' && end == n && !atEnd) skipLF = true;
        const std::string_view region = data.substr(at, end - at);
        if (!sink.region(region)) scan::splitLines(region, sink);
        at = end;
      }
    }
    const std::size_t tail = n - at;
    if (atEnd || sink.done()) {
      if (tail > 0 && !sink.done()) {
        sink.text(data.substr(at));
        midLine = true;
      }
      if (midLine && !sink.done()) sink.endLine();
      sink.chunkDone();
      return r;
    }
    if (tail == buffer.size()) {
      // No line break in a full buffer: the line goes on in pieces. A last
      // Ctrl-Z waits, as it may be the file's end-of-file mark.
      const std::size_t keep = data.back() == '\x1A' ? 1 : 0;
      sink.text(data.substr(0, tail - keep));
      midLine = true;
      buffer[0] = '\x1A';
      have = keep;
    } else {
      std::memmove(buffer.data(), buffer.data() + at, tail);
      have = tail;
    }
    sink.chunkDone();
  }
  return r;
}

}  // namespace travlex
