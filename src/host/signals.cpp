#include "host/signals.h"

#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif

namespace travlex {
namespace {

// Ctrl-C and Ctrl-\ are keys in raw mode; SIGINT and SIGQUIT can then only
// come from outside: SIGINT ends the process like SIGTERM, SIGQUIT asks for
// a core like a crash.
constexpr SignalRule kFixedRules[] = {
    {SIGHUP, SignalRole::End},       {SIGTERM, SignalRole::End},     {SIGINT, SignalRole::End},
    {SIGUSR1, SignalRole::End},      {SIGUSR2, SignalRole::End},     {SIGALRM, SignalRole::End},
    {SIGVTALRM, SignalRole::End},    {SIGPROF, SignalRole::End},     {SIGIO, SignalRole::End},
    {SIGPWR, SignalRole::End},       {SIGSTKFLT, SignalRole::End},   {SIGXCPU, SignalRole::End},
    {SIGPIPE, SignalRole::Ignore},   {SIGXFSZ, SignalRole::Ignore},  {SIGWINCH, SignalRole::Resize},
    {SIGCONT, SignalRole::Continue}, {SIGTSTP, SignalRole::Stop},    {SIGSEGV, SignalRole::Crash},
    {SIGBUS, SignalRole::Crash},     {SIGFPE, SignalRole::Crash},    {SIGILL, SignalRole::Crash},
    {SIGABRT, SignalRole::Crash},    {SIGQUIT, SignalRole::Crash},   {SIGSYS, SignalRole::Crash},
    {SIGTRAP, SignalRole::Crash},    {SIGCHLD, SignalRole::Child},
};

// Read by the crash handler: what it gives back, and what handled each
// signal before (a sanitizer installs its own before main).
void (*volatile gGiveBack)() = nullptr;
volatile std::sig_atomic_t gGivenBack = 0;
std::array<struct sigaction, NSIG> gBefore{};

void GiveBackOnce() {
  void (*giveBack)() = gGiveBack;
  if (giveBack && !gGivenBack) {
    gGivenBack = 1;
    giveBack();
  }
}

void OnCrash(int sig, siginfo_t* info, void* context) {
  GiveBackOnce();
  const struct sigaction& before = gBefore[static_cast<std::size_t>(sig)];
  ::sigaction(sig, &before, nullptr);
  if (before.sa_flags & SA_SIGINFO) {
    if (before.sa_sigaction) before.sa_sigaction(sig, info, context);
    return;
  }
  if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN) {
    before.sa_handler(sig);
    return;
  }
  ::signal(sig, SIG_DFL);
  ::raise(sig);  // delivered with the default action once the handler returns
}

#if defined(__SANITIZE_ADDRESS__)
// A sanitizer reports where the terminal is (raw, perhaps on the alternate
// screen) and then dies; the report is kept and written again on the
// terminal as given back, so that giving it back never hides it.
std::array<char, 16384> gReport{};
volatile std::size_t gReportLength = 0;

void KeepReport(const char* text) {
  std::size_t n = 0;
  while (text[n] && n < gReport.size()) {
    gReport[n] = text[n];
    ++n;
  }
  gReportLength = n;
}

void OnSanitizerDeath() {
  const bool wasTaken = gGiveBack && !gGivenBack;
  GiveBackOnce();
  if (wasTaken) WriteAll(STDERR_FILENO, {gReport.data(), gReportLength});
}

void WatchSanitizer() {
  __asan_set_error_report_callback(KeepReport);
  __sanitizer_set_death_callback(OnSanitizerDeath);
}
#else
void WatchSanitizer() {}
#endif

}  // namespace

std::vector<SignalRule> SignalRules() {
  std::vector<SignalRule> rules(std::begin(kFixedRules), std::end(kFixedRules));
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) rules.push_back({sig, SignalRole::End});
  return rules;
}

struct SignalScope::Saved {
  std::vector<std::pair<int, struct sigaction>> old;
};

SignalScope::SignalScope(const SignalActions& actions) : saved_(std::make_unique<Saved>()) {
  gGiveBack = actions.giveBack;
  gGivenBack = 0;
  WatchSanitizer();
  for (const SignalRule& r : SignalRules()) {
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    switch (r.role) {
      case SignalRole::End: sa.sa_handler = actions.end; break;
      case SignalRole::Resize: sa.sa_handler = actions.resize; break;
      case SignalRole::Continue: sa.sa_handler = actions.resume; break;
      case SignalRole::Stop: sa.sa_handler = actions.stop; break;
      case SignalRole::Child: sa.sa_handler = actions.child; break;
      case SignalRole::Ignore: sa.sa_handler = SIG_IGN; break;
      case SignalRole::Crash:
        sa.sa_sigaction = OnCrash;
        sa.sa_flags = SA_SIGINFO | SA_NODEFER;  // a fault in a handler still ends the process
        break;
    }
    if (r.role != SignalRole::Crash && !sa.sa_handler) continue;
    struct sigaction old {};
    ::sigaction(r.sig, &sa, &old);
    if (r.role == SignalRole::Crash) gBefore[static_cast<std::size_t>(r.sig)] = old;
    saved_->old.emplace_back(r.sig, old);
  }
}

SignalScope::~SignalScope() {
  for (const auto& [sig, old] : saved_->old) ::sigaction(sig, &old, nullptr);
  gGiveBack = nullptr;
}

void CrashNow(int sig) {
  GiveBackOnce();
  ::signal(sig, SIG_DFL);
  ::raise(sig);  // delivered with the default action once the handler returns
}

void DefaultSignalsForChild() {
  for (const SignalRule& r : SignalRules()) ::signal(r.sig, SIG_DFL);
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      pollfd p{fd, POLLOUT, 0};
      ::poll(&p, 1, -1);
      continue;
    }
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace travlex
