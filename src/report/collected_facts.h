// What TRAVLEX gathers about today's machine for ZEPT.MD, and nothing more:
// the facts of one allow-list, none of them naming the host or its user.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/report_markdown.h"

namespace travlex {

struct TerminalSize {
  int columns = 0;
  int rows = 0;
};

// Where the facts come from; tests give a fake root and environment.
struct FactSources {
  std::filesystem::path root = "/";  // holds etc/os-release, proc/...
  std::function<std::optional<std::string>(std::string_view)> environment;  // empty: the process's
  std::optional<TerminalSize> terminalSize;
  std::optional<bool> reportsEveryKey;
  std::string version;
  std::optional<std::string> executableSha256;  // of the program form's executable
};

// The facts that could be read, in the allow-list's order; one that cannot
// be read is left out.
std::vector<CollectedFact> CollectFacts(const FactSources& sources);

// The sources of this session: main() records the terminal here.
FactSources& SessionFactSources();

// TRAVLEX's own version.
std::string_view TravlexVersion();

}  // namespace travlex
