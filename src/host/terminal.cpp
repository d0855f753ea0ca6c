#include "host/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <utility>

#include "host/raw_mode.h"
#include "host/signals.h"
#include "host/unique_fd.h"

namespace travlex {
namespace {

constexpr int kIn = STDIN_FILENO;
constexpr int kOut = STDOUT_FILENO;
constexpr auto kEscapeDelay = std::chrono::milliseconds(50);
constexpr auto kQueryWait = std::chrono::milliseconds(200);
constexpr std::string_view kKittyQuery = "\x1b[?u\x1b[c";
constexpr std::string_view kKittyPush = "\x1b[>11u";  // disambiguate, events, all keys
constexpr std::string_view kKittyPop = "\x1b[<u";
constexpr std::string_view kEnter = "\x1b[?1049h\x1b[?7l";
constexpr std::string_view kLeave = "\x1b[0m\x1b[0 q\x1b[?25h\x1b[?7h\x1b[?1049l";
// Over another program: 1047 leaves that program's saved cursor alone.
constexpr std::string_view kEnterOverlay = "\x1b[?1047h\x1b[?7l";
constexpr std::string_view kLeaveOverlay = "\x1b[0m\x1b[0 q\x1b[?25h\x1b[?7h\x1b[?1047l";
bool gOverlay = false;
std::string_view EnterSequence() { return gOverlay ? kEnterOverlay : kEnter; }
std::string_view PlainLeaveSequence() { return gOverlay ? kLeaveOverlay : kLeave; }

// What a signal handler needs to give the terminal back: filled while the
// terminal is taken, read only by async-signal-safe code.
struct Restore {
  termios saved{};
  std::array<char, 64> sequence{};
  std::size_t length = 0;
  volatile std::sig_atomic_t armed = 0;
};
Restore gRestore;

void Arm(std::string_view sequence) {
  gRestore.armed = 0;
  std::copy(sequence.begin(), sequence.end(), gRestore.sequence.begin());
  gRestore.length = sequence.size();
  gRestore.armed = 1;
}

// Async-signal-safe: only write and tcsetattr.
void RestoreTerminal() noexcept {
  if (!gRestore.armed) return;
  gRestore.armed = 0;
  const char* p = gRestore.sequence.data();
  std::size_t left = gRestore.length;
  while (left > 0) {
    const ssize_t n = ::write(kOut, p, left);
    if (n <= 0) break;
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  ::tcsetattr(kIn, TCSANOW, &gRestore.saved);
}

// Signal state shared with the handlers.
volatile std::sig_atomic_t gTerminate = 0;
volatile std::sig_atomic_t gResized = 0;
volatile std::sig_atomic_t gContinued = 0;
volatile std::sig_atomic_t gStopped = 0;
int gWakeFd = -1;

void Wake() {
  if (gWakeFd < 0) return;
  const char b = 0;
  [[maybe_unused]] const ssize_t n = ::write(gWakeFd, &b, 1);
}

// The program ends at its next wait; a second signal while the first is
// still pending (the program is busy or blocked) ends it at once.
void OnTerminate(int sig) {
  if (gTerminate) CrashNow(sig);
  const int saved = errno;
  gTerminate = sig;
  Wake();
  errno = saved;
}

void OnResize(int) {
  const int saved = errno;
  gResized = 1;
  Wake();
  errno = saved;
}

void OnContinue(int) {
  const int saved = errno;
  gContinued = 1;
  Wake();
  errno = saved;
}

// A stop request from outside (the terminal sends none in raw mode): give the
// terminal back, stop, and take it again when continued.
void OnStop(int sig) {
  const int saved = errno;
  if (gRestore.armed) {
    RestoreTerminal();
    gStopped = 1;
  }
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  struct sigaction mine {};
  ::sigaction(sig, &dfl, &mine);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(sig);  // stops here until SIGCONT
  ::sigaction(sig, &mine, nullptr);
  errno = saved;
}

SignalActions HostSignals() {
  SignalActions a;
  a.end = OnTerminate;
  a.resize = OnResize;
  a.resume = OnContinue;
  a.stop = OnStop;
  a.giveBack = RestoreTerminal;
  return a;
}

// Sets a signal's disposition for a scope.
class SignalDisposition {
 public:
  SignalDisposition(int sig, void (*handler)(int)) : sig_(sig) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    ::sigaction(sig_, &sa, &old_);
  }
  ~SignalDisposition() { ::sigaction(sig_, &old_, nullptr); }
  SignalDisposition(const SignalDisposition&) = delete;
  SignalDisposition& operator=(const SignalDisposition&) = delete;

 private:
  int sig_;
  struct sigaction old_ {};
};

std::string LeaveSequence(bool kitty) {
  return std::string(kitty ? kKittyPop : "") + std::string(PlainLeaveSequence());
}

// Starts argv and waits for it; the terminal is the child's meanwhile.
int RunChild(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return -1;
  UniqueFd readEnd(fds[0]);
  UniqueFd writeEnd(fds[1]);

  // Ctrl-C and Ctrl-\ belong to the child; the shell waits them out.
  SignalDisposition ignoreInt(SIGINT, SIG_IGN);
  SignalDisposition ignoreQuit(SIGQUIT, SIG_IGN);
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    DefaultSignalsForChild();
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execvp(args[0], args.data());
    const int error = errno;
    [[maybe_unused]] const ssize_t n = ::write(writeEnd.get(), &error, sizeof error);
    ::_exit(127);
  }
  writeEnd.reset();

