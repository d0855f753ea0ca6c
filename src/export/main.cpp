// travlex-export: TRAVLEX reports as Markdown, JSON or an SQLite database.
#include <iostream>
#include <string>
#include <vector>

#include "export/export_run.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return travlex::RunExport(args, std::cout, std::cerr);
}
