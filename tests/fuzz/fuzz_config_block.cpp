// Arbitrary bytes as the settings block and as TRAVLEX.EXE. The first byte
// picks where the field positions come from: the built-in block (far beyond a
// small file), a block cut from the input itself, or the built-in block with
// position texts made from input bytes so that fields land before, inside,
// across the end of and after the file. A field read must be exactly the
// file's bytes at its position, or keep its text when they are not all there.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/config.h"
#include "app/config_block.h"
#include "fuzz_drive.h"
#include "report/report.h"

namespace {

using namespace travlex;
using namespace travlex::layout;

// Aborts on a failed property, so the fuzzer records the input as a crash.
void Require(bool ok) {
  if (!ok) std::abort();
}

// The 24 fields that are read by position, in StampedFields() order.
struct FieldRef {
  // Points into the ConfigFields passed to Fields, so that object must outlive the array.
  std::string* text;
  // A copy taken when Fields runs, so a later change to the config is not seen through this entry.
  int32_t position;
  std::size_t width;
};
// Instruction lines fill indexes 0 to kInstructionCount-1, then company, developer count, colour
// and hotkey; index i must pair with StampedFields()[i] in CheckParsed.
std::array<FieldRef, kInstructionCount + 4> Fields(ConfigFields& cfg) {
  std::array<FieldRef, kInstructionCount + 4> f{};
  for (std::size_t n = 0; n < kInstructionCount; ++n) {
    f[n] = {&cfg.InstructionLine[n].text, cfg.InstructionLine[n].position, kInstructionWidth};
  }
  f[kInstructionCount] = {&cfg.CompanyBlock, cfg.companyPosition, kCompanyWidth};
  f[kInstructionCount + 1] = {&cfg.DevLineCount, cfg.devLineCountPosition, kDevCountWidth};
  f[kInstructionCount + 2] = {&cfg.ColorString, cfg.colorStringPosition, kColorWidth};
  f[kInstructionCount + 3] = {&cfg.HotkeyCode, cfg.hotkeyPosition, kHotkeyWidth};
  return f;
}

std::string BlockFrom(std::string_view bytes) {
  // Cut to kBlockSize and blank-padded, so a 3-byte file gives those 3 bytes followed by
  // kBlockSize-3 blanks.
  std::string block(bytes.substr(0, std::min(bytes.size(), kBlockSize)));
  block.resize(kBlockSize, ' ');
  return block;
}

// A six-character position text somewhere from a little before the file to a
// little beyond its end, zero-filled or blank-filled.
std::string PositionText(uint16_t raw, std::size_t fileSize) {
  // The span is capped at kLastPosition; subtracting 4 gives positions from -4 to span-5, e.g.
  // file size 10 gives span 58 and raw 70 gives 70%58-4 = 8.
  const long span = static_cast<long>(std::min<std::size_t>(fileSize + 48, kLastPosition));
  const long position = static_cast<long>(raw % span) - 4;
  char text[16];
  // An odd raw with a non-negative position gives zero-filled "000008"; all others are
  // blank-filled, so -4 becomes "    -4".
  std::snprintf(text, sizeof text, (raw & 1) && position >= 0 ? "%06ld" : "%6ld", position);
  return text;
}

std::string BlockPointingInto(std::string_view file) {
  std::string block = ConfigBlockImage();
  std::size_t at = 0;
  const auto nextByte = [&]() -> uint8_t {
    // Cycles through the file bytes; an empty file yields zeros, so every raw is 0 and every
    // position is -4.
    return file.empty() ? 0 : static_cast<uint8_t>(file[at++ % file.size()]);
  };
  for (const StampedField& f : StampedFields()) {
    // Two consecutive bytes, high byte first, form each raw value.
    const uint16_t raw = static_cast<uint16_t>(nextByte() << 8 | nextByte());
    block.replace(f.positionAt, kPositionWidth, PositionText(raw, file.size()));
  }
  return block;
}

// Properties of BASIC's VAL as DecimalValue reads a text.
void CheckDecimalValue(std::string_view text) {
  const long v = DecimalValue(text);
  // Checks that trailing junk and a leading blank leave the value alone, and that a leading digit
  // run of 1 to 8 digits matches std::stol.
  Require(v >= -999999999 && v <= 999999999);
  Require(DecimalValue(std::string(text) + "x") == v);
  Require(DecimalValue(" " + std::string(text)) == v);
  // find_first_not_of returns npos for an all-digit text; min caps it to the length.
  const std::size_t run = std::min(text.find_first_not_of("0123456789"), text.size());
  if (run > 0 && run <= 8) Require(v == std::stol(std::string(text.substr(0, run))));
}

void CheckParsed(ConfigFields& cfg, std::string_view block) {
  // The sender name is copied from the block unchanged.
  Require(cfg.ReceivedFromName == block.substr(kReceivedFromAt, kReceivedFromWidth));
  const auto fields = Fields(cfg);
  const auto stamped = StampedFields();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const std::string_view positionText = block.substr(stamped[i].positionAt, kPositionWidth);
    CheckDecimalValue(positionText);
    Require(*fields[i].text == block.substr(stamped[i].fieldAt, fields[i].width));
    Require(fields[i].position == DecimalValue(positionText));
    Require(fields[i].position >= -99999 && fields[i].position <= 999999);
  }
  // Each row keeps its six-character position text, and that text must agree with its parsed
  // number.
  for (const InstructionRow& row : cfg.InstructionLine) {
    Require(row.positionText.size() == kPositionWidth && DecimalValue(row.positionText) == row.position);
  }
}

