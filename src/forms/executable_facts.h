// What the program form takes from the executable the tester names.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "screen/screen.h"

namespace travlex {

struct ExecutableFacts {
  bool exists = false;
  std::string size;                     // decimal digits, left-aligned in at least 8 places
  std::optional<std::string> fileName;  // none when the path holds no "\"
  std::string date;                     // "m /d /yy"
  std::string time;                     // "h :mm"
};

ExecutableFacts ExamineExecutable(Screen& s, std::string_view path);

// A file name in 8 name places, ".", 3 extension places; the name ends at
// its first ".".
std::string ShortFileName(std::string_view name);
// Month, day, hour and minute each in two places without a leading zero.
std::string StampDate(int month, int day, int year);
std::string StampTime(int hour, int minute);
// The length of a file in bytes; -1 when it cannot be read.
int64_t FileLength(Screen& s, std::string_view name);

}  // namespace travlex
