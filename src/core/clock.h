// The wall clock as DOS reports it: local date and time to the hundredth.
#pragma once

namespace travlex {

struct DateTime {
  int year = 1980, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0, hundredths = 0;
};

// The host's local date and time now.
DateTime HostDateTime();

}  // namespace travlex
