// The settings that live inside TRAVLEX.EXE as fixed-width text fields, each
// read and written at the 1-based position stored beside it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "screen/screen.h"

namespace travlex {

struct InstructionRow {
  std::string text;          // 40 characters
  std::string positionText;  // six digits
  int32_t position = 0;
};

struct ConfigFields {
  std::string ReceivedFromName;  // 28 characters, never read from the file
  std::string CompanyBlock;      // 160 characters as read
  std::array<std::string, 4> companyLines;  // name, street, city/state/zip, phone; right-trimmed
  std::array<InstructionRow, 20> InstructionLine;
  std::string DevLineCount;  // 5 characters
  std::string ColorString;   // 28 characters
  std::array<int, 15> colorNumber{};  // 1-based, from ColorString
  std::string HotkeyCode;    // 6 characters, placeholder replaced
  std::string hotkeyShiftText;  // first three characters
  std::string hotkeyScanText;   // last three characters
  int32_t companyPosition = 0;
  int32_t devLineCountPosition = 0;
  int32_t colorStringPosition = 0;
  int32_t hotkeyPosition = 0;
};

// What each of the 14 colour numbers of ColorString (1-based) colours.
namespace colornum {
inline constexpr int kBarFore = 1, kBarBack = 2;
inline constexpr int kHelpFore = 3, kHelpBack = 4, kHelpHiliteFore = 5;
inline constexpr int kMainFore = 6, kMainBack = 7, kMainHiliteFore = 8;
inline constexpr int kWindowFore = 9, kWindowBack = 10, kWindowHiliteFore = 11;
inline constexpr int kWindowInvalidFore = 12;
inline constexpr int kStatusFore = 13, kStatusBack = 14;
}  // namespace colornum

// The nine attributes every screen draws with.
struct ColorRoles {
  uint8_t ColorBar = 0;
  uint8_t ColorHelp = 0;
  uint8_t ColorHelpHilite = 0;
  uint8_t ColorMain = 0;
  uint8_t ColorMainHilite = 0;
  uint8_t ColorWindow = 0;
  uint8_t ColorWindowHilite = 0;
  uint8_t ColorWindowInvalid = 0;
  uint8_t ColorStatus = 0;
};

inline constexpr std::string_view kExeName = "TRAVLEX.EXE";

// Built-in texts of every field (the executable as delivered).
ConfigFields BuiltInConfiguration();
// The same from a block image of layout::kBlockSize bytes.
ConfigFields ConfigurationFromBlock(std::string_view block);
// Reads the fields from TRAVLEX.EXE in the current directory; a field that
// cannot be read keeps its built-in text. Settles the hotkey placeholder.
void ReadConfiguration(Screen& s, ConfigFields& cfg);
// Splits CompanyBlock into the four company lines (placeholder = blanks).
void SplitCompanyBlock(ConfigFields& cfg);
// ColorString -> colour numbers -> the nine roles.
ColorRoles InitColors(ConfigFields& cfg);
// Decimal value of a text as BASIC's VAL sees it: leading blanks skipped,
// digits read until the first other character; 0 when none.
long DecimalValue(std::string_view text);
// Writes one field of DataDrive:\ZEPT\TRAVLEX.EXE in place; 0 or an error code.
[[nodiscard]] int WriteConfigField(Screen& s, char dataDrive, int32_t position, std::string_view text);
// Writes the 20 instruction lines and, when any is set, DevLineCount, in one
// atomic change of the executable; 0 or an error code (nothing changed).
[[nodiscard]] int WriteInstructionLines(Screen& s, char dataDrive, ConfigFields& cfg);

}  // namespace travlex
