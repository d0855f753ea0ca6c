// The settings block of the real built executable: positions, reading, and
// writing a field in place.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "app/config.h"
#include "app/config_layout.h"
#include "support/test_pc.h"

namespace travlex {
namespace {

namespace fs = std::filesystem;
using test::ReadHostFile;

// The block of the built executable, as the program would find it in its image.
std::string BlockOf(const std::string& exe) {
  // The block is found by its first kLinesAt delivered bytes; if they are missing, EXPECT_NE
  // records the failure and kBlockSize blanks let the test go on.
  const auto delivered = layout::DeliveredBlock();
  const std::string lead(delivered.data(), layout::kLinesAt);
  const std::size_t at = exe.find(lead);
  EXPECT_NE(at, std::string::npos);
  return at == std::string::npos ? std::string(layout::kBlockSize, ' ') : exe.substr(at, layout::kBlockSize);
}

class ConfigTest : public ::testing::Test {
 protected:
  // Each test gets a fresh copy of the built executable with mode 0755; cfg takes its positions
  // from the block in that copy.
  void SetUp() override {
    exeBytes = ReadHostFile(TRAVLEX_EXE_PATH);
    ASSERT_FALSE(exeBytes.empty());
    t.writeFile("TRAVLEX.EXE", exeBytes);
    fs::permissions(exePath(), fs::perms(0755));
    cfg = ConfigurationFromBlock(BlockOf(exeBytes));
  }
  fs::path exePath() const { return t.zept / "TRAVLEX.EXE"; }
  // position is 1-based, as cfg stores it.
  std::string fileAt(int32_t position, std::size_t width) const {
    return t.readFile("TRAVLEX.EXE").substr(static_cast<std::size_t>(position - 1), width);
  }

