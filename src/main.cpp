// TRAVLEX on a terminal: the emulated PC, its drives, the terminal host, and
// the program's command tail from the arguments.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>

#include "core/startup.h"
#include "host/terminal.h"
#include "host/terminal_check.h"

namespace {

std::filesystem::path executableDirectory(const char* argv0) {
  std::error_code ec;
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) self = std::filesystem::absolute(argv0, ec);
  return self.parent_path();
}

// Arguments joined by single blanks, as DOS hands over its command tail.
std::string commandTail(int argc, char** argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  return tail;
}

}  // namespace

int main(int argc, char** argv) {
  // Without a screen the tester could not see what keys would do: refuse
  // before anything, files included, is touched.
  if (const std::string refusal = travlex::TerminalRefusal(travlex::ThisTerminal()); !refusal.empty()) {
    std::fprintf(stderr, "%s\n", refusal.c_str());
    return 1;
  }
  travlex::Machine pc;
  pc.dos = travlex::Dos::fromEnvironment(executableDirectory(argv[0]));
  pc.dos.followHostCwd = true;
  int code = 0;
  std::optional<travlex::TerminalHost> host;
  try {
    host.emplace(pc);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "TRAVLEX: %s\n", e.what());
    return 1;
  }
  {
    travlex::App app{travlex::Screen(pc)};
    app.commandTail = commandTail(argc, argv);
    try {
      travlex::RunTravlex(app);
    } catch (const travlex::ProgramEnd& end) {
      code = end.code;
    }
  }
  host.reset();  // the terminal back as it was, the last screen left on it
  return code;
}
