/*
 * Reads the report's inputs and writes ZEPT.RPT through one buffered ReportWriter. Input files
 * open through InputFile, which closes them when it goes out of scope, and ScanLines hands their
 * lines to a sink: DataLineSink keeps a data file's first lines, LineCopy copies a text file into
 * the report. Report bytes collect in pending and are flushed once it reaches kReportBufferBytes;
 * after the first failed write, w.error is set and later flushes write nothing. OpenReport comes
 * first and FinishReport last; a writer destroyed with its handle still open drops the
 * replacement.
 */
#include "report/report_io.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "report/line_scan.h"

namespace travlex {
namespace {

bool breaksTheLine(char c) { return c == '\r' || c == '\n' || c == '\x1A'; }
bool blankLike(char c) { return c == ' ' || c == '\x1A'; }

// An input file open for reading; closed with its owner.
struct InputFile {
  InputFile(Screen& screen, std::string_view name) : s(screen) {
    const FileHandleResult f = FileOpen(s, name, 0, 4);
    error = f.error;
    if (!error) handle = f.handle;
  }
  ~InputFile() {
    if (handle >= 0) FileClose(s, handle);
  }
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  Screen& s;
  int handle = -1;
  int error = 0;
};

void flush(ReportWriter& w) {
  if (w.pending.empty() || w.error) return;
  const Transfer t = FileWrite(w.s, w.handle, w.pending);
  if (t.error) w.error = t.error > 0 ? t.error : doserr::kDiskFull;  // short: the disk is full
  // Cleared whether or not the write succeeded.
  w.pending.clear();
}

void put(ReportWriter& w, std::string_view bytes) {
  w.pending.append(bytes);
  if (w.pending.size() >= kReportBufferBytes) flush(w);
}

// A region as large as this goes to the file straight from the reader's
// buffer instead of through the writer's.
constexpr std::size_t kDirectWrite = 16 * 1024;

void putDirect(ReportWriter& w, std::string_view bytes) {
  // Pending bytes are flushed before a large region so the file keeps report order; the region
  // then goes out in a single write.
  if (bytes.size() < kDirectWrite) return put(w, bytes);
  flush(w);
  if (w.error) return;
  const Transfer t = FileWrite(w.s, w.handle, bytes);
  if (t.error) w.error = t.error > 0 ? t.error : doserr::kDiskFull;
}

void showCount(ReportWriter& w) {
  char text[16] = " ";
  // The count follows the blank already in text[0], so 1234 lines show as " 1234".
  const auto end = std::to_chars(text + 1, text + sizeof text, w.lines).ptr;
  WriteAt(w.s, std::string_view(text, static_cast<std::size_t>(end - text)), kCounterRow, kCounterColumn,
          w.counterAttr);
}

// The lines of a copied file as the report writes them. A line arrives in
// pieces when it is longer than the reader's buffer; its leading blanks wait
// as a count until something else shows that it is no blank line.
struct LineCopy {
  ReportWriter& w;
  std::uint64_t blanks = 0;
  bool shown = false;

  bool done() const { return w.error != 0; }
  void text(std::string_view piece) {
    if (!shown) {
      // Ctrl-Z counts as a blank here, so a piece of only blanks and Ctrl-Z adds its size to
      // blanks and writes nothing yet.
      const auto first = std::find_if_not(piece.begin(), piece.end(), blankLike);
      if (first == piece.end()) {
        blanks += piece.size();
        return;
      }
      writeBlanks();
      shown = true;
    }
    // Only a piece that holds a Ctrl-Z is copied, with each one turned into a space.
    if (piece.find('\x1A') == std::string_view::npos) return put(w, piece);
    std::string clean(piece);
    std::replace(clean.begin(), clean.end(), '\x1A', ' ');
    put(w, clean);
  }
  void endLine() {
    // A line that showed nothing, being empty or all blanks, becomes ".", the same as
    // WriteReportLine writes it, and its held blanks are dropped.
    put(w, shown ? "\r\n" : ".\r\n");
    ++w.lines;
    blanks = 0;
    shown = false;
  }
  // Lines already exactly as the report writes them go on whole.
  bool region(std::string_view bytes) {
    std::size_t lines = 0;
    // On false, ScanLines splits the region and sends it line by line through text and endLine.
    if (!PlainReportLines(bytes, lines)) return false;
    putDirect(w, bytes);
    w.lines += static_cast<int>(lines);
    return true;
  }
  void chunkDone() { showCount(w); }

