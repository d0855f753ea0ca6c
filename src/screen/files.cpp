/*
 * Wraps the emulated DOS file services in s.pc.dos for the program's file calls. Most calls that
 * take a name first pass it through dosName, and an empty result is refused before DOS sees it.
 * Reads and writes report through Transfer, where a DOS code means failure and -1 means a short
 * transfer. ReadChunks streams a file in 64 KiB pieces for ReadWholeFile and for ReadLeadingLines,
 * which feeds LineGatherer one byte at a time. SplitTextLines and ReadTextLines split a whole
 * buffer by the same CR, LF and CR LF rules.
 */
#include <algorithm>

#include "screen/screen.h"

namespace travlex {
namespace {

// Leaves room for the terminating zero of the 80-byte buffer, so a 100-byte name keeps its first
// 79 bytes, and "A\0B" becomes "A".
constexpr std::size_t kNameMax = 79;

// DOS sees names through an 80-byte buffer: longer ones are cut, and an
// embedded zero byte ends the name where it stands.
std::string dosName(std::string_view name) {
  std::string n(name.substr(0, std::min(name.size(), kNameMax)));
  if (auto z = n.find('\0'); z != std::string::npos) n.resize(z);
  return n;
}

}  // namespace

bool FileExists(Screen& s, std::string_view name) {
  const std::string n = dosName(name);
  if (n.empty()) return false;
  int handle = 0;
  // Mode 0x40 is the byte FileOpen builds for access 0 and sharing 4. A successful open is closed
  // at once, so only whether the open worked is used.
  if (s.pc.dos.open(n, 0x40, handle) != 0) return false;
  s.pc.dos.close(handle);
  return true;
}

FileHandleResult FileOpen(Screen& s, std::string_view name, int access, int sharing) {
  const std::string n = dosName(name);
  if (n.empty()) return {0, doserr::kPathNotFound};
  FileHandleResult r;
  // Access fills bits 0-1 and sharing fills bits 4-6 of the open-mode byte, with higher bits of
  // each masked off: access 2 with sharing 4 gives 0x42.
  r.error = s.pc.dos.open(n, (access & 3) | ((sharing & 7) << 4), r.handle);
  return r;
}

FileHandleResult FileCreate(Screen& s, std::string_view name, int attribute) {
  const std::string n = dosName(name);
  if (n.empty()) return {doserr::kPathNotFound, doserr::kPathNotFound};
  FileHandleResult r;
  r.error = s.pc.dos.create(n, attribute, r.handle);
  if (r.error) r.handle = r.error;  // DOS leaves the error code in AX
  return r;
}

void FileSeek(Screen& s, int handle, int32_t position) {
  // Positions are 1-based: position 1 seeks to byte offset 0.
  s.pc.dos.seek(handle, static_cast<uint32_t>(position - 1));
}

Transfer FileRead(Screen& s, int handle, std::string& buffer) {
  return FileReadInto(s, handle, buffer.data(), buffer.size());
}

Transfer FileReadInto(Screen& s, int handle, char* data, std::size_t size) {
  std::size_t got = 0;
  const int err = s.pc.dos.read(handle, data, size, got);
  if (err) return {0, err};
  // A short read is not a DOS error: asking for 10 bytes and getting 4 returns {4, -1}, which
  // ReadChunks takes as the end of the file.
  return {static_cast<int>(got), got == size ? 0 : -1};
}

Transfer FileWrite(Screen& s, int handle, std::string_view buffer) {
  std::size_t put = 0;
  const int err = s.pc.dos.write(handle, buffer.data(), buffer.size(), put);
  if (err) return {0, err};
  return {static_cast<int>(put), put == buffer.size() ? 0 : -1};
}

void FileClose(Screen& s, int handle) { s.pc.dos.close(handle); }

namespace {
std::optional<DosStamp> stampOf(Screen& s, std::string_view name) {
  const std::string n = dosName(name);
  DosStamp st;
  if (n.empty() || s.pc.dos.stamp(n, st) != 0) return std::nullopt;
  return st;
}
}  // namespace

FileDateResult FileDate(Screen& s, std::string_view name) {
  auto st = stampOf(s, name);
  if (!st) return {};
  // The packed date word holds the day in bits 0-4, the month in bits 5-8 and the years since 1980
  // in bits 9-15. The fields come back as month, day, year, so a top field of 3 gives 1983.
  return {(st->date >> 5) & 15, st->date & 31, (st->date >> 9) + 1980};
}

FileTimeResult FileTime(Screen& s, std::string_view name) {
  auto st = stampOf(s, name);
  if (!st) return {};
  // Hours sit in bits 11-15 and minutes in bits 5-10. Bits 0-4 count two-second steps, so 17 there
  // reads as 34 seconds.
  return {st->time >> 11, (st->time >> 5) & 63, (st->time & 31) * 2};
}

int FileRename(Screen& s, std::string_view from, std::string_view to) {
  const std::string a = dosName(from), b = dosName(to);
  if (a.empty() || b.empty()) return doserr::kPathNotFound;
  return s.pc.dos.rename(a, b);
}

int PatchFile(Screen& s, std::string_view name, const std::vector<FilePatch>& patches) {
  const std::string n = dosName(name);
  if (n.empty()) return doserr::kPathNotFound;
  return s.pc.dos.patchFile(n, patches);
}

int FileDelete(Screen& s, std::string_view name) {
  const std::string n = dosName(name);
  if (n.empty()) return doserr::kPathNotFound;
  return s.pc.dos.remove(n);
}

void GetDrive(Screen& s, std::string& drive) {
  if (!drive.empty()) drive[0] = s.pc.dos.currentDrive();
}

int GetDir(Screen& s, std::string& directory) {
  // The caller's string is the receiving buffer and must already be 64 bytes long. The path is
  // copied only if at least one byte is left spare, the rest of the string keeps its old bytes,
  // and the path's length is returned.
  if (directory.size() < 64) return 0;
  auto dir = s.pc.dos.currentDir(s.pc.dos.currentDrive());
  if (!dir || dir->size() >= directory.size()) return 0;
  std::copy(dir->begin(), dir->end(), directory.begin());
  return static_cast<int>(dir->size());
}

void ChangeDrive(Screen& s, std::string_view path) {
  if (path.empty()) return;
  // Masking with 31 makes the letter case-insensitive: 'c' (99) and 'C' (67) both give 3, so drive
  // code 2, 'C'. Codes outside 0-25 change nothing.
  const int code = (static_cast<unsigned char>(path[0]) & 31) - 1;
  if (code >= 0 && code < 26) s.pc.dos.setCurrentDrive(static_cast<char>('A' + code));
}

int ChangeDir(Screen& s, std::string_view path) {
  const std::string n = dosName(path);
  if (n.empty()) return doserr::kPathNotFound;
  return s.pc.dos.changeDir(n);
}

std::vector<std::string_view> SplitTextLines(std::string_view bytes) {
  // Only a last byte 0x1A is the DOS end-of-file mark; one inside the file is
  // a character of its line, so nothing after it is ever lost.
  if (!bytes.empty() && bytes.back() == '\x1A') bytes.remove_suffix(1);
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    // Each CR, LF or CR LF pair ends one line, so "a\r\nb\n\nc" gives "a", "b", "", "c". The views
    // point into bytes, which must outlive them.
    const std::size_t end = bytes.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.push_back(bytes.substr(start));
      break;
    }
    lines.push_back(bytes.substr(start, end - start));
    start = end + 1;
    // Skipping the LF of a CR LF pair keeps it from ending a second, empty line. A terminator at
    // the very end starts no further line.
    if (bytes[end] == '\r' && start < bytes.size() && bytes[start] == '\n') ++start;
  }
  return lines;
}

