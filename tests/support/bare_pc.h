// An emulated PC with no drive and no program on it: scripted keys and a
// virtual clock, for the tests of the layers below the application.
#pragma once

#include "host/headless.h"
#include "screen/screen.h"

namespace travlex::test {

struct BarePc {
  Machine pc;
  HeadlessHost host{pc};
  Screen s{pc};
};

}  // namespace travlex::test
