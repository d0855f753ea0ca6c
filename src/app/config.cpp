/*
 * Builds the settings record from the block image compiled into this executable, then lets
 * ReadConfiguration refresh its fields from TRAVLEX.EXE on disk, each read at the 1-based position
 * parsed from its six-digit position text. The block must be parsed first, because it supplies
 * both the positions and the fallback texts. SplitCompanyBlock and InitColors then derive the four
 * company lines and the nine colour attributes from the fields. The two write functions patch
 * DataDrive:\ZEPT\TRAVLEX.EXE, turning each 1-based position into a 0-based file offset.
 */
#include "app/config.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "app/config_block.h"
#include "screen/helpers.h"

namespace travlex {
namespace {

using namespace layout;

// A position text that is not a number gives 0, and both write functions refuse positions below 1.
int32_t positionValue(std::string_view text) { return static_cast<int32_t>(DecimalValue(text)); }

std::string rightTrimmed(std::string_view text) {
  std::string t(text);
  t.resize(static_cast<std::size_t>(TrimmedLength(t, 2)));
  return t;
}

// Reads `field.size()` bytes at a 1-based position; a short or failed read
// leaves the field as it was.
void readField(Screen& s, int handle, int32_t position, std::string& field) {
  // The buffer takes the field's current width, so the built-in text sets how many bytes are read,
  // e.g. 40 for an instruction line.
  FileSeek(s, handle, position);
  std::string buffer(field.size(), ' ');
  if (FileRead(s, handle, buffer).error == 0) field = buffer;
}

}  // namespace

long DecimalValue(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  // A sign is taken only once, right before the digits: "-12" gives -12, and a lone "-" gives 0.
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    // Digits stop adding once the value reaches nine digits, so the sum cannot overflow a long;
    // "1234567890" gives 123456789, with the tenth digit read past but ignored.
    if (value < 100000000) value = value * 10 + (text[i] - '0');
  }
  return negative ? -value : value;
}

ConfigFields BuiltInConfiguration() { return ConfigurationFromBlock(ConfigBlockImage()); }

ConfigFields ConfigurationFromBlock(std::string_view block) {
  // std::string_view::substr throws std::out_of_range if an offset lies past the end, so the block
  // must hold every field.
  auto field = [&](std::size_t at, std::size_t width) { return std::string(block.substr(at, width)); };
  ConfigFields cfg;
  cfg.ReceivedFromName = field(kReceivedFromAt, kReceivedFromWidth);
  cfg.CompanyBlock = field(kCompanyAt, kCompanyWidth);
  for (std::size_t n = 1; n <= kInstructionCount; ++n) {
    InstructionRow& row = cfg.InstructionLine[n - 1];
    row.text = field(lineAt(n), kInstructionWidth);
    row.positionText = field(linePositionAt(n), kPositionWidth);
    row.position = positionValue(row.positionText);
  }
  cfg.DevLineCount = field(kDevCountAt, kDevCountWidth);
  cfg.ColorString = field(kColorAt, kColorWidth);
  cfg.HotkeyCode = field(kHotkeyAt, kHotkeyWidth);
  cfg.companyPosition = positionValue(field(kCompanyPositionAt, kPositionWidth));
  cfg.devLineCountPosition = positionValue(field(kDevCountPositionAt, kPositionWidth));
  cfg.colorStringPosition = positionValue(field(kColorPositionAt, kPositionWidth));
  cfg.hotkeyPosition = positionValue(field(kHotkeyPositionAt, kPositionWidth));
  return cfg;
}

void ReadConfiguration(Screen& s, ConfigFields& cfg) {
  // Read-only: a running executable cannot be opened for writing.
  const FileHandleResult f = FileOpen(s, kExeName, 0, 4);
  if (f.error == 0) {
    for (InstructionRow& row : cfg.InstructionLine) readField(s, f.handle, row.position, row.text);
    readField(s, f.handle, cfg.companyPosition, cfg.CompanyBlock);
    readField(s, f.handle, cfg.devLineCountPosition, cfg.DevLineCount);
    readField(s, f.handle, cfg.colorStringPosition, cfg.ColorString);
    readField(s, f.handle, cfg.hotkeyPosition, cfg.HotkeyCode);
    FileClose(s, f.handle);
  }
  // The placeholder is replaced after the read, so a file that is missing or unstamped both end up
  // with "003057".
  if (cfg.HotkeyCode == kHotkeyPlaceholder) cfg.HotkeyCode = kHotkeyDefault;
  // For "003057" this gives the shift-mask text "003" and the scan-code text "057".
  cfg.hotkeyShiftText = cfg.HotkeyCode.substr(0, 3);
  cfg.hotkeyScanText = cfg.HotkeyCode.substr(3, 3);
}