  // The pipe closes unread when exec succeeds; an errno arrives when it failed.
  int error = 0;
  ssize_t got;
  do {
    got = ::read(readEnd.get(), &error, sizeof error);
  } while (got < 0 && errno == EINTR);

  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A shell with job control may leave another process group in the
  // foreground; take it back so that raw mode can be set again.
  if (::tcgetpgrp(kIn) != ::getpgrp()) {
    SignalDisposition ignoreTtou(SIGTTOU, SIG_IGN);
    ::tcsetpgrp(kIn, ::getpgrp());
  }
  if (got == static_cast<ssize_t>(sizeof error)) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

bool gHostExists = false;

}  // namespace

// Raw mode, alternate screen and kitty flags for as long as it lives.
class TerminalHost::Session {
 public:
  explicit Session(bool kitty) : kitty_(kitty) { take(); }
  ~Session() {
    gRestore.armed = 0;
    WriteAll(kOut, LeaveSequence(kitty_));
    ::tcsetattr(kIn, TCSANOW, &gRestore.saved);
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  void enableKitty() {
    WriteAll(kOut, kKittyPush);
    kitty_ = true;
    Arm(LeaveSequence(true));
  }
  // Also after a stop, which gave the terminal back.
  void take() {
    const termios raw = RawMode(gRestore.saved);
    ::tcsetattr(kIn, TCSANOW, &raw);
    WriteAll(kOut, std::string(EnterSequence()) + std::string(kitty_ ? kKittyPush : ""));
    Arm(LeaveSequence(kitty_));
  }
  // After a stop by SIGSTOP the terminal kept our screen; a shell may have
  // reset the line discipline.
  void rearm() {
    const termios raw = RawMode(gRestore.saved);
    ::tcsetattr(kIn, TCSANOW, &raw);
  }

 private:
  bool kitty_;
};

// Signal handlers and the pipe they wake the input wait through.
class TerminalHost::Signals {
 public:
  Signals() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
      throw std::system_error(errno, std::generic_category(), "pipe");
    }
    read_.reset(fds[0]);
    write_.reset(fds[1]);
    gWakeFd = write_.get();
    gTerminate = 0;
    gResized = 0;
    gContinued = 0;
    gStopped = 0;
    scope_.emplace(HostSignals());
  }
  ~Signals() {
    scope_.reset();
    gWakeFd = -1;
  }
  Signals(const Signals&) = delete;
  Signals& operator=(const Signals&) = delete;

  int fd() const { return read_.get(); }
  void drain() {
    char buf[64];
    while (::read(read_.get(), buf, sizeof buf) > 0) {
    }
  }

 private:
  UniqueFd read_;
  UniqueFd write_;
  std::optional<SignalScope> scope_;
};

