// What TRAVLEX does with each signal whose default would end (or stop) it,
// so that no signal leaves the terminal raw or a file half-written. One
// table serves both processes, the application and the resident relay; each
// gives the functions for the roles it takes part in.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

namespace travlex {

enum class SignalRole {
  End,       // ends the process as closing the terminal would: files cleaned up
  Crash,     // the terminal given back, then whatever handled it before (a
             // sanitizer, which reports) or the default action (a core)
  Ignore,    // SIGPIPE; SIGXFSZ, whose write then fails as a write error
  Resize,    // SIGWINCH
  Continue,  // SIGCONT
  Stop,      // SIGTSTP: the terminal given back while stopped
  Child,     // SIGCHLD: a started program ended (the relay reaps; the
             // application waits for its own children and leaves it alone)
};

struct SignalRule {
  int sig;
  SignalRole role;
};

// Every signal TRAVLEX takes over while it holds the terminal, real-time
// signals included.
std::vector<SignalRule> SignalRules();

// A process's part in the rules: a handler per role; none leaves the role's
// signals at their default. Handlers are plain async-signal-safe functions.
struct SignalActions {
  void (*end)(int) = nullptr;
  void (*resize)(int) = nullptr;
  void (*resume)(int) = nullptr;  // Continue
  void (*stop)(int) = nullptr;
  void (*child)(int) = nullptr;
  // Crash: gives the terminal back; async-signal-safe, run at most once.
  void (*giveBack)() = nullptr;
};

// The rules installed for as long as it lives; the dispositions found come
// back when it goes.
class SignalScope {
 public:
  explicit SignalScope(const SignalActions& actions);
  ~SignalScope();
  SignalScope(const SignalScope&) = delete;
  SignalScope& operator=(const SignalScope&) = delete;

 private:
  struct Saved;
  std::unique_ptr<Saved> saved_;
};

// The crash rule applied from a handler (for a second ending signal while
// the first is pending): the terminal given back, then the signal's default
// action as the handler returns.
void CrashNow(int sig);

// In a started program, before exec: the dispositions it should inherit
// (an ignored signal stays ignored across exec).
void DefaultSignalsForChild();

// Writes everything, waiting out a full non-blocking descriptor and retrying
// short writes; false when the descriptor is gone.
bool WriteAll(int fd, std::string_view bytes);

}  // namespace travlex