  void writeBlanks() {
    static constexpr std::string_view kBlanks =
        "                                                                ";
    // Blanks go out in runs of at most 64: 150 held blanks are written as 64, 64 and 22.
    for (; blanks > 0; blanks -= std::min<std::uint64_t>(blanks, kBlanks.size())) {
      put(w, kBlanks.substr(0, static_cast<std::size_t>(std::min<std::uint64_t>(blanks, kBlanks.size()))));
    }
  }
};

// The first lines of a data file, each cut at kDataLineBytes.
struct DataLineSink {
  std::vector<std::string>& lines;
  std::size_t count;
  std::string current;

  bool done() const { return lines.size() >= count; }
  void text(std::string_view piece) {
    // A piece is cut to the room left under kDataLineBytes, so once current is full, the rest of a
    // long line is dropped.
    current.append(piece.substr(0, kDataLineBytes - std::min(kDataLineBytes, current.size())));
  }
  void endLine() {
    lines.push_back(std::move(current));
    current.clear();
  }
  bool region(std::string_view) { return false; }
  void chunkDone() {}
};

}  // namespace

InputState InputStateOf(int error) {
  if (error == 0) return InputState::Present;
  // These errors mean the file or its drive is not there; any other error makes the input
  // Unreadable.
  const bool missing = error == doserr::kFileNotFound || error == doserr::kPathNotFound ||
                       error == doserr::kInvalidDrive || error == doserr::kDriveNotReady;
  return missing ? InputState::Missing : InputState::Unreadable;
}

ReportInput ReadReportInput(Screen& s, std::string_view name, std::size_t limit) {
  WholeFile file = ReadWholeFile(s, name, limit);
  if (file.error) return {InputStateOf(file.error), {}};
  // A file longer than `limit` is Unreadable rather than read in part.
  if (file.cut) return {InputState::Unreadable, {}};
  return {InputState::Present, std::move(file.bytes)};
}

DataLines ReadDataLines(Screen& s, std::string_view name, std::size_t count) {
  DataLines out;
  const InputFile in(s, name);
  out.state = InputStateOf(in.error);
  if (in.error) return out;
  DataLineSink sink{out.lines, count, {}};
  const ScanResult r = ScanLines(s, in.handle, sink);
  // A failed read discards the lines gathered so far.
  if (r.error) return {InputState::Unreadable, true, {}};
  out.empty = !r.anyBytes;
  return out;
}

ReportWriter::ReportWriter(Screen& screen, uint8_t attr) : s(screen), counterAttr(attr) {
  pending.reserve(kReportBufferBytes + 512);
}

ReportWriter::~ReportWriter() {
  if (handle >= 0) DropReplacement(s, handle);
}

int OpenReport(ReportWriter& w, std::string_view name) { return BeginReplacement(w.s, name, w.handle); }

int FinishReport(ReportWriter& w) {
  flush(w);
  if (w.error) return w.error;
  const int handle = w.handle;
  // The handle is cleared before the commit, so the destructor never drops a file that was handed
  // to CommitReplacement, whatever it returns.
  w.handle = -1;
  return CommitReplacement(w.s, handle);
}

void WriteReportLine(ReportWriter& w, std::string_view line) {
  // A line of only blanks, line breaks and Ctrl-Z, or an empty one, is written as "."; in any
  // other line those break characters become spaces, so each call writes exactly one report line.
  if (std::all_of(line.begin(), line.end(), [](char c) { return c == ' ' || breaksTheLine(c); })) {
    put(w, ".\r\n");
  } else if (std::none_of(line.begin(), line.end(), breaksTheLine)) {
    put(w, line);
    put(w, "\r\n");
  } else {
    std::string text(line);
    std::replace_if(text.begin(), text.end(), breaksTheLine, ' ');
    put(w, text);
    put(w, "\r\n");
  }
  ++w.lines;
  showCount(w);
}

InputState CopyTextFile(ReportWriter& w, std::string_view name) {
  const InputFile in(w.s, name);
  if (in.error) return InputStateOf(in.error);
  LineCopy sink{w};
  const ScanResult r = ScanLines(w.s, in.handle, sink);
  // The counter is redrawn even when the copy stopped early.
  showCount(w);
  return r.error ? InputState::Unreadable : InputState::Present;
}

}  // namespace travlex
