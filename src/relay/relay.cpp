#include "relay/relay.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string_view>

#include "relay/control_socket.h"
#include "relay/fallback_hotkey.h"
#include "relay/kitty_relay.h"
#include "relay/model_feeder.h"
#include "relay/output_tracker.h"
#include "relay/program_stream.h"
#include "host/raw_mode.h"
#include "host/render.h"
#include "relay/screen_model.h"
#include "relay/terminal_answers.h"
#include "relay/terminal_probe.h"
#include "machine/machine.h"

namespace travlex {
namespace {

constexpr int kIn = STDIN_FILENO;
constexpr int kOut = STDOUT_FILENO;
constexpr std::size_t kReadChunk = 65536;
constexpr ssize_t kFullRead = 4095;  // a pseudo-terminal's read at its fullest
constexpr int kCursorQueryMs = 300;
constexpr int kProbeMs = 200;
// A sequence still open after this long was a lone Esc or a cut-off paste.
constexpr int kKeyPauseMs = 30;
constexpr int kShellHangupWaitMs = 1000;
constexpr int kMinColumns = 80, kMinRows = 25;

constexpr char kBaseVariable[] = "TRAVLEX_RELAY_BASE";
constexpr char kScreenVariable[] = "TRAVLEX_RELAY_SCREEN";
constexpr char kSocketVariable[] = "TRAVLEX_RELAY_SOCKET";
constexpr char kProgramVariable[] = "TRAVLEX_RELAY_PROGRAM";
constexpr char kHotkeyVariable[] = "TRAVLEX_RELAY_HOTKEY";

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

// ---- Signals: everything goes through one pipe to the main loop ----

volatile std::sig_atomic_t gChild = 0, gResize = 0, gEnd = 0;
int gSignalPipe = -1;

void Notify() {
  const char b = 0;
  [[maybe_unused]] const ssize_t n = ::write(gSignalPipe, &b, 1);
}
void OnChild(int) {
  const int e = errno;
  gChild = 1;
  Notify();
  errno = e;
}
void OnResize(int) {
  const int e = errno;
  gResize = 1;
  Notify();
  errno = e;
}
void OnEnd(int sig) {
  const int e = errno;
  gEnd = sig;
  Notify();
  errno = e;
}

// What a crash handler gives back: the terminal's own settings.
termios gSaved{};
volatile std::sig_atomic_t gTaken = 0;
volatile std::sig_atomic_t gKeysPushed = 0;
volatile std::sig_atomic_t gOnAlternate = 0;  // the program's screen, as last passed on
volatile std::sig_atomic_t gPoppedUp = 0;     // TRAVLEX draws on the alternate screen
void OnCrash(int sig) {
  if (gTaken) {
    static constexpr char kBack[] = "\x1b[0m\x1b[?25h";
    static constexpr char kMain[] = "\x1b[?1047l";
    // Key flags come off each screen's own stack, as when the relay ends.
    if (gKeysPushed && gOnAlternate) {
      [[maybe_unused]] const ssize_t m = ::write(kOut, kDisableKeys.data(), kDisableKeys.size());
    }
    if (gOnAlternate || gPoppedUp) {
      [[maybe_unused]] const ssize_t m = ::write(kOut, kMain, sizeof kMain - 1);
    }
    [[maybe_unused]] const ssize_t n = ::write(kOut, kBack, sizeof kBack - 1);
    if (gKeysPushed) {
      [[maybe_unused]] const ssize_t m = ::write(kOut, kDisableKeys.data(), kDisableKeys.size());
    }
    ::tcsetattr(kIn, TCSANOW, &gSaved);
  }
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

constexpr int kCaught[] = {SIGCHLD, SIGWINCH, SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr int kCrashes[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void InstallSignals() {
  for (int sig : kCaught) {
    struct sigaction sa {};
    sa.sa_handler = sig == SIGCHLD ? OnChild : sig == SIGWINCH ? OnResize : OnEnd;
    sa.sa_flags = SA_RESTART;
    sigemptyset(&sa.sa_mask);
    ::sigaction(sig, &sa, nullptr);
  }
  for (int sig : kCrashes) ::signal(sig, OnCrash);
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGTTOU, SIG_IGN);
}

// A started program begins with the signals as a shell would give them.
void DefaultSignalsInChild() {
  for (int sig : kCaught) ::signal(sig, SIG_DFL);
  for (int sig : kCrashes) ::signal(sig, SIG_DFL);
  for (int sig : {SIGPIPE, SIGTTOU, SIGTSTP, SIGTTIN}) ::signal(sig, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

winsize TerminalSize() {
  winsize ws{};
  if (::ioctl(kIn, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) {
    ws.ws_col = kMinColumns;
    ws.ws_row = kMinRows;
  }
  return ws;
}

std::string ReadFileBytes(const std::filesystem::path& p, bool& ok) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  ok = static_cast<bool>(in) || in.eof();
  return s.str();
}

bool WriteFileBytes(const std::filesystem::path& p, std::string_view bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return static_cast<bool>(out);
}

class Relay {
 public:
  explicit Relay(RelaySetup setup)
      : s_(std::move(setup)), hotkey_(FallbackHotkeyFromEnvironment()), scanner_(hotkey_),
        model_(TerminalSize().ws_row, TerminalSize().ws_col) {}

  int run();

 private:
  void takeTerminal();
  void giveTerminalBack();
  void syncCursor();
  void probeKeys();
  template <typename Done>
  void awaitAnswers(int ms, Done done);
  void keysFromTerminal(std::string_view keys);
  void pushKeyFlags(bool on);
  void routeKeys(const RoutedKeys& keys);
  void pause();
  int pauseMs(bool keyOpen) const;
  bool startShell();
  void loop();
  void fromTerminal();
  void fromProgram();
  void toProgram();
  void pass(std::string_view bytes);
  void popUp();
  void popDown(int status);
  std::string screenSequence();
  std::string stateSequence();
  void reap();
  void resize();
  void serveControl();
  bool programInForeground() const;
  void endShell();
  void removeFiles();
  void finish(std::string_view farewell);

  RelaySetup s_;
  FallbackHotkey hotkey_;
  HotkeyScanner scanner_;
  TerminalAnswers answers_;  // the terminal's answers to the relay's questions
  std::optional<KittyRelay> kitty_;  // the terminal reports every key
  ProgramStream stream_;
  const OutputTracker& tracker_ = stream_.tracker();
  ModelFeeder model_;
  UniqueFd sigRead_, sigWrite_;
  pid_t shell_ = -1;
  pid_t app_ = -1;
  bool shellGone_ = false;
  bool removing_ = false;
  bool outsideRemoval_ = false;
  bool resizedWhileUp_ = false;
  std::string toProgram_;  // keys waiting for the program to read them
  std::string readBuffer_;
  std::string screen_;     // the program's screen and state, noted at the pop-up
  std::string state_;
};

int Relay::run() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return 1;
  sigRead_.reset(fds[0]);
  sigWrite_.reset(fds[1]);
  gSignalPipe = sigWrite_.get();
  InstallSignals();
  ::unsetenv(kRelayVariable);
  takeTerminal();
  if (s_.answersOwed) {
    answers_.ask(Question::KeyboardFlags);
    answers_.ask(Question::DeviceAttributes);
  }
  syncCursor();
  probeKeys();
  if (!startShell()) {
    giveTerminalBack();
    removeFiles();
    std::fprintf(stderr, "TRAVLEX: the command interpreter could not be started.\n");
    return 1;
  }
  loop();
  return 0;
}

void Relay::takeTerminal() {
  ::tcgetattr(kIn, &gSaved);
  const termios raw = RawMode(gSaved);
  ::tcsetattr(kIn, TCSANOW, &raw);
  gTaken = 1;
}

void Relay::giveTerminalBack() {
  ::tcsetattr(kIn, TCSANOW, &gSaved);
  gTaken = 0;
}

// Reads the terminal until `done` tells the answer came or `ms` passed;
// keys typed meanwhile are kept for the program, and answers still on their
// way are taken out whenever they come.
template <typename Done>
void Relay::awaitAnswers(int ms, Done done) {
  using Clock = TerminalAnswers::Clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    pollfd p{kIn, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) return;
    char buf[256];
    const ssize_t n = ::read(kIn, buf, sizeof buf);
    if (n <= 0) return;
    if (done(std::string_view(buf, static_cast<std::size_t>(n)), Clock::now())) return;
  }
}

// The model learns where the real terminal's cursor stands, so that the
// shell's first prompt and every later restore agree with the screen.
void Relay::syncCursor() {
  const int ticket = answers_.ask(Question::CursorPosition);
  WriteAll(kOut, QuestionSequence(Question::CursorPosition));
  std::optional<Answer> cursor;
  awaitAnswers(kCursorQueryMs, [&](std::string_view bytes, TerminalAnswers::Clock::time_point now) {
    const SortedInput in = answers_.feed(bytes, now);
    toProgram_ += in.keys;
    for (const Answer& a : in.answers) {
      if (a.ticket == ticket) cursor = a;
    }
    return cursor.has_value();
  });
  if (cursor) {
    model_.feed("\x1b[" + std::to_string(cursor->row) + ";" + std::to_string(cursor->column) + "H");
  } else {
    WriteAll(kOut, "\x1b[H\x1b[2J");  // no answer: start from a known screen
  }
}

// Asks the terminal whether it reports every key; one that does not answer
// in time is taken not to, and keys typed meanwhile still reach the shell.
void Relay::probeKeys() {
  TerminalProbe probe(std::move(answers_));
  WriteAll(kOut, kProbeQuery);
  std::optional<ProbeVerdict> verdict;
  awaitAnswers(kProbeMs, [&](std::string_view bytes, TerminalAnswers::Clock::time_point now) {
    verdict = probe.feed(bytes, now);
    return verdict.has_value();
  });
  if (!verdict) verdict = probe.timedOut();
  toProgram_ += probe.typedAhead();
  answers_ = std::move(probe.answers());
  if (!verdict->supported) return;
  kitty_.emplace(HotkeyFromCode(s_.hotkeyCode), hotkey_);
  pushKeyFlags(true);
}

void Relay::pushKeyFlags(bool on) {
  if (!kitty_) return;
  WriteAll(kOut, on ? kEnableKeys : kDisableKeys);
  gKeysPushed = on ? 1 : 0;
}

bool Relay::startShell() {
  const winsize ws = TerminalSize();
  ::ioctl(s_.master.get(), TIOCSWINSZ, &ws);
  const std::string interpreter = Machine::commandInterpreter();
  const char* slaveName = ::ptsname(s_.master.get());
  if (!slaveName) return false;
  const std::string slave = slaveName;
  shell_ = ::fork();
  if (shell_ < 0) return false;
  if (shell_ == 0) {
    DefaultSignalsInChild();
    ::setsid();
    const int fd = ::open(slave.c_str(), O_RDWR);
    if (fd < 0) ::_exit(127);
    ::ioctl(fd, TIOCSCTTY, 0);
    ::tcsetattr(fd, TCSANOW, &gSaved);
    ::ioctl(fd, TIOCSWINSZ, &ws);
    ::dup2(fd, 0);
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    ::closefrom(3);
    for (const char* v : {kPopUpVariable, kBaseVariable, kScreenVariable, kSocketVariable, kProgramVariable,
                          kHotkeyVariable}) {
      ::unsetenv(v);
    }
    const char* argv[] = {interpreter.c_str(), nullptr};
    ::execvp(argv[0], const_cast<char* const*>(argv));
    ::_exit(127);
  }
  const int flags = ::fcntl(s_.master.get(), F_GETFL);
  ::fcntl(s_.master.get(), F_SETFL, flags | O_NONBLOCK);
  return true;
}

void Relay::loop() {
  for (;;) {
    const bool up = app_ > 0;
    std::array<pollfd, 4> fds{};
    std::size_t n = 0;
    fds[n++] = {sigRead_.get(), POLLIN, 0};
    fds[n++] = {s_.listen.get(), POLLIN, 0};
    const std::size_t inAt = n;
    if (!up && !shellGone_) fds[n++] = {kIn, POLLIN, 0};
    const std::size_t masterAt = n;
    if (!up && !shellGone_) {
      fds[n++] = {s_.master.get(), static_cast<short>(POLLIN | (toProgram_.empty() ? 0 : POLLOUT)), 0};
    }
    const bool keyOpen = kitty_ && !up && (kitty_->pending() || kitty_->programPending());
    const int r = ::poll(fds.data(), n, up ? -1 : pauseMs(keyOpen));
    if (r == 0 && !up) pause();
    if (r < 0 && errno != EINTR) break;
    if (fds[0].revents) {
      char buf[64];
      while (::read(sigRead_.get(), buf, sizeof buf) > 0) {
      }
    }
    if (gEnd) {
      finish("");
      return;
    }
    if (gChild) {
      gChild = 0;
      reap();
    }
    if (gResize) {
      gResize = 0;
      resize();
    }
    if (r > 0 && fds[1].revents & POLLIN) serveControl();
    if (!up && !shellGone_ && r > 0) {
      if (fds[masterAt].revents & POLLOUT) toProgram();
      if (fds[masterAt].revents & (POLLIN | POLLHUP | POLLERR)) fromProgram();
      if (app_ < 0 && fds[inAt].revents & (POLLIN | POLLHUP | POLLERR)) fromTerminal();
    }
    if (shellGone_ && app_ < 0) {
      finish("");
      return;
    }
    if (removing_ && app_ < 0) {
      finish(outsideRemoval_ ? "ZEPT removed from memory.\r\n" : "");
      return;
    }
  }
  finish("");
}

void Relay::fromTerminal() {
  char buf[4096];
  const ssize_t n = ::read(kIn, buf, sizeof buf);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (n <= 0) {
    gEnd = SIGHUP;  // the terminal went away
    Notify();
    return;
  }
  const SortedInput in = answers_.feed(std::string_view(buf, static_cast<std::size_t>(n)),
                                       TerminalAnswers::Clock::now());
  keysFromTerminal(in.keys);
}

void Relay::keysFromTerminal(std::string_view bytes) {
  if (bytes.empty()) return;
  if (kitty_) {
    routeKeys(kitty_->fromTerminal(bytes));
    return;
  }
  bool found = false;
  const std::size_t before = scanner_.scan(bytes, found);
  toProgram_.append(bytes.substr(0, before));
  toProgram();
  // The hotkey and whatever was typed after it in the same read never
  // reach the program.
  if (found) popUp();
}

// Nothing came for a while: sequences left open were no sequences.
void Relay::pause() {
  keysFromTerminal(answers_.flush(TerminalAnswers::Clock::now()).keys);
  if (!kitty_ || app_ > 0) return;
  if (kitty_->programPending()) pass(kitty_->flushProgram());
  if (kitty_->pending()) routeKeys(kitty_->flush());
}

// How long the loop may sleep: for ever, unless bytes are held for a pause.
int Relay::pauseMs(bool keyOpen) const {
  int ms = keyOpen ? kKeyPauseMs : -1;
  if (const auto at = answers_.wakeAt()) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*at - TerminalAnswers::Clock::now());
    const int wait = static_cast<int>(std::max<long long>(0, left.count()));
    ms = ms < 0 ? wait : std::min(ms, wait);
  }
  return ms;
}

void Relay::routeKeys(const RoutedKeys& keys) {
  toProgram_ += keys.toProgram;
  toProgram();
  if (keys.popUp) popUp();
}

void Relay::toProgram() {
  while (!toProgram_.empty()) {
    const ssize_t n = ::write(s_.master.get(), toProgram_.data(), toProgram_.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // full: the rest waits for POLLOUT
    toProgram_.erase(0, static_cast<std::size_t>(n));
  }
}

void Relay::fromProgram() {
  std::string& buf = readBuffer_;
  if (buf.size() != kReadChunk) buf.resize(kReadChunk);
  // A pseudo-terminal gives a few KiB a read: while reads come back full,
  // what is there is gathered, so that the terminal gets it in one write.
  std::size_t got = 0;
  ssize_t n = 0;
  while (got < buf.size()) {
    n = ::read(s_.master.get(), buf.data() + got, buf.size() - got);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
    if (n < kFullRead) break;
  }
  if (got > 0) n = static_cast<ssize_t>(got);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (n <= 0) {
    shellGone_ = true;  // EIO: no process holds the pseudo-terminal any more
    std::string held = stream_.takeHeld();
    if (kitty_) held += kitty_->flushProgram();
    if (!held.empty()) WriteAll(kOut, held);
    return;
  }
  const std::string_view bytes(buf.data(), static_cast<std::size_t>(n));
  if (!kitty_) {
    pass(bytes);
    return;
  }
  // The program's own key flags stay between it and the relay.
  FilteredOutput out = kitty_->fromProgram(bytes);
  if (!out.toProgram.empty()) {
    toProgram_ += out.toProgram;
    toProgram();
  }
  if (!out.toTerminal.empty()) pass(out.toTerminal);
}

// Everything goes to the model; only what ends at a boundary goes to the
// terminal now, the rest with the next read. The terminal gets its bytes
// first, so that it draws while the model works.
void Relay::pass(std::string_view bytes) {
  stream_.pass(bytes, [](std::string_view now) { WriteAll(kOut, now); });
  gOnAlternate = tracker_.alternateScreen() ? 1 : 0;
  model_.feed(bytes);
}

// The alternate screen's cells, when the program is there; the terminal
// keeps the main screen itself.
std::string Relay::screenSequence() {
  const ScreenModel& model = model_.settled();
  return model.alternateScreen() ? "\x1b[?1047h" + model.repaintSequence() : std::string();
}

// Modes, margins, cursor and pen, given after the screen.
std::string Relay::stateSequence() {
  std::string out = tracker_.modesSequence();
  const int top = tracker_.scrollTop(), bottom = tracker_.scrollBottom();
  if (top || bottom) {
    out += "\x1b[" + (top ? std::to_string(top) : std::string()) + ";" +
           (bottom ? std::to_string(bottom) : std::string()) + "r";
  }
  const ScreenModel& model = model_.settled();
  int row = model.cursorRow() + 1;
  const int column = model.cursorColumn() + 1;
  if (tracker_.originMode()) {
    out += "\x1b[?6h";
    row -= (top ? top : 1) - 1;
  }
  out += "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
  out += ScreenModel::penSequence(model.pen());
  out += tracker_.cursorVisible() ? "\x1b[?25h" : "\x1b[?25l";
  return out;
}

void Relay::popUp() {
  const winsize ws = TerminalSize();
  // A screen TRAVLEX cannot use: the pop-up is refused and nothing shows.
  if (ws.ws_col < kMinColumns || ws.ws_row < kMinRows) {
    if (kitty_) kitty_->poppedDown();
    return;
  }
  // The state the program gets back, noted before anything else draws;
  // ZEPT.001 (and ZEPT.SCN for an alternate screen) hold it while TRAVLEX is up.
  screen_ = screenSequence();
  state_ = stateSequence();
  resizedWhileUp_ = false;
  if (s_.swapping) WriteFileBytes(s_.swapBase.string() + ".001", state_);
  if (!s_.screenFile.empty() && !screen_.empty()) WriteFileBytes(s_.screenFile, screen_);

  const TerminalColors colors = ChooseColors(std::getenv("NO_COLOR"), std::getenv("COLORTERM"),
                                             std::getenv("TERM"));
  const int mode = colors.mono ? 7 : 3;
  const bool block = tracker_.cursorStyle() >= 0 && tracker_.cursorStyle() <= 2;
  const ScreenModel& model = model_.settled();
  // What the relay learned of the terminal goes along: TRAVLEX asks it nothing.
  const std::string facts = std::string(kitty_ ? "1 " : "0 ") + (colors.mono ? "1 " : "0 ") +
                            (colors.palette == Palette::TrueColor ? "1 " : "0 ");
  const std::string report = std::to_string(mode) + " 0 0 " + std::to_string(model.cursorRow()) + " " +
                             std::to_string(model.cursorColumn()) + (block ? " 0 7 " : " 6 7 ") + facts +
                             s_.socketPath.string();
  // TRAVLEX reads the keys as any terminal sends them.
  pushKeyFlags(false);
  if (kitty_) kitty_->poppedUp();
  // A string or sequence the program left open on the terminal would take
  // in everything TRAVLEX draws: it is cancelled first, and opened again
  // for the program when it gets the terminal back.
  WriteAll(kOut, stream_.closeForPopUp() + std::string(OutputTracker::neutralSequence()));
  gPoppedUp = 1;
  app_ = ::fork();
  if (app_ < 0) {
    gPoppedUp = 0;
    app_ = -1;
    WriteAll(kOut, screen_ + state_);
    pushKeyFlags(true);
    WriteAll(kOut, stream_.reopen());
    if (kitty_) kitty_->poppedDown();
    return;
  }
  if (app_ == 0) {
    DefaultSignalsInChild();
    ::setenv(kPopUpVariable, report.c_str(), 1);
    for (const char* v : {kBaseVariable, kScreenVariable, kSocketVariable, kProgramVariable, kHotkeyVariable}) {
      ::unsetenv(v);
    }
    const std::string program = s_.program.string();
    const char* argv[] = {program.c_str(), "/R", nullptr};
    ::execv(argv[0], const_cast<char* const*>(argv));
    ::_exit(127);
  }
}

void Relay::popDown(int status) {
  (void)status;  // a crash ends the pop-up like a pop-down: the last saved state stays
  app_ = -1;
  gPoppedUp = 0;
  // Read back from the files that held it; what was noted in memory stands
  // in for a file that cannot be read.
  std::string screen = screen_, state = state_;
  bool ok = false;
  if (s_.swapping) {
    const std::string saved = ReadFileBytes(s_.swapBase.string() + ".001", ok);
    if (ok && !saved.empty()) state = saved;
  }
  if (!s_.screenFile.empty() && !screen_.empty()) {
    const std::string saved = ReadFileBytes(s_.screenFile, ok);
    if (ok && !saved.empty()) screen = saved;
    ::unlink(s_.screenFile.c_str());
  }
  if (resizedWhileUp_) {
    screen = screenSequence();
    state = stateSequence();
  }
  const std::string restore = screen + state;
  const termios raw = RawMode(gSaved);
  ::tcsetattr(kIn, TCSANOW, &raw);
  // Whatever TRAVLEX left behind (also after a crash): its screen, its pen,
  // its cursor; then the program's own state.
  WriteAll(kOut, "\x1b[?1047l\x1b[0m\x1b[0 q" + restore);
  pushKeyFlags(true);
  WriteAll(kOut, stream_.reopen());
  if (kitty_) kitty_->poppedDown();
}

void Relay::reap() {
  for (;;) {
    int status = 0;
    const pid_t pid = ::waitpid(-1, &status, WNOHANG);
    if (pid <= 0) return;
    if (pid == app_) popDown(status);
    if (pid == shell_) shell_ = -1;
  }
}

void Relay::resize() {
  const winsize ws = TerminalSize();
  ::ioctl(s_.master.get(), TIOCSWINSZ, &ws);
  model_.resize(ws.ws_row, ws.ws_col);
  if (app_ > 0) resizedWhileUp_ = true;
}

bool Relay::programInForeground() const {
  const pid_t fg = ::tcgetpgrp(s_.master.get());
  return fg > 0 && fg != shell_;
}

void Relay::serveControl() {
  ControlRequest req = AcceptControl(s_.listen.get());
  if (!req.client.valid()) return;
  if (req.line == "RESIDENT 7778") {
    AnswerControl(req, "YES ZEPT");
  } else if (req.line == "NAME") {
    AnswerControl(req, "ZEPT");
  } else if (req.line == "REMOVE") {
    if (programInForeground() || removing_) {
      AnswerControl(req, "REFUSED 7");
    } else {
      AnswerControl(req, "OK");
      removing_ = true;
      outsideRemoval_ = app_ < 0;
    }
  } else {
    AnswerControl(req, "UNKNOWN");
  }
}

void Relay::endShell() {
  if (shell_ > 0) {
    ::kill(-shell_, SIGHUP);
    ::kill(shell_, SIGHUP);
    ::kill(shell_, SIGCONT);
  }
  s_.master.reset();
  for (int waited = 0; shell_ > 0 && waited < kShellHangupWaitMs; waited += 10) {
    int status = 0;
    if (::waitpid(shell_, &status, WNOHANG) == shell_) {
      shell_ = -1;
      break;
    }
    ::usleep(10'000);
  }
  if (shell_ > 0) {
    ::kill(shell_, SIGKILL);
    ::waitpid(shell_, nullptr, 0);
    shell_ = -1;
  }
}

void Relay::removeFiles() {
  for (const char* ext : {".000", ".001"}) ::unlink((s_.swapBase.string() + ext).c_str());
  if (!s_.screenFile.empty()) ::unlink(s_.screenFile.c_str());
  ::unlink(s_.socketPath.c_str());
}

void Relay::finish(std::string_view farewell) {
  if (app_ > 0) {
    ::kill(app_, SIGTERM);
    int status = 0;
    ::waitpid(app_, &status, 0);
    popDown(status);
  }
  if (const std::string held = stream_.takeHeld(); !held.empty()) WriteAll(kOut, held);
  if (!shellGone_ || shell_ > 0) endShell();
  removeFiles();
  // The terminal as the relay found it: main screen, plain pen, cursor shown,
  // and the key flags off each screen's own stack.
  if (tracker_.alternateScreen()) {
    pushKeyFlags(false);
    WriteAll(kOut, "\x1b[?1047l");
  }
  pushKeyFlags(false);
  WriteAll(kOut, "\x1b[0m\x1b[?25h" + std::string(farewell));
  giveTerminalBack();
}

}  // namespace

void ExportRelaySetup(const RelaySetup& setup) {
  const std::string fds = std::to_string(setup.listen.get()) + " " + std::to_string(setup.master.get()) +
                          " " + (setup.swapping ? "1" : "0") + (setup.answersOwed ? " 1" : " 0");
  ::setenv(kRelayVariable, fds.c_str(), 1);
  ::setenv(kBaseVariable, setup.swapBase.c_str(), 1);
  ::setenv(kScreenVariable, setup.screenFile.c_str(), 1);
  ::setenv(kSocketVariable, setup.socketPath.c_str(), 1);
  ::setenv(kProgramVariable, setup.program.c_str(), 1);
  ::setenv(kHotkeyVariable, setup.hotkeyCode.c_str(), 1);
}

std::optional<RelaySetup> ImportRelaySetup() {
  const char* v = std::getenv(kRelayVariable);
  if (!v) return std::nullopt;
  int listen = -1, master = -1, swapping = 0, owed = 0;
  if (std::sscanf(v, "%d %d %d %d", &listen, &master, &swapping, &owed) < 3 || listen < 0 || master < 0) {
    return std::nullopt;
  }
  auto text = [](const char* name) {
    const char* t = std::getenv(name);
    return std::string(t ? t : "");
  };
  RelaySetup s;
  s.listen.reset(listen);
  s.master.reset(master);
  // Both were handed over across exec; nothing started later inherits them.
  ::fcntl(listen, F_SETFD, FD_CLOEXEC);
  ::fcntl(master, F_SETFD, FD_CLOEXEC);
  s.swapping = swapping != 0;
  s.answersOwed = owed != 0;
  s.swapBase = text(kBaseVariable);
  s.screenFile = text(kScreenVariable);
  s.socketPath = text(kSocketVariable);
  s.program = text(kProgramVariable);
  s.hotkeyCode = text(kHotkeyVariable);
  for (const char* name : {kRelayVariable, kBaseVariable, kScreenVariable, kSocketVariable, kProgramVariable,
                           kHotkeyVariable}) {
    ::unsetenv(name);
  }
  return s;
}

int RunRelay(RelaySetup setup) {
  Relay relay(std::move(setup));
  return relay.run();
}

}  // namespace travlex
