// Arbitrary bytes as a free-text file loaded into the line store. The first
// byte picks the limits and the long-line handling; the rest is the file.
// Nothing may be stored beyond the limits, and unless the text was cut at
// the line limit no character but a blank may be lost.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "editor/text_files.h"
#include "fuzz_drive.h"

namespace {

std::string NonBlank(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c != ' ') out += c;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace travlex;
  if (size == 0) return 0;
  const uint8_t choice = data[0];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const int maxLines = 1 + (choice & 0x0F) % 20;
  const int width = (choice & 0x10) ? 60 : 1 + (choice >> 5) * 8;  // 1 .. 57 or 60
  const bool wrapLong = (choice & 0x40) != 0;
  const bool cutLong = (choice & 0x80) != 0;

  const fuzz::Drive& drive = fuzz::TheDrive();
  fuzz::PutHostFile(drive.zept() / "PROBLEM.TMP", bytes);
  fuzz::Pc pc(drive);
  RecordBlock store(24002, 0);
  const LoadedText loaded =
      LOADED2(pc.app.scr, "C:\\ZEPT\\PROBLEM.TMP", store, maxLines, width, wrapLong, cutLong);
  if (loaded.count < 0 || loaded.count > maxLines) std::abort();
  if (loaded.full && loaded.count != maxLines) std::abort();

  std::string stored;
  std::string record(static_cast<std::size_t>(width), '\0');
  for (int n = 1; n <= loaded.count; ++n) {
    GetRecord(store, 0, n, record);
    stored += record;
  }
  if (!loaded.full && (wrapLong || cutLong)) {
    std::string expected;
    for (std::string_view line : SplitTextLines(bytes)) expected += NonBlank(line);
    if (NonBlank(stored) != expected) std::abort();
  }
  return 0;
}
