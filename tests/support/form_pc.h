// A form's world: colours read from the executable, the shipped help file in
// C:\ZEPT, the main frame drawn as start-up leaves it, and helpers to type
// into the form and to see where it stands.
#pragma once

#include <ctime>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <sys/time.h>

#include "machine/keys.h"
#include "support/frame_recorder.h"
#include "support/setup_pc.h"

namespace travlex::test {

struct FormPc : SetupPc {
  FormPc() { writeFile("TRAVLEX.HLP", ReadHostFile(std::filesystem::path(TRAVLEX_SOURCE_DIR) / "data/TRAVLEX.HLP")); }

  void press(std::initializer_list<Key> ks) {
    for (Key k : ks) host.press(k);
  }
  void type(std::string_view text) { host.type(text); }
  // Text then Enter.
  void enter(std::string_view text) {
    host.type(text);
    host.press(keys::kEnter);
  }
  // The status prompt without its trailing blanks: which field is asked.
  std::string prompt() const {
    std::string p = row(25);
    p.erase(p.find_last_not_of(' ') + 1);
    return p;
  }
  int cursorRow() const { return pc.cursorRow() + 1; }
  int cursorColumn() const { return pc.cursorColumn() + 1; }
};

// Key sequences written as sums: typed("abc") + kTab + kEsc.
namespace key_sequence {
using Keys = std::vector<Key>;
inline Keys operator+(Keys a, const Keys& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
inline Keys typed(std::string_view text) {
  Keys out;
  for (char c : text) out.push_back(keys::Char(static_cast<uint8_t>(c)));
  return out;
}
inline const Keys kTab{keys::kTab}, kEnter{keys::kEnter}, kBack{keys::kShiftTab}, kEsc{keys::kEsc};
}  // namespace key_sequence

// Sets a host file's modification time to a local date and time.
inline void SetLocalStamp(const std::filesystem::path& file, int year, int month, int day, int hour, int minute) {
  std::tm tm{};
  tm.tm_year = year - 1900, tm.tm_mon = month - 1, tm.tm_mday = day;
  tm.tm_hour = hour, tm.tm_min = minute, tm.tm_isdst = -1;
  const std::time_t t = std::mktime(&tm);
  const timeval times[2] = {{t, 0}, {t, 0}};
  utimes(file.c_str(), times);
}

// Whether any recorded screen held text on any row.
inline bool AnyFrameHolds(const FrameRecorder& frames, std::string_view text) {
  for (int r = 1; r <= 25; ++r) {
    if (frames.find(text, r)) return true;
  }
  return false;
}

// Whether the help viewer said it could not show a topic.
inline bool HelpFailed(const FrameRecorder& frames) {
  return AnyFrameHolds(frames, "ERROR: Topic not found.") || AnyFrameHolds(frames, "ERROR: Help Missing.");
}

}  // namespace travlex::test
