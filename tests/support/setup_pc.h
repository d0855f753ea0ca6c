// A setup screen's world: TRAVLEX.EXE in C:\ZEPT and the program started on
// it as far as start-up goes before it runs a setup switch (settings read,
// colours built, main frame drawn).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/test_pc.h"

namespace travlex::test {

// The bytes of the built TRAVLEX.EXE.
std::string BuiltExecutable();
// A small stand-in: the settings block between filler bytes, each position
// text naming its field. Cheap to copy and to rewrite.
std::string SmallExecutable();
// The settings block inside an executable image.
std::string SettingsBlockOf(const std::string& exe);

struct SetupPc : TestPc {
  explicit SetupPc(std::string image = SmallExecutable());

  // Runs a setup screen; false when it waits for a key the script lacks.
  bool run(void (*setup)(App&));

  // Changes the installed executable at a 1-based position as if it had been
  // delivered so (the image compared against included) and reads the
  // settings again, as the next start would.
  void store(int32_t position, std::string_view text);

  std::string installed() const { return readFile("TRAVLEX.EXE"); }
  // width bytes of the installed executable at a 1-based position.
  std::string field(int32_t position, std::size_t width) const;
  // 0-based offsets of the installed bytes that differ from the image.
  std::vector<std::size_t> changedOffsets() const;
  // Every cell a blank in White on Black.
  bool clearedWhiteOnBlack() const;

  std::string exe;  // the image installed
};

}  // namespace travlex::test
