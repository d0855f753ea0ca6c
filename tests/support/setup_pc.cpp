/*
 * Builds the executable images a setup test starts from and brings a SetupPc up to where start-up
 * stands before a setup switch runs. The constructor installs the image as TRAVLEX.EXE and takes
 * the field positions from the block inside that same image; settings, colours and the main frame
 * follow from them. store patches both the image and the file and repeats the read, colour and
 * frame steps, so a test sees what the next start would show. field and changedOffsets read the
 * file back from disk, and changedOffsets compares it with exe, the image last installed.
 */
#include "support/setup_pc.h"

#include <algorithm>
#include <filesystem>

#include "app/config.h"
#include "app/config_layout.h"
#include "app/frame.h"
#include "screen/field_editor.h"

namespace travlex::test {
namespace fs = std::filesystem;

std::string BuiltExecutable() { return ReadHostFile(TRAVLEX_EXE_PATH); }

// The result is kLead filler bytes, the delivered block and kTail filler bytes, so every block
// offset lies kLead bytes into the file.
std::string SmallExecutable() {
  constexpr std::size_t kLead = 1000, kTail = 300;
  std::string exe;
  for (std::size_t i = 0; i < kLead; ++i) exe += static_cast<char>(i * 37 % 251);
  const auto block = layout::DeliveredBlock();
  exe.append(block.data(), block.size());
  for (std::size_t i = 0; i < kTail; ++i) exe += static_cast<char>(i * 11 % 253);
  for (const layout::StampedField& f : layout::StampedFields()) {
    // Each position text is overwritten with its field's 1-based file position, zero-padded to
    // kPositionWidth: a field at block offset 10 gets 1000 + 10 + 1 = 1011.
    const std::string digits = std::to_string(kLead + f.fieldAt + 1);
    exe.replace(kLead + f.positionAt, layout::kPositionWidth,
                std::string(layout::kPositionWidth - digits.size(), '0') + digits);
  }
  return exe;
}

std::string SettingsBlockOf(const std::string& exe) {
  const auto delivered = layout::DeliveredBlock();
  // The block is found by its first kLinesAt delivered bytes; an image without them gets the
  // delivered block, so settings read as delivered.
  const std::size_t at = exe.find(std::string_view(delivered.data(), layout::kLinesAt));
  if (at == std::string::npos) return std::string(delivered.data(), delivered.size());
  return exe.substr(at, layout::kBlockSize);
}

SetupPc::SetupPc(std::string image) : exe(std::move(image)) {
  writeFile("TRAVLEX.EXE", exe);
  fs::permissions(zept / "TRAVLEX.EXE", fs::perms(0755));
  SetEditDefaults(scr, "\xB0", true, true, true);
  // Positions come from the image in memory, while ReadConfiguration reads the values from the
  // installed file at those positions.
  app.cfg = ConfigurationFromBlock(SettingsBlockOf(exe));
  ReadConfiguration(scr, app.cfg);
  app.colors = InitColors(app.cfg);
  MainFrame(app);
}

void SetupPc::store(int32_t position, std::string_view text) {
  // position is 1-based; replace overwrites in place, so the image keeps its length unless text
  // runs past its end.
  exe.replace(static_cast<std::size_t>(position - 1), text.size(), text);
  writeFile("TRAVLEX.EXE", exe);
  ReadConfiguration(scr, app.cfg);
  app.colors = InitColors(app.cfg);
  MainFrame(app);
}

// Only ScriptExhausted is caught and turned into false; any other exception reaches the test.
bool SetupPc::run(void (*setup)(App&)) {
  try {
    setup(app);
    return true;
  } catch (const ScriptExhausted&) {
    return false;
  }
}

std::string SetupPc::field(int32_t position, std::size_t width) const {
  // substr throws std::out_of_range when position - 1 lies past the end, and returns fewer bytes
  // when the field runs past it.
  return installed().substr(static_cast<std::size_t>(position - 1), width);
}

std::vector<std::size_t> SetupPc::changedOffsets() const {
  const std::string now = installed();
  std::vector<std::size_t> changed;
  for (std::size_t i = 0; i < std::max(now.size(), exe.size()); ++i) {
    // Offsets past the end of the shorter string count as changed, so a file that grew or shrank
    // shows each extra or missing byte.
    if (i >= now.size() || i >= exe.size() || now[i] != exe[i]) changed.push_back(i);
  }
  return changed;
}

bool SetupPc::clearedWhiteOnBlack() const {
  for (int r = 1; r <= 25; ++r) {
    if (row(r) != std::string(80, ' ')) return false;
    for (int c = 1; c <= 80; ++c) {
      if (attr(r, c) != 0x07) return false;
    }
  }
  return true;
}

}  // namespace travlex::test
