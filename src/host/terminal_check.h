// Whether TRAVLEX can run on what it was started on: a terminal on both
// standard input and output that can address its cursor.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace travlex {

// Whether a compiled terminfo entry has cursor addressing (cup); nullopt when
// the bytes are no terminfo entry.
std::optional<bool> TerminfoHasCursorAddressing(std::string_view entry);

// The directories a terminfo entry is looked up in, in order: TERMINFO,
// ~/.terminfo, TERMINFO_DIRS (an empty element standing for the system
// ones), then the system directories.
std::vector<std::string> TerminfoDirectories(const char* terminfo, const char* home,
                                             const char* terminfoDirs);

// Cursor addressing of the terminal named `term`: false for no name or
// "dumb" or an entry without it; nullopt when no entry is found.
std::optional<bool> TerminalCanAddressCursor(const char* term, const std::vector<std::string>& dirs);

struct TerminalFacts {
  bool inputIsTerminal = false;
  bool outputIsTerminal = false;
  std::optional<bool> cursorAddressing;  // nullopt: unknown terminal, taken as able
};
// The one line to refuse the start with, or empty when TRAVLEX can run.
std::string TerminalRefusal(const TerminalFacts& facts);

// The facts of this process: its standard input and output and TERM.
TerminalFacts ThisTerminal();

}  // namespace travlex