void SplitCompanyBlock(ConfigFields& cfg) {
  // Only the first ten characters are compared against the placeholder; a match blanks all 160,
  // which makes all four company lines empty.
  if (cfg.CompanyBlock.compare(0, kCompanyPlaceholderStart.size(), kCompanyPlaceholderStart) == 0) {
    cfg.CompanyBlock = std::string(kCompanyWidth, ' ');
  }
  for (std::size_t i = 0; i < cfg.companyLines.size(); ++i) {
    cfg.companyLines[i] = rightTrimmed(std::string_view(cfg.CompanyBlock).substr(i * 40, 40));
  }
}

namespace {
// Foreground and background colour numbers of each role.
struct RoleColors {
  uint8_t ColorRoles::*role;
  int foreground;
  int background;
};
// Each entry indexes colorNumber; the highlight roles reuse the background of their base role,
// e.g. ColorHelpHilite pairs 5 with ColorHelp's 4.
constexpr RoleColors kRoles[] = {
    {&ColorRoles::ColorBar, 1, 2},          {&ColorRoles::ColorHelp, 3, 4},
    {&ColorRoles::ColorHelpHilite, 5, 4},   {&ColorRoles::ColorMain, 6, 7},
    {&ColorRoles::ColorMainHilite, 8, 7},   {&ColorRoles::ColorWindow, 9, 10},
    {&ColorRoles::ColorWindowHilite, 11, 10}, {&ColorRoles::ColorWindowInvalid, 12, 10},
    {&ColorRoles::ColorStatus, 13, 14},
};

// A two-character pair as a number: VAL of the text, rounded; not a number gives 0.
int colorNumber(std::string_view pair) {
  const std::string text(pair);
  char* end = nullptr;
  // strtod skips leading blanks, so " 7" gives 7, while "  " stops at its first character and
  // gives 0.
  const double v = std::strtod(text.c_str(), &end);
  if (end == text.c_str()) return 0;
  return static_cast<int>(std::lround(v));
}
}  // namespace

ColorRoles InitColors(ConfigFields& cfg) {
  // Padding or cutting to 28 characters guarantees all 14 two-character pairs exist; the delivered
  // "14081200..." gives colour 1 = 14 and colour 2 = 8.
  cfg.ColorString.resize(kColorWidth, ' ');
  for (int i = 1; i <= 14; ++i) {
    cfg.colorNumber[i] = colorNumber(std::string_view(cfg.ColorString).substr((i - 1) * 2, 2));
  }
  ColorRoles roles;
  for (const RoleColors& r : kRoles) {
    roles.*(r.role) = ColorAttr(cfg.colorNumber[r.foreground], cfg.colorNumber[r.background]);
  }
  return roles;
}

}  // namespace travlex

namespace travlex {
namespace {
// Unlike ReadConfiguration, which opens the file in the current directory, writes always go to the
// data drive's ZEPT directory.
std::string exePath(char dataDrive) { return std::string(1, dataDrive) + ":\\ZEPT\\" + std::string(kExeName); }
uint32_t offsetOf(int32_t position) { return static_cast<uint32_t>(position - 1); }
}  // namespace

int WriteConfigField(Screen& s, char dataDrive, int32_t position, std::string_view text) {
  // An unset position returns -1 without touching the file.
  if (position < 1) return -1;
  return PatchFile(s, exePath(dataDrive), {{offsetOf(position), std::string(text)}});
}

int WriteInstructionLines(Screen& s, char dataDrive, ConfigFields& cfg) {
  std::vector<FilePatch> patches;
  int count = 0;
  for (const InstructionRow& row : cfg.InstructionLine) {
    // Left-padding and then keeping the last 40 characters right-aligns a short text, so "Hello"
    // becomes 35 blanks followed by "Hello".
    const std::string padded = std::string(layout::kInstructionWidth, ' ') + row.text;
    if (!rightTrimmed(row.text).empty()) ++count;
    if (row.position >= 1) {
      patches.push_back({offsetOf(row.position), padded.substr(padded.size() - layout::kInstructionWidth)});
    }
  }
  if (count > 0) {
    // The count is at most 20, so the last five characters fit it: 3 gives "    3".
    const std::string padded = "     " + (" " + std::to_string(count));
    cfg.DevLineCount = padded.substr(padded.size() - layout::kDevCountWidth);
    if (cfg.devLineCountPosition >= 1) patches.push_back({offsetOf(cfg.devLineCountPosition), cfg.DevLineCount});
  }
  // Every patch goes in one call; when no line has a position and no count is set, the list passed
  // is empty.
  return PatchFile(s, exePath(dataDrive), patches);
}

}  // namespace travlex
