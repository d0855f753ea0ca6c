#include "core/clock.h"

#include <chrono>
#include <ctime>

namespace travlex {

DateTime HostDateTime() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t t = system_clock::to_time_t(now);
  // Single flow of control: localtime's shared buffer is not contended.
  const std::tm tm = *std::localtime(&t);
  const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
          static_cast<int>(ms / 10)};
}

}  // namespace travlex
