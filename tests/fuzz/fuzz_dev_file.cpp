// Arbitrary bytes as the contents of DEV.DAT. The reader: every answer is one
// line of the input (an end-of-file mark inside it is a character of its
// own), and answers written as the form writes them read back the same. The
// form: opened on the file and left with Esc at once, it must write the first
// answer cut to 60 characters and blank-padded, and every other line as it
// was read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/config.h"
#include "forms/dev_file.h"
#include "forms/forms.h"
#include "fuzz_drive.h"
#include "machine/keys.h"

namespace {

using namespace travlex;

void checkReader(std::string_view input, const DevAnswers& answers) {
  std::string written;
  for (const std::string& a : answers) {
    if (a.find_first_of("\r\n") != std::string::npos) std::abort();
    if (!a.empty() && input.find(a) == std::string_view::npos) std::abort();
    written += a + "\r\n";
  }
  if (DevAnswersFromBytes(written) != answers) std::abort();
  // An end-of-file mark after the last byte changes nothing.
  if (!input.ends_with('\x1A') && DevAnswersFromBytes(std::string(input) + '\x1A') != answers) std::abort();
}

void checkForm(std::string_view input, const DevAnswers& answers) {
  const fuzz::Drive& drive = fuzz::TheDrive();
  fuzz::PutHostFile(drive.zept() / "DEV.DAT", input);
  fuzz::Pc pc(drive);
  App& app = pc.app;
  app.cfg = BuiltInConfiguration();
  app.cfg.DevLineCount = "    3";
  app.colors = InitColors(app.cfg);
  pc.host.press(keys::kEsc);
  try {
    DeveloperForm(app);
  } catch (const ScriptExhausted&) {
    std::abort();  // Esc must leave the form
  }
  std::string first = answers[0].substr(0, kDevAnswerWidth);
  while (!first.empty() && static_cast<unsigned char>(first.back()) <= 32) first.pop_back();
  first.resize(kDevAnswerWidth, ' ');
  std::string expected = first + "\r\n";
  for (std::size_t i = 1; i < answers.size(); ++i) expected += answers[i] + "\r\n";
  std::string written(expected.size() + 1, '\0');
  {
    std::ifstream in(drive.zept() / "DEV.DAT", std::ios::binary);
    in.read(written.data(), static_cast<std::streamsize>(written.size()));
    written.resize(static_cast<std::size_t>(in.gcount()));
  }
  if (written != expected) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const DevAnswers answers = DevAnswersFromBytes(input);
  checkReader(input, answers);
  checkForm(input, answers);
  return 0;
}
