/*
 * Gives each test a throwaway drive C: and the host file helpers that fill and inspect it. TempDir
 * creates a unique directory and removes it with all its contents; TestPc maps it as C:, makes
 * ZEPT the current directory and hands the machine the fake kernel.
 */
#include "support/test_pc.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace travlex::test {
namespace fs = std::filesystem;

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "travlex-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place, so pattern then holds the created path.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // Owner rights are added to the directory and every entry first, so anything a test made
  // read-only cannot stop remove_all; the error_code overloads keep the destructor from throwing.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  for (const auto& e : fs::recursive_directory_iterator(path_, ec)) {
    fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::remove_all(path_, ec);
}

TestPc::TestPc() : zept(drive.path() / "ZEPT") {
  fs::create_directories(zept);
  pc.dos.mapDrive('C', drive.path());
  pc.dos.enterHostDirectory(zept);
  pc.resident = &kernel;
  app.state.DataDrive = 'C';
  app.state.StartDir = "ZEPT";
}

void WriteHostFile(const fs::path& file, std::string_view bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadHostFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void TestPc::writeFile(std::string_view name, std::string_view bytes) const {
  WriteHostFile(zept / std::string(name), bytes);
}

std::string TestPc::readFile(std::string_view name) const {
  return ReadHostFile(zept / std::string(name));
}

bool TestPc::exists(std::string_view name) const { return fs::exists(zept / std::string(name)); }

}  // namespace travlex::test
