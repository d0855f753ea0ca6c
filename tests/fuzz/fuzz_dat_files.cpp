// Arbitrary bytes as PROGRAM.DAT and TESTER.DAT. The input is cut at its
// first 0xFF byte: the part before is PROGRAM.DAT, the rest TESTER.DAT (no
// 0xFF: both get the whole input). Each form is opened on its file and left
// at once with Esc; what it writes back must be its layout exactly: every
// stored line kept as far as its width allows, missing lines blank, the
// counter rewritten as the number the last line held. (The tester's name,
// the field Esc was pressed in, comes back in proper case.)
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/config.h"
#include "app/tester_file.h"
#include "forms/forms.h"
#include "fuzz_drive.h"
#include "machine/keys.h"
#include "screen/helpers.h"

namespace {

using namespace travlex;

void Require(bool ok) {
  if (!ok) std::abort();
}

// DOS text lines: CR LF, LF or CR end a line; a Ctrl-Z as the last byte is
// the end-of-file mark, one inside the text is a character of its line.
std::vector<std::string> TextLines(std::string_view bytes) {
  if (bytes.ends_with('\x1A')) bytes.remove_suffix(1);
  std::vector<std::string> lines;
  std::string line;
  bool open = false;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      open = false;
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      continue;
    }
    line += c;
    open = true;
  }
  if (open) lines.push_back(line);
  return lines;
}

std::string Line(const std::vector<std::string>& lines, std::size_t k) {
  return k <= lines.size() ? lines[k - 1] : std::string();
}

std::string Fitted(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

std::string ReadHost(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Opens a form on `stored` and leaves it with Esc; returns what it wrote.
std::string Roundtrip(void (*form)(App&), std::string_view file, std::string_view stored) {
  static const ConfigFields builtIn = BuiltInConfiguration();
  const fuzz::Drive& drive = fuzz::TheDrive();
  fuzz::PutHostFile(drive.zept() / std::string(file), stored);
  fuzz::Pc pc(drive);
  pc.app.cfg = builtIn;
  pc.app.colors = InitColors(pc.app.cfg);
  pc.host.press(keys::kEsc);
  try {
    form(pc.app);
  } catch (const ScriptExhausted&) {
    std::abort();  // Esc in the first field always leaves
  }
  return ReadHost(drive.zept() / std::string(file));
}

void CheckProgram(std::string_view stored) {
  constexpr std::array<std::size_t, 11> widths = {40, 70, 10, 8, 5, 1, 1, 1, 1, 1, 78};
  const auto lines = TextLines(stored);
  std::string expected;
  for (std::size_t k = 1; k <= widths.size(); ++k) expected += Fitted(Line(lines, k), widths[k - 1]) + "\r\n";
  Require(Roundtrip(ProgramForm, "PROGRAM.DAT", stored) == expected);
}

void CheckTester(std::string_view stored) {
  const auto lines = TextLines(stored);
  std::string expected;
  for (std::size_t k = 1; k <= kTesterAnswerCount; ++k) {
    std::string answer = Fitted(Line(lines, k), static_cast<std::size_t>(kTesterAnswerWidths[k - 1]));
    if (k == 1) ProperCase(answer);
    expected += answer + "\r\n";
  }
  expected += CounterText(IntegerValue(Line(lines, kTesterAnswerCount + 1))) + "\r\n";
  Require(Roundtrip(TesterForm, "TESTER.DAT", stored) == expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = input.find('\xFF');
  CheckProgram(input.substr(0, cut));
  CheckTester(cut == std::string_view::npos ? input : input.substr(cut + 1));
  return 0;
}
