// ZEPT.001 and ZEPT.SCN are made afresh, never through whatever was planted
// in their place.
#include "relay/swap_mirror.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "support/test_pc.h"

namespace travlex {
namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes; a missing file gives an empty string.
std::string Contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(SwapMirror, WritesAfreshAndReplacesADeadCopysFile) {
  test::TempDir dir;
  const fs::path file = dir.path() / "ZEPT.001";
  // An empty result means success; any other result is the refusal text.
  EXPECT_EQ(WriteMirror(file, "first state"), "");
  EXPECT_EQ(Contents(file), "first state");
  EXPECT_EQ(WriteMirror(file, "2nd"), "");
  EXPECT_EQ(Contents(file), "2nd");
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  // The mirror is created with permission bits 0600.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // ReserveMirror sets the file's size to the requested byte count.
  EXPECT_EQ(ReserveMirror(file, 4096), "");
  EXPECT_EQ(fs::file_size(file), 4096u);
  // A hard link elsewhere keeps its own bytes: the name is made anew.
  const fs::path other = dir.path() / "other";
  std::ofstream(other) << "keep me";
  fs::remove(file);
  // The mirror's name now shares its data with "other". Writing must replace the name rather than
  // write through it, or "other" would change.
  fs::create_hard_link(other, file);
  EXPECT_EQ(WriteMirror(file, "state"), "");
  EXPECT_EQ(Contents(other), "keep me");
  EXPECT_EQ(Contents(file), "state");
}

TEST(SwapMirror, ALinkOrOtherThingInTheWayIsRefusedAndLeftAlone) {
  test::TempDir dir;
  const fs::path target = dir.path() / "outside.txt";
  std::ofstream(target) << "precious";
  // Each case plants something at the mirror's name, checks the refusal, and removes it before the
  // next case.
  const struct {
    const char* what;
    void (*plant)(const fs::path& at, const fs::path& target);
    const char* says;
  } cases[] = {
      {"a link to a file", [](const fs::path& at, const fs::path& t) { fs::create_symlink(t, at); }, "is a link"},
      {"a dangling link", [](const fs::path& at, const fs::path& t) { fs::create_symlink(t.string() + ".no", at); },
       "is a link"},
      {"a folder", [](const fs::path& at, const fs::path&) { fs::create_directory(at); }, "is not a plain file"},
      {"a pipe", [](const fs::path& at, const fs::path&) { ::mkfifo(at.c_str(), 0600); }, "is not a plain file"},
  };
  for (const auto& c : cases) {
    const fs::path file = dir.path() / "ZEPT.SCN";
    c.plant(file, target);
    // The content is a terminal title sequence, which must never reach the target.
    const std::string refusal = WriteMirror(file, "\x1b]0;owned\x07");
    EXPECT_NE(refusal.find(c.says), std::string::npos) << c.what << ": " << refusal;
    EXPECT_NE(refusal.find(file.string()), std::string::npos) << c.what << " names the file";
    // MirrorObstacle must report the same text that WriteMirror refused with.
    EXPECT_EQ(MirrorObstacle(file), refusal) << c.what;
    EXPECT_NE(ReserveMirror(file, 10), "") << c.what;
    EXPECT_EQ(Contents(target), "precious") << c.what;
    // The dangling link's target must not be created by following the link.
    EXPECT_FALSE(fs::exists(target.string() + ".no")) << c.what;
    fs::remove(file);
  }
}

}  // namespace
}  // namespace travlex
