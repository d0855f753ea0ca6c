// Drive C: for the fuzz targets that read through the emulated DOS: one host
// directory per process (inputs only rewrite its files), and a fresh machine
// per input with C:\ZEPT current.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "app/app.h"
#include "host/headless.h"

namespace travlex::fuzz {

class Drive {
 public:
  Drive() {
    std::string pattern = (std::filesystem::temp_directory_path() / "travlex-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    std::filesystem::create_directories(zept());
  }
  ~Drive() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  Drive(const Drive&) = delete;
  Drive& operator=(const Drive&) = delete;

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path zept() const { return root_ / "ZEPT"; }

 private:
  std::filesystem::path root_;
};

inline const Drive& TheDrive() {
  static const Drive drive;
  return drive;
}

// The file (or a directory of that name) gone, whatever the last input left.
inline void RemoveHostFile(const std::filesystem::path& file) {
  std::error_code ec;
  std::filesystem::remove_all(file, ec);
}

inline void PutHostFile(const std::filesystem::path& file, std::string_view bytes) {
  RemoveHostFile(file);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) std::abort();
}

struct Pc {
  explicit Pc(const Drive& drive) {
    pc.dos.mapDrive('C', drive.root());
    if (!pc.dos.enterHostDirectory(drive.zept())) std::abort();
    app.state.DataDrive = 'C';
    app.state.StartDir = "ZEPT";
  }
  Machine pc;
  HeadlessHost host{pc};
  App app{Screen(pc)};
};

}  // namespace travlex::fuzz
