// Build step: finds the settings block in the linked executable and writes
// each field's 1-based file position into its position text, so the program
// can read and write its settings by position, never by searching.
#include <elf.h>

#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "app/config_layout.h"

namespace {

using namespace travlex::layout;

int fail(const std::string& why) {
  std::fprintf(stderr, "stamp_config: %s\n", why.c_str());
  return 1;
}

// The delivered block with every position text masked: a build that is stamped
// again (relinked or not) is still found.
bool matchesBlock(std::string_view bytes, std::size_t at, std::string_view delivered) {
  for (std::size_t i = 0; i < delivered.size(); ++i) {
    bool inPosition = false;
    for (const StampedField& f : StampedFields()) {
      if (i >= f.positionAt && i < f.positionAt + kPositionWidth) inPosition = true;
    }
    if (!inPosition && bytes[at + i] != delivered[i]) return false;
  }
  return true;
}

// File ranges of the sections the loader maps: the block must be there once;
// copies in debug information do not count.
std::vector<std::pair<std::size_t, std::size_t>> loadedRanges(const std::string& bytes) {
  Elf64_Ehdr eh;
  if (bytes.size() < sizeof eh || std::memcmp(bytes.data(), ELFMAG, SELFMAG) != 0 ||
      bytes[EI_CLASS] != ELFCLASS64) {
    return {{0, bytes.size()}};
  }
  std::memcpy(&eh, bytes.data(), sizeof eh);
  std::vector<std::pair<std::size_t, std::size_t>> ranges;
  for (std::size_t i = 0; i < eh.e_shnum; ++i) {
    Elf64_Shdr sh;
    const std::size_t at = eh.e_shoff + i * eh.e_shentsize;
    if (at + sizeof sh > bytes.size()) break;
    std::memcpy(&sh, bytes.data() + at, sizeof sh);
    if ((sh.sh_flags & SHF_ALLOC) && sh.sh_type != SHT_NOBITS && sh.sh_offset + sh.sh_size <= bytes.size()) {
      ranges.emplace_back(sh.sh_offset, sh.sh_offset + sh.sh_size);
    }
  }
  return ranges;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return fail("usage: stamp_config EXECUTABLE");
  std::string bytes;
  {
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) return fail(std::string("cannot read ") + argv[1]);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  const auto delivered = DeliveredBlock();
  const std::string_view deliveredView(delivered.data(), delivered.size());
  // The unmasked lead-in (received-from name and company placeholder) narrows the search.
  const std::string_view lead = deliveredView.substr(0, kLinesAt);
  std::size_t found = std::string::npos;
  int count = 0;
  for (const auto& [begin, end] : loadedRanges(bytes)) {
    const std::string_view section(bytes.data() + begin, end - begin);
    for (std::size_t at = section.find(lead); at != std::string::npos; at = section.find(lead, at + 1)) {
      if (at + kBlockSize <= section.size() && matchesBlock(section, at, deliveredView)) {
        found = begin + at;
        ++count;
      }
    }
  }
  if (count != 1) {
    return fail("settings block found " + std::to_string(count) + " times in " + argv[1] + ", expected once");
  }
  for (const StampedField& f : StampedFields()) {
    const std::size_t position = found + f.fieldAt + 1;
    if (position > kLastPosition) return fail("a settings field lies past byte 999999");
    char digits[kPositionWidth + 1];
    std::snprintf(digits, sizeof digits, "%06zu", position);
    bytes.replace(found + f.positionAt, kPositionWidth, digits, kPositionWidth);
  }
  std::fstream out(argv[1], std::ios::binary | std::ios::in | std::ios::out);
  out.seekp(static_cast<std::streamoff>(found));
  out.write(bytes.data() + found, static_cast<std::streamsize>(kBlockSize));
  if (!out) return fail(std::string("cannot write ") + argv[1]);
  return 0;
}
