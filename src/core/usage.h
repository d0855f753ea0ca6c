// What TRAVLEX says about itself when asked on the command line instead of
// being started: --help (-h) and --version.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace travlex {

// The text for standard output when `args` (the arguments after the program
// name) ask only for the usage or the version; nullopt for every other
// command tail, which starts the program as it always has.
std::optional<std::string> InformationAsked(const std::vector<std::string_view>& args,
                                            std::string_view version);

// The short usage: run modes and setup switches, the resident hotkey, the
// drive variables and where the data lives.
std::string_view UsageText();

}  // namespace travlex