TerminalHost::TerminalHost(Machine& pc, bool overlay, std::optional<KnownTerminal> known)
    : pc_(pc),
      overlay_(overlay),
      colors_(known ? known->colors
                    : ChooseColors(std::getenv("NO_COLOR"), std::getenv("COLORTERM"), std::getenv("TERM"))),
      renderer_(colors_.palette) {
  if (gHostExists) throw std::logic_error("one terminal host at a time");
  if (!::isatty(kIn) || ::tcgetattr(kIn, &gRestore.saved) != 0) {
    throw std::runtime_error("TRAVLEX needs a terminal on its standard input");
  }
  static const bool atExit = [] { return std::atexit([] { RestoreTerminal(); }) == 0; }();
  (void)atExit;
  if (colors_.mono) pc_.setMono(true);
  const char* noColor = std::getenv("NO_COLOR");
  plainText_ = (noColor && *noColor) || !::isatty(kOut);
  gOverlay = overlay_;
  signals_ = std::make_unique<Signals>();
  session_ = std::make_unique<Session>(false);
  refreshSize();
  if (!known) {
    negotiateKeyboard();
  } else if (known->reportsEveryKey) {
    session_->enableKitty();
    kitty_ = true;
  }
  pc_.host = this;
  gHostExists = true;
}

TerminalHost::~TerminalHost() {
  if (pc_.host == this) pc_.host = nullptr;
  session_.reset();
  if (!overlay_) WriteAll(kOut, screenForNormalScreen());
  signals_.reset();
  gHostExists = false;
}

std::string TerminalHost::screenForNormalScreen() const {
  return plainText_ ? ScreenAsText(pc_.visiblePage()) : ScreenAsColoredText(FrameOf(pc_), colors_.palette);
}

// Kitty's protocol is on where the terminal answers its query before the
// device attributes that every terminal answers.
void TerminalHost::negotiateKeyboard() {
  WriteAll(kOut, kKittyQuery);
  const auto deadline = Clock::now() + kQueryWait;
  bool answered = false;
  bool kitty = false;
  while (!answered) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) break;
    pollfd p{kIn, POLLIN, 0};
    const int r = ::poll(&p, 1, static_cast<int>(left.count()));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0 || !(p.revents & POLLIN)) break;
    char buf[512];
    const ssize_t n = ::read(kIn, buf, sizeof buf);
    if (n <= 0) break;
    for (const InputEvent& e : decoder_.feed(std::string_view(buf, static_cast<std::size_t>(n)))) {
      if (e.type == InputEvent::Type::KittyFlags && !answered) kitty = true;
      if (e.type == InputEvent::Type::DeviceAttributes) answered = true;
      backlog_.push_back(e);
    }
    lastInput_ = Clock::now();
  }
  answersOwed_ = !answered;
  if (kitty) {
    session_->enableKitty();
    kitty_ = true;
  }
}

uint32_t TerminalHost::ticks() {
  const std::chrono::duration<double> elapsed = Clock::now() - start_;
  return static_cast<uint32_t>(elapsed.count() * kTicksPerSecond);
}

bool TerminalHost::reached(uint32_t tick) {
  return static_cast<int32_t>(tick - ticks()) <= 0;
}

