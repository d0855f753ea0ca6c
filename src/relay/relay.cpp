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
#include <string_view>

#include "relay/control_socket.h"
#include "relay/handoff.h"
#include "relay/swap_mirror.h"
#include "relay/fallback_hotkey.h"
#include "relay/kitty_relay.h"
#include "relay/model_feeder.h"
#include "relay/output_tracker.h"
#include "relay/program_stream.h"
#include "host/raw_mode.h"
#include "host/signals.h"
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

// What a crash gives back: the terminal's own settings.
termios gSaved{};
volatile std::sig_atomic_t gTaken = 0;
volatile std::sig_atomic_t gKeysPushed = 0;
volatile std::sig_atomic_t gOnAlternate = 0;  // the program's screen, as last passed on
volatile std::sig_atomic_t gPoppedUp = 0;     // TRAVLEX draws on the alternate screen
void GiveTerminalBack() {
  if (!gTaken) return;
  static constexpr char kBack[] = "\x1b[0m\x1b[?25h";
  static constexpr char kMain[] = "\x1b[?1047l";
  // Key flags come off each screen's own stack, as when the relay ends.
  if (gKeysPushed && gOnAlternate) WriteAll(kOut, kDisableKeys);
  if (gOnAlternate || gPoppedUp) WriteAll(kOut, kMain);
  WriteAll(kOut, kBack);
  if (gKeysPushed) WriteAll(kOut, kDisableKeys);
  ::tcsetattr(kIn, TCSANOW, &gSaved);
}

SignalActions RelaySignals() {
  SignalActions a;
  a.end = OnEnd;
  a.resize = OnResize;
  a.child = OnChild;
  a.giveBack = GiveTerminalBack;
  return a;
}

