// The one signal rule book and the one WriteAll both processes use.
#include "host/signals.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <set>
#include <string>
#include <thread>

namespace travlex {
namespace {

int gReport = -1;
void Say(const char* text) {
  std::size_t n = 0;
  while (text[n]) ++n;
  [[maybe_unused]] const ssize_t w = ::write(gReport, text, n);
}
void GiveBack() { Say("given back;"); }
void Earlier(int) {
  Say("earlier handler;");
  ::_exit(3);
}

struct Outcome {
  std::string said;
  int status = 0;
};

// In a child: the rules installed over `earlier`, then `sig` raised.
Outcome CrashIn(int sig, void (*earlier)(int)) {
  int fds[2];
  EXPECT_EQ(::pipe(fds), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    gReport = fds[1];
    ::signal(sig, earlier);
    SignalActions actions;
    actions.giveBack = GiveBack;
    SignalScope scope(actions);
    ::raise(sig);
    Say("survived;");
    ::_exit(0);
  }
  ::close(fds[1]);
  Outcome out;
  char buf[256];
  ssize_t n;
  while ((n = ::read(fds[0], buf, sizeof buf)) > 0) out.said.append(buf, static_cast<std::size_t>(n));
  ::close(fds[0]);
  ::waitpid(pid, &out.status, 0);
  return out;
}

// A crash gives the terminal back first, then goes on to whatever handled
// the signal before (a sanitizer, which reports) or to its default action.
TEST(SignalScope, ACrashGivesTheTerminalBackThenPassesOn) {
  const Outcome passedOn = CrashIn(SIGSYS, Earlier);
  EXPECT_EQ(passedOn.said, "given back;earlier handler;");
  EXPECT_TRUE(WIFEXITED(passedOn.status) && WEXITSTATUS(passedOn.status) == 3) << passedOn.status;

  const Outcome byDefault = CrashIn(SIGSYS, SIG_DFL);
  EXPECT_EQ(byDefault.said, "given back;");
  EXPECT_TRUE(WIFSIGNALED(byDefault.status) && WTERMSIG(byDefault.status) == SIGSYS) << byDefault.status;
}

TEST(SignalRules, OneRulePerSignal) {
  std::set<int> seen;
  for (const SignalRule& r : SignalRules()) EXPECT_TRUE(seen.insert(r.sig).second) << "signal " << r.sig;
  const auto roleOf = [](int sig) {
    for (const SignalRule& r : SignalRules()) {
      if (r.sig == sig) return r.role;
    }
    return SignalRole::Ignore;
  };
  EXPECT_EQ(roleOf(SIGQUIT), SignalRole::Crash) << "a quit asks for a core in both processes";
  EXPECT_EQ(roleOf(SIGCHLD), SignalRole::Child);
}

// A descriptor that is full for a while is waited out, not given up on.
TEST(WriteAll, WaitsOutAFullNonBlockingDescriptor) {
  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_NONBLOCK), 0);
  const std::string bytes(1 << 20, 'x');
  std::string got;
  std::thread reader([&] {
    ::fcntl(fds[0], F_SETFL, 0);
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0) got.append(buf, static_cast<std::size_t>(n));
  });
  EXPECT_TRUE(WriteAll(fds[1], bytes));
  ::close(fds[1]);
  reader.join();
  ::close(fds[0]);
  EXPECT_EQ(got.size(), bytes.size());
}

}  // namespace
}  // namespace travlex