void CheckRead(ConfigFields& cfg, const ConfigFields& before, std::string_view file) {
  // Builds the expected result from the snapshot: a field takes file bytes only when its whole
  // width fits, using 1-based positions, so position 1 with width 40 needs at least 40 bytes.
  ConfigFields expected = before;
  for (const FieldRef& f : Fields(expected)) {
    if (f.position >= 1 && static_cast<std::size_t>(f.position) - 1 + f.width <= file.size()) {
      *f.text = std::string(file.substr(static_cast<std::size_t>(f.position) - 1, f.width));
    }
  }
  // A placeholder hotkey read from the file turns into the default.
  if (expected.HotkeyCode == kHotkeyPlaceholder) expected.HotkeyCode = kHotkeyDefault;
  const auto got = Fields(cfg);
  const auto want = Fields(expected);
  for (std::size_t i = 0; i < got.size(); ++i) {
    Require(*got[i].text == *want[i].text);
    Require(got[i].position == want[i].position);
  }
  // The hotkey splits into a three-character shift half and a three-character scan half.
  Require(cfg.hotkeyShiftText == cfg.HotkeyCode.substr(0, 3));
  Require(cfg.hotkeyScanText == cfg.HotkeyCode.substr(3, 3));
}

// The company block is cut into 40-character slices; each line is its slice with trailing bytes up
// to blank removed, and a placeholder block gives only empty lines.
void CheckCompanyLines(const ConfigFields& cfg, bool placeholder) {
  Require(cfg.CompanyBlock.size() == kCompanyWidth);
  for (std::size_t i = 0; i < cfg.companyLines.size(); ++i) {
    const std::string& line = cfg.companyLines[i];
    const std::string_view slice = std::string_view(cfg.CompanyBlock).substr(i * 40, 40);
    Require(line.size() <= 40 && slice.substr(0, line.size()) == line);
    Require(line.empty() || static_cast<uint8_t>(line.back()) > ' ');
    for (char c : slice.substr(line.size())) Require(static_cast<uint8_t>(c) <= ' ');
    if (placeholder) Require(line.empty());
  }
}

void CheckColors(ConfigFields& cfg) {
  const ColorRoles roles = InitColors(cfg);
  Require(cfg.ColorString.size() == kColorWidth);
  for (int i = 1; i <= 14; ++i) {
    const int n = cfg.colorNumber[i];
    Require(n >= -9 && n <= 99);
    // Roles are 1-based and take two characters each, so role 1 reads offsets 0 and 1 and "07"
    // gives 7.
    const char a = cfg.ColorString[(i - 1) * 2];
    const char b = cfg.ColorString[(i - 1) * 2 + 1];
    if (std::isdigit(static_cast<unsigned char>(a)) && std::isdigit(static_cast<unsigned char>(b))) {
      Require(n == (a - '0') * 10 + (b - '0'));
    }
  }
  Require(roles.ColorMain == ColorAttr(cfg.colorNumber[6], cfg.colorNumber[7]));
  Require(roles.ColorStatus == ColorAttr(cfg.colorNumber[13], cfg.colorNumber[14]));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte only picks the mode; the rest is the file.
  const int mode = data[0] % 3;
  const std::string_view file(reinterpret_cast<const char*>(data + 1), size - 1);

  std::string block;
  if (mode == 0) block = ConfigBlockImage();
  if (mode == 1) block = BlockFrom(file);
  if (mode == 2) block = BlockPointingInto(file);
  ConfigFields cfg = ConfigurationFromBlock(block);
  CheckParsed(cfg, block);
  // Runs the whole file through the same value checks as a position text.
  CheckDecimalValue(file);

  const fuzz::Drive& drive = fuzz::TheDrive();
  fuzz::PutHostFile(drive.zept() / std::string(kExeName), file);
  fuzz::Pc pc(drive);
  // Snapshot taken because ReadConfiguration changes cfg in place, and CheckRead compares against
  // it.
  const ConfigFields before = cfg;
  ReadConfiguration(pc.app.scr, cfg);
  CheckRead(cfg, before, file);

  // Tested before SplitCompanyBlock, so the check uses the block as it was read.
  const bool placeholder = cfg.CompanyBlock.starts_with(kCompanyPlaceholderStart);
  SplitCompanyBlock(cfg);
  CheckCompanyLines(cfg, placeholder);
  CheckColors(cfg);
  CheckDecimalValue(cfg.DevLineCount);
  // The question count must stay within the number of instruction lines.
  const int questions = DevQuestionCount(cfg.DevLineCount);
  Require(questions >= 0 && questions <= static_cast<int>(kInstructionCount));
  return 0;
}