namespace {

constexpr std::size_t kChunk = 64 * 1024;

// Hands the file's bytes to `take` chunk by chunk until the end, an error,
// or `take` returns false; the error that stopped the reading, or 0.
template <typename Take>
int ReadChunks(Screen& s, std::string_view name, Take take) {
  const FileHandleResult f = FileOpen(s, name, 0, 4);
  if (f.error) return f.error;
  int error = 0;
  std::string chunk(kChunk, '\0');
  for (;;) {
    const Transfer t = FileRead(s, f.handle, chunk);
    if (t.error > 0) error = t.error;
    if (error) break;
    // A zero count ends the loop before take is called, so take never sees an empty chunk.
    if (t.count == 0 || !take(std::string_view(chunk).substr(0, static_cast<std::size_t>(t.count)))) break;
    if (t.error) break;  // -1 is a short read: the end of the file
  }
  FileClose(s, f.handle);
  return error;
}

// SplitTextLines over a stream, keeping only what the caller can use.
struct LineGatherer {
  std::size_t maxLines, maxWidth;
  LeadingLines out;
  std::string line;
  bool inLine = false;     // a line has begun and is not yet ended
  bool afterCr = false;    // an LF now completes the CR before it
  bool done = false;

  // Refusing to start a line past maxLines means more is set only when a further line really
  // exists.
  void begin() {
    if (out.lines.size() == maxLines) {
      out.more = true;
      done = true;
      return;
    }
    inLine = true;
  }
  void end() {
    out.lines.push_back(std::move(line));
    line.clear();
    inLine = false;
  }
  void put(char c) {
    const bool lf = c == '\n', cr = c == '\r';
    // afterCr lasts across calls, so a CR that ends one chunk and an LF that starts the next still
    // form one line end.
    if (afterCr) {
      afterCr = false;
      if (lf) return;
    }
    if (!inLine) begin();
    if (done) return;
    if (lf || cr) {
      end();
      afterCr = cr;
    } else if (line.size() < maxWidth) {
      line += c;
    } else {
      out.more = true;
    }
  }
  void finish() {
    if (inLine) end();
  }
};

}  // namespace

