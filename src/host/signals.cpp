#include "host/signals.h"

#include <csignal>

namespace travlex {
namespace {

// Ctrl-C and Ctrl-\ are keys in raw mode; SIGINT and SIGQUIT can then only
// come from outside and end the program like SIGTERM and a crash.
constexpr SignalRule kFixedRules[] = {
    {SIGHUP, SignalRole::End},       {SIGTERM, SignalRole::End},     {SIGINT, SignalRole::End},
    {SIGUSR1, SignalRole::End},      {SIGUSR2, SignalRole::End},     {SIGALRM, SignalRole::End},
    {SIGVTALRM, SignalRole::End},    {SIGPROF, SignalRole::End},     {SIGIO, SignalRole::End},
    {SIGPWR, SignalRole::End},       {SIGSTKFLT, SignalRole::End},   {SIGXCPU, SignalRole::End},
    {SIGPIPE, SignalRole::Ignore},   {SIGXFSZ, SignalRole::Ignore},  {SIGWINCH, SignalRole::Resize},
    {SIGCONT, SignalRole::Continue}, {SIGTSTP, SignalRole::Stop},    {SIGSEGV, SignalRole::Crash},
    {SIGBUS, SignalRole::Crash},     {SIGFPE, SignalRole::Crash},    {SIGILL, SignalRole::Crash},
    {SIGABRT, SignalRole::Crash},    {SIGQUIT, SignalRole::Crash},   {SIGSYS, SignalRole::Crash},
    {SIGTRAP, SignalRole::Crash},
};

}  // namespace

std::vector<SignalRule> SignalRules() {
  std::vector<SignalRule> rules(std::begin(kFixedRules), std::end(kFixedRules));
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) rules.push_back({sig, SignalRole::End});
  return rules;
}

void DefaultSignalsForChild() {
  for (const SignalRule& r : SignalRules()) ::signal(r.sig, SIG_DFL);
}

}  // namespace travlex
