// The report builder's two ends: input files read through a fixed buffer,
// and ZEPT.RPT written through one, so that no input and no report is ever
// held whole, whatever its size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "screen/screen.h"

namespace travlex {

enum class InputState { Present, Missing, Unreadable };

// Only "no such file" (or no such directory or drive) counts as missing;
// anything else that stops the open or a read is Unreadable.
InputState InputStateOf(int dosError);

struct ReportInput {
  InputState state = InputState::Missing;
  std::string bytes;  // the whole file, when present
};

// Opens, reads whole and closes one input file of at most `limit` bytes: for
// reading back a stored report; the builder itself streams. A larger file
// is Unreadable, so memory stays bounded whatever the file's size.
ReportInput ReadReportInput(Screen& s, std::string_view name, std::size_t limit);

// The bytes a reader or writer holds at a time.
inline constexpr std::size_t kReportBufferBytes = 64 * 1024;
// The longest value a data file line gives; the forms write none wider
// than a screen line, and anything past this is not read.
inline constexpr std::size_t kDataLineBytes = 4096;

// Lines 1..count of a data file, each cut at kDataLineBytes; the rest of the
// file is not read.
struct DataLines {
  InputState state = InputState::Missing;
  bool empty = true;  // the file holds no byte at all
  std::vector<std::string> lines;
};
DataLines ReadDataLines(Screen& s, std::string_view name, std::size_t count);

// ZEPT.RPT while it is built: lines collect in a buffer that goes, full, to
// a new file beside ZEPT.RPT; only FinishReport puts that file in place, so
// a report is never left half-written, and one that is never finished is
// removed with the writer. The counter on the screen follows the lines.
struct ReportWriter {
  ReportWriter(Screen& screen, uint8_t attr);
  ~ReportWriter();
  ReportWriter(const ReportWriter&) = delete;
  ReportWriter& operator=(const ReportWriter&) = delete;

  Screen& s;
  uint8_t counterAttr;
  int lines = 0;     // lines written in this report
  int handle = -1;   // the new file, while one is open
  int error = 0;     // the first write that failed; nothing is written after it
  std::string pending;  // bytes not yet handed to the file
};

inline constexpr int kCounterRow = 11;
inline constexpr int kCounterColumn = 44;

// Starts the new file that is to replace `name`; 0 or the DOS error.
int OpenReport(ReportWriter& w, std::string_view name);
// Writes out what is held and puts the new file in place of the old; 0 or
// the error of the first write, flush or rename that failed.
int FinishReport(ReportWriter& w);

// Writes one line with CR LF; an empty or all-blank line becomes ".". A line
// break or end-of-file mark inside the line (a settings text can carry one)
// becomes a blank, so every report line stays one line. Counts the line and
// shows the count, after a blank, at row 11, column 44.
void WriteReportLine(ReportWriter& w, std::string_view line);

// Copies a text file line by line into the report (CR LF, LF or CR end a
// line; a last-byte end-of-file mark is dropped), each line as
// WriteReportLine writes it; the count on the screen moves once per buffer.
// Missing: nothing is written. Unreadable: the lines before the failed read
// stay written.
InputState CopyTextFile(ReportWriter& w, std::string_view name);

}  // namespace travlex