  test::TestPc t;
  std::string exeBytes;
  ConfigFields cfg;
};

TEST_F(ConfigTest, EveryPositionTextNamesItsFieldInTheExecutable) {
  for (int n = 1; n <= 20; ++n) {
    const std::string letter(1, static_cast<char>('A' + n - 1));
    std::string expected;
    for (int i = 0; i < 20; ++i) expected += "X" + letter;
    EXPECT_EQ(fileAt(cfg.InstructionLine[n - 1].position, 40), expected) << "line " << n;
    EXPECT_EQ(cfg.InstructionLine[n - 1].positionText.size(), 6u);
  }
  EXPECT_EQ(fileAt(cfg.companyPosition, 10), "1234567890");
  EXPECT_EQ(fileAt(cfg.colorStringPosition, 28), "1408120011140115070815000004");
  EXPECT_EQ(fileAt(cfg.hotkeyPosition, 6), "X1X1X1");
  EXPECT_EQ(fileAt(cfg.devLineCountPosition, 5), "NoDev");
  // A six-digit position text cannot name a position above 999999.
  EXPECT_LE(cfg.devLineCountPosition, 999999);
}

TEST_F(ConfigTest, FreshExecutableReadsAsDelivered) {
  ReadConfiguration(t.scr, cfg);
  SplitCompanyBlock(cfg);
  const ColorRoles roles = InitColors(cfg);
  // The six-digit code splits into a three-digit shift part and a three-digit scan part.
  EXPECT_EQ(cfg.HotkeyCode, "003057");
  EXPECT_EQ(cfg.hotkeyShiftText, "003");
  EXPECT_EQ(cfg.hotkeyScanText, "057");
  for (const std::string& line : cfg.companyLines) EXPECT_EQ(line, "");
  EXPECT_EQ(cfg.DevLineCount, "NoDev");
  // NoDev holds no number, so it reads as 0.
  EXPECT_EQ(DecimalValue(cfg.DevLineCount), 0);
  EXPECT_EQ(cfg.ReceivedFromName, "Ombrel Software             ");
  // Delivered colours: bar 14 on 8, main 14 on 1, status 0 on 4, window 7 on 8.
  EXPECT_EQ(roles.ColorBar, 0x8E);
  EXPECT_EQ(roles.ColorHelp, 0x0C);
  EXPECT_EQ(roles.ColorHelpHilite, 0x0B);
  EXPECT_EQ(roles.ColorMain, 0x1E);
  EXPECT_EQ(roles.ColorMainHilite, 0x1F);
  EXPECT_EQ(roles.ColorWindow, 0x87);
  EXPECT_EQ(roles.ColorWindowHilite, 0x8F);
  EXPECT_EQ(roles.ColorWindowInvalid, 0x80);
  EXPECT_EQ(roles.ColorStatus, 0x40);
}

TEST_F(ConfigTest, FieldsAreReadAtTheirPositions) {
  std::string changed = exeBytes;
  // Four 40-character lines make the 160-byte block (14 + 26, 40, 11 + 29, 8 + 32);
  // SplitCompanyBlock drops the trailing blanks, so the blank second line becomes empty.
  const std::string company = std::string("Acme Test Labs").append(26, ' ') + std::string(40, ' ') +
                              std::string("Springfield").append(29, ' ') + std::string("555-0100").append(32, ' ');
  changed.replace(static_cast<std::size_t>(cfg.companyPosition - 1), 160, company);
  changed.replace(static_cast<std::size_t>(cfg.hotkeyPosition - 1), 6, "008035");
  // The count is right-aligned in five places; leading blanks are skipped when it is read.
  changed.replace(static_cast<std::size_t>(cfg.devLineCountPosition - 1), 5, "    3");
  t.writeFile("TRAVLEX.EXE", changed);
  ReadConfiguration(t.scr, cfg);
  SplitCompanyBlock(cfg);
  EXPECT_EQ(cfg.companyLines[0], "Acme Test Labs");
  EXPECT_EQ(cfg.companyLines[1], "");
  EXPECT_EQ(cfg.companyLines[2], "Springfield");
  EXPECT_EQ(cfg.companyLines[3], "555-0100");
  EXPECT_EQ(cfg.HotkeyCode, "008035");
  EXPECT_EQ(DecimalValue(cfg.DevLineCount), 3);
}

TEST_F(ConfigTest, ReadOnlyExecutableIsReadAllTheSame) {
  std::string changed = exeBytes;
  changed.replace(static_cast<std::size_t>(cfg.hotkeyPosition - 1), 6, "004059");
  t.writeFile("TRAVLEX.EXE", changed);
  // Mode 0555 takes away write access only, and reading needs none.
  fs::permissions(exePath(), fs::perms(0555));
  ReadConfiguration(t.scr, cfg);
  EXPECT_EQ(cfg.HotkeyCode, "004059");
}

TEST_F(ConfigTest, TruncatedExecutableKeepsBuiltInTextsForUnreadFields) {
  // Cut the file in the middle of the instruction lines: later fields cannot be read.
  t.writeFile("TRAVLEX.EXE", exeBytes.substr(0, static_cast<std::size_t>(cfg.InstructionLine[10].position + 5)));
  const ConfigFields builtIn = cfg;
  ReadConfiguration(t.scr, cfg);
  EXPECT_EQ(cfg.InstructionLine[0].text, builtIn.InstructionLine[0].text);
  EXPECT_EQ(cfg.InstructionLine[10].text, builtIn.InstructionLine[10].text);
  EXPECT_EQ(cfg.ColorString, builtIn.ColorString);
  EXPECT_EQ(cfg.HotkeyCode, "003057");
}

TEST_F(ConfigTest, MissingExecutableKeepsBuiltInTexts) {
  fs::remove(exePath());
  // Without the file, every field keeps the value it had.
  const ConfigFields builtIn = cfg;
  ReadConfiguration(t.scr, cfg);
  EXPECT_EQ(cfg.CompanyBlock, builtIn.CompanyBlock);
  EXPECT_EQ(cfg.DevLineCount, "NoDev");
}

TEST(ColorInit, PairsThatAreNotNumbersGiveZero) {
  ConfigFields cfg;
  // Colours are read as two-character pairs numbered from 1: 14, xx, 12, " 9", " 7", "..", … and
  // "AB" as the 14th; a pair that is not a number gives 0, while a leading blank is allowed.
  cfg.ColorString = "14xx12 9 7..15070815000004AB";
  InitColors(cfg);
  EXPECT_EQ(cfg.colorNumber[1], 14);
  EXPECT_EQ(cfg.colorNumber[2], 0);
  EXPECT_EQ(cfg.colorNumber[3], 12);
  EXPECT_EQ(cfg.colorNumber[4], 9);
  EXPECT_EQ(cfg.colorNumber[5], 7);
  EXPECT_EQ(cfg.colorNumber[6], 0);
  EXPECT_EQ(cfg.colorNumber[14], 0);
}

TEST(DecimalValue, ReadsLeadingNumberOnly) {
  struct Case {
    const char* text;
    long value;
  };
  // Leading blanks are skipped, a minus sign counts, digits are read up to the first other
  // character, and text with no number gives 0.
  const Case cases[] = {{"NoDev", 0}, {"     ", 0}, {"    3", 3}, {"   12", 12}, {"3abc", 3}, {"", 0}, {" -2", -2}};
  for (const Case& c : cases) EXPECT_EQ(DecimalValue(c.text), c.value) << c.text;
}

TEST_F(ConfigTest, FieldWriteChangesExactlyTheFieldBytes) {
  const std::string before = t.readFile("TRAVLEX.EXE");
  // 0 means success; every changed byte must lie among the six at the hotkey position.
  ASSERT_EQ(WriteConfigField(t.scr, 'C', cfg.hotkeyPosition, "008035"), 0);
  const std::string after = t.readFile("TRAVLEX.EXE");
  ASSERT_EQ(after.size(), before.size());
  std::size_t differing = 0;
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (before[i] != after[i]) {
      ++differing;
      EXPECT_GE(i, static_cast<std::size_t>(cfg.hotkeyPosition - 1));
      EXPECT_LT(i, static_cast<std::size_t>(cfg.hotkeyPosition - 1 + 6));
    }
  }
  EXPECT_GT(differing, 0u);
  EXPECT_EQ(fileAt(cfg.hotkeyPosition, 6), "008035");
  // Mode stays 0755 and TRAVLEX.EXE is the only entry left, so no temporary file remains.
  EXPECT_EQ(fs::status(exePath()).permissions(), fs::perms(0755));
  EXPECT_EQ(std::distance(fs::directory_iterator(t.zept), fs::directory_iterator{}), 1) << "no temporary left";
}

TEST_F(ConfigTest, FieldWriteThatWouldGrowTheFileChangesNothing) {
  const std::string before = t.readFile("TRAVLEX.EXE");
  // Six bytes from 1-based position size - 2 would cover offsets size - 3 to size + 2, three bytes
  // past the end, so the write is refused and the file stays as it was.
  EXPECT_NE(WriteConfigField(t.scr, 'C', static_cast<int32_t>(before.size()) - 2, "003057"), 0);
  EXPECT_EQ(t.readFile("TRAVLEX.EXE"), before);
}

TEST_F(ConfigTest, UnreadableExecutableChangesNothingAndLeavesNoTemporary) {
  fs::remove(exePath());
  fs::create_directory(exePath());  // a directory in its place cannot be read as a file
  EXPECT_NE(WriteConfigField(t.scr, 'C', cfg.hotkeyPosition, "008035"), 0);
  EXPECT_TRUE(fs::is_directory(exePath()));
  // Nothing new appears next to the directory.
  EXPECT_EQ(std::distance(fs::directory_iterator(t.zept), fs::directory_iterator{}), 1);
}

TEST_F(ConfigTest, InstructionLinesAreWrittenPaddedWithTheirCount) {
  cfg.InstructionLine[0].text = "What did you do first?";
  cfg.InstructionLine[1].text = std::string(40, ' ');
  cfg.InstructionLine[2].text = "Which printer?";
  for (int n = 4; n <= 20; ++n) cfg.InstructionLine[n - 1].text = std::string(40, ' ');
  ASSERT_EQ(WriteInstructionLines(t.scr, 'C', cfg), 0);
  // Short texts are right-aligned in their 40 characters.
  EXPECT_EQ(fileAt(cfg.InstructionLine[0].position, 40), std::string(18, ' ') + "What did you do first?");
  EXPECT_EQ(fileAt(cfg.InstructionLine[1].position, 40), std::string(40, ' '));
  EXPECT_EQ(fileAt(cfg.InstructionLine[2].position, 40), std::string(26, ' ') + "Which printer?");
  EXPECT_EQ(fileAt(cfg.devLineCountPosition, 5), "    2");
}

TEST_F(ConfigTest, AllBlankInstructionLinesLeaveTheCountAsItWas) {
  for (InstructionRow& row : cfg.InstructionLine) row.text = std::string(40, ' ');
  ASSERT_EQ(WriteInstructionLines(t.scr, 'C', cfg), 0);
  // With no non-blank line the count field is not touched, so it keeps NoDev rather than becoming
  // 0.
  EXPECT_EQ(fileAt(cfg.devLineCountPosition, 5), "NoDev");
  EXPECT_EQ(fileAt(cfg.InstructionLine[19].position, 40), std::string(40, ' '));
}


TEST_F(ConfigTest, ReadOnlyExecutableIsNotRewritten) {
  fs::permissions(exePath(), fs::perms(0555));
  const std::string before = t.readFile("TRAVLEX.EXE");
  // The write to the read-only file fails with result 5 and the bytes stay unchanged.
  EXPECT_EQ(WriteConfigField(t.scr, 'C', cfg.hotkeyPosition, "008035"), 5);
  EXPECT_EQ(t.readFile("TRAVLEX.EXE"), before);
}

}  // namespace
}  // namespace travlex
