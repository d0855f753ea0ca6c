// Everything the application keeps across a pop-down, as one plain record.
// In resident mode the application writes it to ZEPT.000 when it pops down
// and reads it back when the next pop-up starts it again.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/tester_file.h"
#include "screen/edit_defaults.h"
#include "screen/helpers.h"

namespace travlex {

inline constexpr int kEditMaxChars = 60;
inline constexpr int kEditMaxLines = 20;
inline constexpr int kLineStoreWords = 12001;
inline constexpr int kDevQuestionCount = 20;

// The interrupted program's cursor and video mode, noted at a pop-up.
struct PopUpScreen {
  int cursorRow = 0, cursorColumn = 0;  // 0-based, as the BIOS keeps them
  int cursorStart = 0, cursorEnd = 0;
  int page = 0;
  int videoMode = 3;
};

struct AppState {
  bool ResidentMode = false;
  char DataDrive = 'C';
  std::string StartDir;
  int16_t SubmissionCounter = 0;  // start-up sets 1 once the first forms are done
  int editMaxChars = kEditMaxChars;
  int editMaxLines = kEditMaxLines;
  bool firstPopDown = false;
  bool kernelSetUp = false;
  PopUpScreen popUp;
  uint8_t hotkeyShift = 3;   // BIOS shift-flag mask
  uint8_t hotkeyScan = 57;   // 0: modifiers alone
  bool blinkState = false;
  EditDefaults edit;
  bool testerFileFound = false;
  bool programFileFound = false;
  // The answers held are newer than their .DAT file: its last write failed.
  bool testerUnsaved = false;
  bool programUnsaved = false;
  RecordBlock lineStore = RecordBlock(kLineStoreWords * 2, 0);
  int lineCount = 0;  // lines of the text in the line store
  std::string unsavedText;  // the file whose text the store holds unsaved, if any
  bool unsavedTextCut = false;  // its file holds more lines than the store
  TesterData tester;
  std::vector<std::string> programAnswers;
  std::array<std::string, kDevQuestionCount> devAnswers;
};

bool operator==(const AppState& a, const AppState& b);

// The CRC-32 (IEEE) that guards the record's payload.
uint32_t AppStateChecksum(std::string_view bytes);

// The record as bytes: a magic, a version, the payload length and its
// checksum, then the payload.
std::string SerializeAppState(const AppState& state);

struct AppStateLoad {
  std::optional<AppState> state;
  std::string error;  // why the bytes were rejected, when they were
};
// Accepts only what SerializeAppState wrote: a short, foreign, newer or
// damaged record is rejected whole, never loaded in part.
AppStateLoad ParseAppState(std::string_view bytes);

struct App;
// Writes app.state, with the screen layer's blink state and field editor
// defaults, to a file, atomically; 0 or a DOS error code.
int SaveAppState(App& app, std::string_view fileName);
// Reads a file written by SaveAppState into app.state and the screen layer.
// On any error app is left as it was and the error says why.
std::string LoadAppState(App& app, std::string_view fileName);

}  // namespace travlex