// A started program begins with the signals as a shell would give them.
void DefaultSignalsInChild() {
  DefaultSignalsForChild();
  for (int sig : {SIGTTOU, SIGTTIN}) ::signal(sig, SIG_DFL);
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

class Relay {
 public:
  explicit Relay(RelaySetup setup)
      : s_(std::move(setup)), hotkey_(FallbackHotkeyFromEnvironment()), scanner_(hotkey_),
        model_(TerminalSize().ws_row, TerminalSize().ws_col), control_(s_.listen.get()) {}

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
  std::string writeMirrors();
  std::string startApp(const std::string& popUpLine);
  void showNotice(std::string_view message);
  void popDown(int status);
  std::string screenSequence();
  std::string stateSequence();
  void reap();
  void resize();
  void serveControl(const std::vector<pollfd>& polled);
  RelayState state() const;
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
  ControlServer control_;
  UniqueFd sigRead_, sigWrite_;
  std::optional<SignalScope> signals_;
  pid_t shell_ = -1;
  pid_t app_ = -1;
  bool shellGone_ = false;
  bool removing_ = false;
  bool outsideRemoval_ = false;
  bool resizedWhileUp_ = false;
  bool notice_ = false;  // the relay's own message is up instead of TRAVLEX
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
  signals_.emplace(RelaySignals());
  // Terminal modes are set even when started in the background.
  ::signal(SIGTTOU, SIG_IGN);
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
    ClearHandoffVariables();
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
    const bool up = app_ > 0 || notice_;
    std::vector<pollfd> fds;
    fds.push_back({sigRead_.get(), POLLIN, 0});
    const std::vector<pollfd> controlFds = control_.pollFds();
    const std::size_t controlAt = fds.size();
    fds.insert(fds.end(), controlFds.begin(), controlFds.end());
    const std::size_t inAt = fds.size();
    if ((!up && !shellGone_) || notice_) fds.push_back({kIn, POLLIN, 0});
    const std::size_t masterAt = fds.size();
    if (!up && !shellGone_) {
      fds.push_back({s_.master.get(), static_cast<short>(POLLIN | (toProgram_.empty() ? 0 : POLLOUT)), 0});
    }
    const bool keyOpen = kitty_ && !up && (kitty_->pending() || kitty_->programPending());
    // Bytes held for a pause (a key sequence, an answer still owed) and a
    // control request's deadline both wake the loop.
    int timeout = up ? -1 : pauseMs(keyOpen);
    bool pauseTimer = timeout >= 0;
    if (const int ms = control_.msUntilDeadline(ControlServer::Clock::now());
        ms >= 0 && (timeout < 0 || ms < timeout)) {
      timeout = ms;
      pauseTimer = false;
    }
    const int r = ::poll(fds.data(), fds.size(), timeout);
    if (r == 0 && pauseTimer) pause();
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
    if (r >= 0) {
      serveControl(std::vector<pollfd>(fds.begin() + static_cast<std::ptrdiff_t>(controlAt),
                                       fds.begin() + static_cast<std::ptrdiff_t>(inAt)));
    }
    if (notice_ && r > 0 && fds[inAt].revents) {
      char buf[256];
      [[maybe_unused]] const ssize_t got = ::read(kIn, buf, sizeof buf);
      notice_ = false;
      popDown(0);  // any key: the program's screen back
    }
    if (!up && !shellGone_ && r > 0) {
      if (fds[masterAt].revents & POLLOUT) toProgram();
      if (fds[masterAt].revents & (POLLIN | POLLHUP | POLLERR)) fromProgram();
      if (app_ < 0 && fds[inAt].revents & (POLLIN | POLLHUP | POLLERR)) fromTerminal();
    }
    if (notice_) continue;
    if (shellGone_ && app_ < 0) {
      finish("");
      return;
    }
    if (removing_ && app_ < 0) {
      finish(outsideRemoval_ ? kRemovedFarewell : "");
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
  // The state the program gets back, noted before anything else draws.
  screen_ = screenSequence();
  state_ = stateSequence();
  resizedWhileUp_ = false;
  std::string refusal = writeMirrors();

  const TerminalColors colors = ChooseColors(std::getenv("NO_COLOR"), std::getenv("COLORTERM"),
                                             std::getenv("TERM"));
  const bool block = tracker_.cursorStyle() >= 0 && tracker_.cursorStyle() <= 2;
  const ScreenModel& model = model_.settled();
  PopUpStart start;
  start.report.videoMode = colors.mono ? 7 : 3;
  start.report.cursorRow = model.cursorRow();
  start.report.cursorColumn = model.cursorColumn();
  start.report.cursorStart = block ? 0 : 6;
  start.report.cursorEnd = 7;
  start.socketPath = s_.socketPath;
  // What the relay learned of the terminal goes along: TRAVLEX asks it nothing.
  start.terminal = KnownTerminal{kitty_.has_value(), colors};
  // TRAVLEX reads the keys as any terminal sends them.
  pushKeyFlags(false);
  if (kitty_) kitty_->poppedUp();
  // A string or sequence the program left open on the terminal would take
  // in everything TRAVLEX draws: it is cancelled first, and opened again
  // for the program when it gets the terminal back.
  WriteAll(kOut, stream_.closeForPopUp() + std::string(OutputTracker::neutralSequence()));
  gPoppedUp = 1;
  if (refusal.empty()) refusal = startApp(FormatPopUpLine(start));
  if (!refusal.empty()) showNotice(refusal);
}

// ZEPT.001 (and ZEPT.SCN for an alternate screen) mirror what the relay
// noted; something planted in their place refuses the pop-up.
std::string Relay::writeMirrors() {
  const std::filesystem::path swap = s_.swapBase.string() + ".001";
  const bool withScreen = !s_.screenFile.empty() && !screen_.empty();
  for (const auto& [file, used] : {std::pair{swap, s_.swapping}, std::pair{s_.screenFile, withScreen}}) {
    if (!used) continue;
    if (std::string obstacle = MirrorObstacle(file); !obstacle.empty()) return obstacle;
  }
  // A mirror that cannot be written (a full disk) costs nothing: the
  // program's state is restored from memory.
  if (s_.swapping) WriteMirror(swap, state_);
  if (withScreen) WriteMirror(s_.screenFile, screen_);
  return {};
}

// Starts TRAVLEX over the frozen program; what kept it from starting, in words.
std::string Relay::startApp(const std::string& popUpLine) {
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return std::string("TRAVLEX cannot pop up: ") + std::strerror(errno);
  UniqueFd reportRead(report[0]), reportWrite(report[1]);
  app_ = ::fork();
  if (app_ < 0) {
    app_ = -1;
    return std::string("TRAVLEX cannot pop up: ") + std::strerror(errno);
  }
  if (app_ == 0) {
    DefaultSignalsInChild();
    ClearHandoffVariables();
    ::setenv(std::string(PopUpVariable()).c_str(), popUpLine.c_str(), 1);
    const std::string program = s_.program.string();
    const char* argv[] = {program.c_str(), "/R", nullptr};
    ::execv(argv[0], const_cast<char* const*>(argv));
    const int error = errno;
    [[maybe_unused]] const ssize_t n = ::write(reportWrite.get(), &error, sizeof error);
    ::_exit(127);
  }
  reportWrite.reset();
  // The pipe closes at the exec; an error number comes through it only
  // when the exec failed.
  int error = 0;
  ssize_t n;
  do {
    n = ::read(reportRead.get(), &error, sizeof error);
  } while (n < 0 && errno == EINTR);
  if (n != static_cast<ssize_t>(sizeof error)) return {};
  ::waitpid(app_, nullptr, 0);
  app_ = -1;
  return "TRAVLEX cannot pop up: " + s_.program.string() + ": " + std::strerror(error) +
         ". Was it moved or deleted? Type exit at the prompt to end this copy.";
}

// A plain message of the relay's own on the alternate screen; any key
// gives the program its screen back.
void Relay::showNotice(std::string_view message) {
  notice_ = true;
  WriteAll(kOut, "\a\x1b[?1047h\x1b[H\x1b[2J" + std::string(message) + "\r\n\r\nPress any key to continue ");
}

void Relay::popDown(int status) {
  (void)status;  // a crash ends the pop-up like a pop-down: the noted state stays
  app_ = -1;
  gPoppedUp = 0;
  // Restored from memory alone: the files only mirror it.
  if (!s_.screenFile.empty() && !screen_.empty()) ::unlink(s_.screenFile.c_str());
  std::string screen = screen_, state = state_;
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

RelayState Relay::state() const {
  if (app_ < 0 && !notice_) return RelayState::Waiting;
  return programInForeground() ? RelayState::Frozen : RelayState::PoppedUp;
}

void Relay::serveControl(const std::vector<pollfd>& polled) {
  for (const ControlRequest& req : control_.serve(polled, ControlServer::Clock::now())) {
    const ControlReply reply = AnswerRequest(ParseRequest(req.line), {state(), programInForeground(), removing_});
    AnswerControl(req, reply.answer);
    if (reply.startRemoval) {
      removing_ = true;
      outsideRemoval_ = app_ < 0;
    }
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
  if (notice_) {
    notice_ = false;
    popDown(0);
  }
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

int RunRelay(RelaySetup setup) {
  Relay relay(std::move(setup));
  return relay.run();
}

}  // namespace travlex
