// A setup switch on the real TRAVLEX.EXE in a real terminal, and the next start.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "e2e/tmux_session.h"

namespace travlex::e2e {
namespace {

namespace fs = std::filesystem;

// 1-based column of text on a captured row (UTF-8: one column per character), 0 when absent.
int columnOf(const std::string& row, std::string_view text) {
  const std::size_t at = row.find(text);
  if (at == std::string::npos) return 0;
  int column = 1;
  for (std::size_t i = 0; i < at; ++i) {
    if ((static_cast<unsigned char>(row[i]) & 0xC0) != 0x80) ++column;
  }
  return column;
}

TEST(SetupE2E, CompanyLinesSavedBySetCompanyShowOnTheNextMainMenu) {
  Installation inst;
  // The data files exist, so the next start goes straight to the menu.
  writeFile(inst.zept() / "TESTER.DAT", "Pat Tester\r\n0\r\n");
  writeFile(inst.zept() / "PROGRAM.DAT", "Widget\r\n");
  const auto size = fs::file_size(inst.zept() / "TRAVLEX.EXE");
  {
    TmuxSession t(inst.zept(), "./TRAVLEX.EXE '\\SETCOMPANY'");
    ASSERT_TRUE(t.waitFor(" Enter new software company name.")) << t.screen();
    EXPECT_EQ(columnOf(t.row(10), "Software company name :"), 2) << t.screen();
    ASSERT_EQ(EnterAndSaveCompany(t, {"Acme Test Labs", "12 Main Street", "Springfield, IL 62701", "555-0100"}), "");
    EXPECT_EQ(t.screen().find("Software company name"), std::string::npos) << "left cleared: " << t.screen();
    EXPECT_EQ(t.screen().find("Acme"), std::string::npos) << t.screen();
  }
  EXPECT_EQ(fs::file_size(inst.zept() / "TRAVLEX.EXE"), size);

  TmuxSession t(inst.zept(), "./TRAVLEX.EXE");
  ASSERT_TRUE(t.waitFor("[ Zept Report Main Menu ]")) << t.screen();
  // Each line centred on the title window: 40 minus half its length.
  EXPECT_EQ(columnOf(t.row(3), "Acme Test Labs"), 33) << t.screen();
  EXPECT_EQ(columnOf(t.row(4), "12 Main Street"), 33) << t.screen();
  EXPECT_EQ(columnOf(t.row(5), "Springfield, IL 62701"), 30) << t.screen();
  EXPECT_EQ(columnOf(t.row(6), "555-0100"), 36) << t.screen();
}

}  // namespace
}  // namespace travlex::e2e
