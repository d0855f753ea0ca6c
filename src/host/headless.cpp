/*
 * Drives a Machine without a terminal by installing itself as the machine's host. It hands over
 * scripted keys only when the program idles without a deadline or polls. Timed waits jump a
 * virtual tick clock instead of sleeping. Programs the machine asks to run are recorded, not
 * started, and the screen helpers read video memory cell by cell for test assertions.
 */
#include "host/headless.h"

#include <cstdio>
#include <filesystem>

#include "machine/keys.h"

namespace travlex {

HeadlessHost::HeadlessHost(Machine& pc) : pc_(pc) { pc_.host = this; }

HeadlessHost::~HeadlessHost() {
  if (pc_.host == this) pc_.host = nullptr;
}

void HeadlessHost::type(std::string_view text) {
  for (char c : text) press(keys::Char(static_cast<uint8_t>(c)));
}

void HeadlessHost::idle(Machine& pc, std::optional<uint32_t> untilTick) {
  if (untilTick) {
    // Time passes only while the program waits for it; scripted keys wait for a key read.
    if (static_cast<int32_t>(*untilTick - ticks_) > 0) ticks_ = *untilTick;
    return;
  }
  if (script_.empty()) throw ScriptExhausted{};
  deliver(pc);
}

void HeadlessHost::poll(Machine& pc) {
  if (!script_.empty()) {
    deliver(pc);
  } else if (++emptyPolls_ >= kEmptyPollLimit) {
    // Timed waits between the polls do not count: they only pass the time.
    emptyPolls_ = 0;
    throw ScriptExhausted{};
  }
}

void HeadlessHost::deliver(Machine& pc) {
  emptyPolls_ = 0;
  pc.keyPressed(script_.front());
  script_.pop_front();
}

int HeadlessHost::runProgram(Machine& pc, const std::vector<std::string>& argv) {
  started.push_back(argv);
  auto dir = pc.dos.currentHostDir();
  startedIn.push_back(dir ? dir->string() : std::string());
  return programStatus;
}

std::string ScreenText(const Machine& pc, int row, int page) {
  std::string out(80, ' ');
  // Each row is 160 bytes, a character byte then an attribute byte for each of 80 cells. Rows
  // count from 1, so row 1 starts at the page's first byte.
  const uint8_t* v = pc.video() + page * kPageBytes + (row - 1) * 160;
  for (int c = 0; c < 80; ++c) out[c] = static_cast<char>(v[c * 2]);
  return out;
}

std::string ScreenAttrs(const Machine& pc, int row, int page) {
  std::string out;
  const uint8_t* v = pc.video() + page * kPageBytes + (row - 1) * 160;
  char hex[3];
  for (int c = 0; c < 80; ++c) {
    std::snprintf(hex, sizeof hex, "%02X", v[c * 2 + 1]);
    out += hex;
  }
  return out;
}

std::string ScreenDump(const Machine& pc, int page) {
  std::string out;
  for (int r = 1; r <= 25; ++r) {
    out += ScreenText(pc, r, page);
    if (r < 25) out += '\n';
  }
  return out;
}

}  // namespace travlex
