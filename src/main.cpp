// TRAVLEX on a terminal: the emulated PC, its drives, the terminal host, and
// the program's command tail from the arguments. The same executable is the
// resident part (relay) and, at every pop-up, TRAVLEX over another program.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>

#include "core/startup.h"
#include "core/usage.h"
#include "relay/handoff.h"
#include "relay/relay.h"
#include "relay/resident_kernel.h"
#include "host/terminal.h"
#include "host/terminal_check.h"
#include "report/collected_facts.h"

namespace {

// The path the user started TRAVLEX by: a linked TRAVLEX.EXE belongs to the
// installation where the link stands, not where its file is.
std::filesystem::path executablePath(const char* argv0) {
  std::error_code ec;
  const char* path = std::getenv("PATH");
  if (auto started = travlex::StartedPath(argv0 ? argv0 : "", path ? path : "", std::filesystem::current_path(ec))) {
    return *started;
  }
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) self = std::filesystem::absolute(argv0, ec);
  return self;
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
  // Asked how to use it: answered with or without a terminal, nothing touched.
  if (auto answer = travlex::InformationAsked({argv + 1, argv + argc}, TRAVLEX_VERSION)) {
    std::fputs(answer->c_str(), stdout);
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
  }
  travlex::ProcessStart start = travlex::TakeProcessStart();
  if (start.role == travlex::ProcessRole::Relay) return travlex::RunRelay(std::move(*start.relay));
  // Without a screen the tester could not see what keys would do: refuse
  // before anything, files included, is touched.
  if (const std::string refusal = travlex::TerminalRefusal(travlex::ThisTerminal()); !refusal.empty()) {
    std::fprintf(stderr, "%s; TRAVLEX.EXE --help says how to use it\n", refusal.c_str());
    return 1;
  }
  const std::optional<travlex::PopUpStart> popUp = std::move(start.popUp);
  const std::filesystem::path self = executablePath(argv[0]);

  travlex::Machine pc;
  pc.dos = travlex::Dos::fromEnvironment(self.parent_path());
  pc.dos.followHostCwd = true;
  travlex::TerminalResidentKernel kernel(self, popUp);
  pc.resident = &kernel;
  int code = 0;
  std::optional<travlex::TerminalHost> host;
  try {
    host.emplace(pc, popUp.has_value(), popUp ? popUp->terminal : std::nullopt);
    kernel.setChordsSeen(host->reportsEveryKey());
    travlex::SessionFactSources().reportsEveryKey = host->reportsEveryKey();
    travlex::SessionFactSources().terminalSize = travlex::TerminalSize{host->columns(), host->rows()};
  } catch (const std::exception& e) {
    std::fprintf(stderr, "TRAVLEX: %s\n", e.what());
    return 1;
  }
  {
    travlex::App app{travlex::Screen(pc)};
    app.commandTail = commandTail(argc, argv);
    try {
      if (popUp) {
        travlex::ResumeTravlex(app);
      } else {
        travlex::RunTravlex(app);
      }
    } catch (const travlex::ProgramEnd& end) {
      code = end.code;
    }
  }
  kernel.setAnswersOwed(host->answersOwed());
  host.reset();  // the terminal back as it was, the last screen left on it
  if (kernel.becomesRelay()) return kernel.execRelay();
  if (!kernel.complaint().empty()) std::fprintf(stderr, "TRAVLEX: %s\n", kernel.complaint().c_str());
  return code;
}
