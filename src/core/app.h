// The application state shared by every screen above the screen layer.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "config/config.h"
#include "forms/tester_file.h"
#include "screen/helpers.h"
#include "screen/screen.h"

namespace travlex {

inline constexpr int kEditMaxChars = 60;
inline constexpr int kEditMaxLines = 20;
inline constexpr int kLineStoreWords = 12001;

struct App {
  // pc is a reference, so the Machine must outlive the App.
  explicit App(Machine& machine) : pc(machine), scr(machine) {}
  Machine& pc;
  Screen scr;

  std::string commandTail;
  bool ResidentMode = false;
  char DataDrive = 'C';
  std::string StartDir;
  ConfigFields cfg;
  ColorRoles colors;
  bool testerFileFound = false;
  bool programFileFound = false;
  // Starts at 1 until a counter is read from a file.
  int16_t SubmissionCounter = 1;
  // Constructed with twice kLineStoreWords, that is 24002, and 0.
  RecordBlock lineStore = RecordBlock(kLineStoreWords * 2, 0);
  int editMaxChars = kEditMaxChars;
  int editMaxLines = kEditMaxLines;
  std::array<std::string, 20> devAnswers;
  TesterData tester;
  bool firstPopDown = false;

  // DataDrive + ":\ZEPT\" + name: where every data file lives.
  std::string dataFile(std::string_view name) const {
    // For example, drive 'C' and "TESTER.DAT" give "C:\ZEPT\TESTER.DAT".
    return std::string(1, DataDrive) + ":\\ZEPT\\" + std::string(name);
  }
};

}  // namespace travlex
