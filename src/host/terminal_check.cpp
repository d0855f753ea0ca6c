/*
 * Decides whether TRAVLEX can start on what it was given: standard input and output must be
 * terminals, and the compiled terminfo entry for TERM must not lack cursor addressing.
 * ThisTerminal gathers these facts from the process and its environment, and TerminalRefusal turns
 * them into the one refusal line or an empty string. TerminfoDirectories builds the search order,
 * and TerminalCanAddressCursor asks each directory in turn. The first entry that parses as
 * terminfo decides the answer.
 */
#include "host/terminal_check.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace travlex {
namespace {

constexpr int kLegacyMagic = 0432;    // 16-bit numbers
constexpr int kExtendedMagic = 01036;  // 32-bit numbers
constexpr int kCursorAddress = 10;     // cup, the eleventh string capability
constexpr std::size_t kHeaderBytes = 12;
const char* const kSystemDirs[] = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo",
                                   "/usr/lib/terminfo"};

// Little-endian signed 16-bit read, so bytes ff ff give -1. The caller must keep at + 1 inside b.
int shortAt(std::string_view b, std::size_t at) {
  const auto lo = static_cast<uint8_t>(b[at]);
  const auto hi = static_cast<uint8_t>(b[at + 1]);
  return static_cast<int16_t>(lo | (hi << 8));
}

void addSystemDirs(std::vector<std::string>& dirs) {
  for (const char* d : kSystemDirs) dirs.emplace_back(d);
}

// The entry's bytes, or empty when not readable. Entries live under their
// first letter, or its code in hex (as on some systems).
std::string readEntry(const std::string& dir, const std::string& term) {
  // The hex directory name is the two lowercase digits of the first byte, so "xterm" is looked up
  // under "x" and then "78". term must be non-empty, which TerminalCanAddressCursor ensures.
  char hex[3];
  static constexpr char kDigits[] = "0123456789abcdef";
  const auto c = static_cast<unsigned char>(term[0]);
  hex[0] = kDigits[c >> 4];
  hex[1] = kDigits[c & 15];
  hex[2] = 0;
  for (const std::string& sub : {std::string(1, term[0]), std::string(hex)}) {
    std::ifstream in(dir + "/" + sub + "/" + term, std::ios::binary);
    if (!in) continue;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  return {};
}

}  // namespace

std::optional<bool> TerminfoHasCursorAddressing(std::string_view e) {
  if (e.size() < kHeaderBytes) return std::nullopt;
  const int magic = shortAt(e, 0);
  if (magic != kLegacyMagic && magic != kExtendedMagic) return std::nullopt;
  // Negative counts are refused so that the size_t casts below cannot wrap.
  const int names = shortAt(e, 2), bools = shortAt(e, 4), numbers = shortAt(e, 6),
            strings = shortAt(e, 8), table = shortAt(e, 10);
  if (names < 0 || bools < 0 || numbers < 0 || strings < 0 || table < 0) return std::nullopt;
  // Example: 40 name bytes and 37 booleans put numbers at 89, rounded to 90. Fifteen legacy
  // numbers then give 120, and 400 strings put the table at 920.
  std::size_t at = kHeaderBytes + static_cast<std::size_t>(names + bools);
  if (at % 2) ++at;  // numbers start on an even byte
  at += static_cast<std::size_t>(numbers) * (magic == kExtendedMagic ? 4 : 2);
  const std::size_t tableStart = at + static_cast<std::size_t>(strings) * 2;
  // With the whole table checked to fit and strings above 10, the offset read at at + 20 is always
  // inside e.
  if (tableStart + static_cast<std::size_t>(table) > e.size()) return std::nullopt;
  if (strings <= kCursorAddress) return false;
  const int offset = shortAt(e, at + kCursorAddress * 2);
  return offset >= 0 && offset < table;  // -1 absent, -2 cancelled
}

std::vector<std::string> TerminfoDirectories(const char* terminfo, const char* home,
                                             const char* terminfoDirs) {
  std::vector<std::string> dirs;
  // Order decides which entry wins, because the search stops at the first entry that parses.
  if (terminfo && *terminfo) dirs.emplace_back(terminfo);
  if (home && *home) dirs.push_back(std::string(home) + "/.terminfo");
  if (terminfoDirs && *terminfoDirs) {
    std::string_view rest = terminfoDirs;
    for (;;) {
      const auto colon = rest.find(':');
      const std::string_view part = rest.substr(0, colon);
      // An empty element, such as from a leading, trailing or doubled colon, inserts the system
      // directories here. They come again at the end, which only repeats lookups.
      if (part.empty()) {
        addSystemDirs(dirs);
      } else {
        dirs.emplace_back(part);
      }
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  addSystemDirs(dirs);
  return dirs;
}

std::optional<bool> TerminalCanAddressCursor(const char* term, const std::vector<std::string>& dirs) {
  if (!term || !*term || std::string_view(term) == "dumb") return false;
  const std::string name(term);
  // A '/' or a dot name would carry the joined path out of its letter directory, so such names
  // count as unknown without any lookup.
  if (name.find('/') != std::string::npos || name == "." || name == "..") return std::nullopt;
  for (const std::string& dir : dirs) {
    const std::string entry = readEntry(dir, name);
    // An unreadable file or bytes that are no terminfo entry fall through to the next directory.
    if (entry.empty()) continue;
    if (auto has = TerminfoHasCursorAddressing(entry)) return has;
  }
  return std::nullopt;
}

std::string TerminalRefusal(const TerminalFacts& f) {
  if (!f.inputIsTerminal) return "TRAVLEX needs a terminal on its standard input";
  if (!f.outputIsTerminal) return "TRAVLEX needs a terminal on its standard output";
  // Only a known false refuses. nullopt, an unknown terminal, passes.
  if (f.cursorAddressing == false) return "TRAVLEX needs a terminal that can move its cursor (check TERM)";
  return {};
}

TerminalFacts ThisTerminal() {
  TerminalFacts f;
  f.inputIsTerminal = ::isatty(STDIN_FILENO) == 1;
  f.outputIsTerminal = ::isatty(STDOUT_FILENO) == 1;
  f.cursorAddressing = TerminalCanAddressCursor(
      std::getenv("TERM"),
      TerminfoDirectories(std::getenv("TERMINFO"), std::getenv("HOME"), std::getenv("TERMINFO_DIRS")));
  return f;
}

}  // namespace travlex