WholeFile ReadWholeFile(Screen& s, std::string_view name) {
  return ReadWholeFile(s, name, std::string::npos);
}

WholeFile ReadWholeFile(Screen& s, std::string_view name, std::size_t limit) {
  WholeFile file;
  file.error = ReadChunks(s, name, [&](std::string_view chunk) {
    // With the default limit of npos the room never runs out. With limit 100 and a first 64 KiB
    // chunk, 100 bytes are kept, cut is set and reading stops.
    const std::size_t room = limit - file.bytes.size();
    file.bytes.append(chunk.substr(0, std::min(room, chunk.size())));
    if (chunk.size() > room) file.cut = true;
    return !file.cut;
  });
  if (file.error) file.bytes.clear();
  return file;
}

LeadingLines ReadLeadingLines(Screen& s, std::string_view name, std::size_t maxLines, std::size_t maxWidth,
                              std::size_t budget) {
  LineGatherer g{maxLines, maxWidth, {}};
  std::size_t looked = 0;
  bool heldEof = false;  // a Ctrl-Z that ends a chunk: the file's mark, if nothing follows
  const int error = ReadChunks(s, name, [&](std::string_view chunk) {
    // A held Ctrl-Z followed by another chunk was data after all, so it goes in before the new
    // bytes. One that ends the last chunk is never fed, matching SplitTextLines.
    if (heldEof) g.put('\x1A');
    heldEof = !chunk.empty() && chunk.back() == '\x1A';
    if (heldEof) chunk.remove_suffix(1);
    for (std::size_t i = 0; i < chunk.size() && !g.done; ++i) g.put(chunk[i]);
    looked += chunk.size() + (heldEof ? 1 : 0);
    // Once more than budget bytes have been read without reaching maxLines, the result is marked
    // incomplete and reading stops. The partial line is still kept by finish.
    if (!g.done && looked > budget) {
      g.out.more = true;
      g.done = true;
    }
    return !g.done;
  });
  if (error) return {.error = error};
  g.finish();
  return std::move(g.out);
}

FileLock::FileLock(Screen& s, std::string_view name) : s_(s), name_(dosName(name)), error_(0) {
  error_ = name_.empty() ? doserr::kPathNotFound : s_.pc.dos.lockFile(name_);
}

FileLock::~FileLock() {
  if (error_ == 0) s_.pc.dos.unlockFile(name_);
}

std::optional<std::vector<std::string>> ReadTextLines(Screen& s, std::string_view name) {
  WholeFile file = ReadWholeFile(s, name);
  if (file.error) return std::nullopt;
  const auto views = SplitTextLines(file.bytes);
  // The views point into file.bytes, which dies here, so each line is copied into its own string.
  return std::vector<std::string>(views.begin(), views.end());
}

int ReplaceFile(Screen& s, std::string_view name, const std::string& bytes) {
  const std::string n = dosName(name);
  if (n.empty()) return doserr::kPathNotFound;
  return s.pc.dos.replaceFile(n, bytes);
}

int BeginReplacement(Screen& s, std::string_view name, int& handle) {
  const std::string n = dosName(name);
  if (n.empty()) return doserr::kPathNotFound;
  return s.pc.dos.beginReplace(n, handle);
}

int CommitReplacement(Screen& s, int handle) { return s.pc.dos.commitReplace(handle); }

void DropReplacement(Screen& s, int handle) { s.pc.dos.dropReplace(handle); }

int DirectoryNames(Screen& s, std::string_view directory, std::vector<std::string>& names) {
  const std::string n = dosName(directory);
  if (n.empty()) return doserr::kPathNotFound;
  return s.pc.dos.listDirectory(n, names);
}

int WriteTextLines(Screen& s, std::string_view name, const std::vector<std::string>& lines) {
  std::string content;
  // Every line, the last included, ends in CR LF, so SplitTextLines finds no extra empty line at
  // the end. No Ctrl-Z mark is written.
  for (const std::string& l : lines) content += l + "\r\n";
  return ReplaceFile(s, name, content);
}

}  // namespace travlex
