// A fresh emulated PC per test: drive C: is a temporary directory holding
// \ZEPT (the current directory), keys are scripted and the clock is virtual.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "app/app.h"
#include "host/headless.h"
#include "machine/keys.h"
#include "support/fake_kernel.h"
#include "screen/screen.h"

namespace travlex::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

struct TestPc {
  TestPc();
  TempDir drive;        // host directory of drive C:
  std::filesystem::path zept;  // C:\ZEPT on the host
  Machine pc;
  HeadlessHost host{pc};
  FakeKernel kernel;
  App app{Screen(pc)};
  Screen& scr = app.scr;

  // Host files for fixtures and assertions, relative to C:\ZEPT.
  void writeFile(std::string_view name, std::string_view bytes) const;
  std::string readFile(std::string_view name) const;
  bool exists(std::string_view name) const;

  std::string row(int r) const { return ScreenText(pc, r); }
  // Characters of row r from column c, n long.
  std::string text(int r, int c, int n) const { return row(r).substr(c - 1, n); }
  uint8_t attr(int r, int c) const { return AttrAt(app.scr, r, c); }
};

// Writes a file under dir (creating folders).
void WriteHostFile(const std::filesystem::path& file, std::string_view bytes);
std::string ReadHostFile(const std::filesystem::path& file);

}  // namespace travlex::test
