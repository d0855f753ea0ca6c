/*
 * Gathers the size, 8.3 name, date and time of the file a path names, as the fixed-width text the
 * program form shows. FileLength counts the bytes by reading the whole file. A path that cannot be
 * read leaves exists false and every text empty.
 */
#include "forms/executable_facts.h"

namespace travlex {
namespace {

// Cuts the text to width, or pads it with blanks on the right.
std::string fitted(std::string_view text, std::size_t width) {
  std::string out(text.substr(0, std::min(text.size(), width)));
  out.resize(width, ' ');
  return out;
}

// 7 becomes "7 " and 12 stays "12".
std::string twoPlaces(int n) { return fitted(std::to_string(n), 2); }

}  // namespace

std::string ShortFileName(std::string_view name) {
  const std::size_t dot = name.find('.');
  // "README" becomes "README  .   ", "COMMAND.COM" becomes "COMMAND .COM", and "A.TAR.GZ" becomes
  // "A       .TAR".
  if (dot == std::string_view::npos) return fitted(name, 8) + ".   ";
  return fitted(name.substr(0, dot), 8) + "." + fitted(name.substr(dot + 1), 3);
}

std::string StampDate(int month, int day, int year) {
  const std::string y = std::to_string(year % 100 + 100);  // always three digits: the last two count
  // A year of 1995 gives 195, shown as "95"; 2005 gives 105, shown as "05".
  return twoPlaces(month) + "/" + twoPlaces(day) + "/" + y.substr(1);
}

std::string StampTime(int hour, int minute) { return twoPlaces(hour) + ":" + twoPlaces(minute); }

int64_t FileLength(Screen& s, std::string_view name) {
  const FileHandleResult file = FileOpen(s, name, 0, 0);
  if (file.error) return -1;
  int64_t total = 0;
  std::string chunk(32768, '\0');
  for (;;) {
    const Transfer t = FileRead(s, file.handle, chunk);
    if (t.error > 0) {
      total = -1;
      break;
    }
    total += t.count;
    // A read shorter than the buffer ends the count; a file of exactly 32768 bytes needs one more
    // read, which returns 0.
    if (t.count < static_cast<int>(chunk.size())) break;
  }
  FileClose(s, file.handle);
  return total;
}

ExecutableFacts ExamineExecutable(Screen& s, std::string_view path) {
  ExecutableFacts facts;
  if (path.empty() || !FileExists(s, path)) return facts;
  // A directory opens but cannot be read: it names no executable.
  const int64_t length = FileLength(s, path);
  facts.exists = length >= 0;
  if (!facts.exists) return facts;
  // Every digit is kept: a size is never cut to fit.
  facts.size = std::to_string(length);
  // 1234 becomes "1234    "; a length of eight or more digits is kept whole.
  if (facts.size.size() < 8) facts.size.resize(8, ' ');
  const std::size_t slash = path.rfind('\\');
  // Without a backslash, the name, date and time stay unset.
  if (slash == std::string_view::npos) return facts;
  facts.fileName = ShortFileName(path.substr(slash + 1));
  const FileDateResult d = FileDate(s, path);
  const FileTimeResult t = FileTime(s, path);
  facts.date = StampDate(d.month, d.day, d.year);
  facts.time = StampTime(t.hour, t.minute);
  return facts;
}

}  // namespace travlex