void TerminalHost::refreshSize() {
  winsize ws{};
  if (::ioctl(kIn, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    columns_ = ws.ws_col;
    rows_ = ws.ws_row;
  } else {
    columns_ = kScreenColumns;  // unknown: assume it fits
    rows_ = kScreenRows;
  }
}

void TerminalHost::handleSignals() {
  if (gTerminate) throw ProgramEnd{128 + gTerminate};
  if (gContinued) {
    gContinued = 0;
    if (gStopped) {
      gStopped = 0;
      session_->take();
    } else {
      session_->rearm();
    }
    gResized = 1;
  }
  if (gResized) {
    gResized = 0;
    refreshSize();
    renderer_.invalidate();
    noticeShown_ = false;
  }
}

// Draws the frame; a terminal too small for it shows a notice instead and
// the program waits until the terminal grows.
void TerminalHost::present(Machine& pc) {
  for (;;) {
    handleSignals();
    if (fits()) break;
    if (!noticeShown_) {
      WriteAll(kOut, SizeNotice(columns_, rows_));
      renderer_.invalidate();
      noticeShown_ = true;
    }
    pollfd p{signals_->fd(), POLLIN, 0};
    if (::poll(&p, 1, -1) > 0) signals_->drain();
  }
  std::string out;
  for (SpeakerEvent e : pc.speaker) {
    if (e == SpeakerEvent::Beep) out += '\a';
  }
  pc.speaker.clear();
  out += renderer_.render(FrameOf(pc));
  if (!out.empty()) WriteAll(kOut, out);
}

void TerminalHost::queue(const std::vector<InputEvent>& events) {
  backlog_.insert(backlog_.end(), events.begin(), events.end());
}

// Hands decoded input to the machine while its keyboard buffer has room, so
// pasted text is not lost; true when anything reached it.
bool TerminalHost::deliver(Machine& pc) {
  bool any = false;
  while (!backlog_.empty()) {
    const InputEvent& e = backlog_.front();
    switch (e.type) {
      case InputEvent::Type::Key: {
        const int tail = pc.wordAt(bda::kKbdTail);
        const int next = tail + 2 >= bda::kKbdBufferEnd ? bda::kKbdBuffer : tail + 2;
        if (next == pc.wordAt(bda::kKbdHead)) return any;  // full: the rest waits
        pc.keyPressed(e.key);
        any = true;
        break;
      }
      case InputEvent::Type::ShiftFlags:
        pc.setShiftFlags(static_cast<uint8_t>((pc.shiftFlags() & ~0x0F) | (e.value & 0x0F)));
        any = true;
        break;
      case InputEvent::Type::ToggleFlags:
        pc.setShiftFlags(static_cast<uint8_t>(pc.shiftFlags() ^ e.value));
        any = true;
        break;
      case InputEvent::Type::KittyFlags:
        break;  // a late answer to the start-up query
      case InputEvent::Type::DeviceAttributes:
        answersOwed_ = false;  // the last of them
        break;
    }
    backlog_.pop_front();
  }
  return any;
}

// Reads what the terminal sent; false when it had nothing complete yet.
bool TerminalHost::readInput() {
  char buf[4096];
  ssize_t n;
  do {
    n = ::read(kIn, buf, sizeof buf);
  } while (n < 0 && errno == EINTR);
  if (n < 0 && errno == EAGAIN) return false;
  if (n <= 0) throw ProgramEnd{128 + SIGHUP};  // the terminal is gone
  lastInput_ = Clock::now();
  queue(decoder_.feed(std::string_view(buf, static_cast<std::size_t>(n))));
  return !backlog_.empty();
}

int TerminalHost::pollTimeout(std::optional<uint32_t> untilTick) {
  using std::chrono::milliseconds;
  const auto now = Clock::now();
  long timeout = -1;
  if (untilTick) {
    const std::chrono::duration<double> at(*untilTick / kTicksPerSecond);
    const auto when = start_ + std::chrono::duration_cast<Clock::duration>(at);
    timeout = std::max<long>(0, std::chrono::ceil<milliseconds>(when - now).count());
    if (reached(*untilTick)) timeout = 0;
  }
  if (decoder_.pending()) {
    const long esc =
        std::max<long>(0, std::chrono::ceil<milliseconds>(lastInput_ + kEscapeDelay - now).count());
    timeout = timeout < 0 ? esc : std::min(timeout, esc);
  }
  return static_cast<int>(std::min<long>(timeout, 1'000'000'000));
}

void TerminalHost::idle(Machine& pc, std::optional<uint32_t> untilTick) {
  present(pc);
  if (deliver(pc)) return;
  for (;;) {
    pollfd fds[2] = {{kIn, POLLIN, 0}, {signals_->fd(), POLLIN, 0}};
    const int r = ::poll(fds, 2, pollTimeout(untilTick));
    if (r < 0 && errno != EINTR) throw std::system_error(errno, std::generic_category(), "poll");
    if (r > 0 && fds[1].revents) {
      signals_->drain();
      present(pc);  // ends the program on SIGHUP/SIGTERM, redraws after a resize
    }
    if (r > 0 && fds[0].revents) {
      if (readInput() && deliver(pc)) return;
    }
    if (decoder_.pending() && Clock::now() - lastInput_ >= kEscapeDelay) {
      queue(decoder_.flush());
      if (deliver(pc)) return;
    }
    if (untilTick && reached(*untilTick)) return;
  }
}

int TerminalHost::runProgram(Machine&, const std::vector<std::string>& argv) {
  if (argv.empty()) return -1;
  session_.reset();
  // What the program prepared for the child (the shell's banner on its last
  // row) fills the normal screen, the child's first output below it.
  WriteAll(kOut, screenForNormalScreen());
  const int status = RunChild(argv);
  session_ = std::make_unique<Session>(kitty_);
  refreshSize();
  renderer_.invalidate();
  noticeShown_ = false;
  return status;
}

}  // namespace travlex
