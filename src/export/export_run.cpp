/*
 * Implements the export command. It reads the options, then parses each named file as a report and
 * prints it as Markdown, collects it as JSON, or stores it in an SQLite database. When a file is
 * refused, Export::file records that and the run goes on with the next file. JSON is printed once,
 * as an array, after all files are read.
 */
#include "export/export_run.h"

#include <fstream>
#include <optional>
#include <sstream>

#include "export/report_database.h"
#include "export/report_json.h"
#include "report/report_markdown.h"
#include "report/report_parser.h"
#include "report/sha256.h"

namespace travlex {
namespace {

constexpr std::string_view kUsage =
    "usage: travlex-export [--format md|json] [--db REPORTS.sqlite] FILE...\n"
    "Reads TRAVLEX reports (ZEPT.RPT, ZEPT.nnn) and prints them as Markdown (the\n"
    "default) or JSON, or stores them in an SQLite database with --db.\n";

enum class Format { Markdown, Json };

struct Options {
  Format format = Format::Markdown;
  bool formatGiven = false;
  std::optional<std::string> database;
  std::vector<std::string> files;
};

// The options, or the line that says what is wrong with them.
std::optional<Options> ReadOptions(const std::vector<std::string>& args, std::string& problem) {
  Options o;
  bool filesOnly = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // A lone "-" and every argument after "--" count as file names. A repeated option replaces its
    // earlier value.
    if (filesOnly || a.empty() || a[0] != '-' || a == "-") {
      o.files.push_back(a);
    } else if (a == "--") {
      filesOnly = true;
    } else if (a == "--format" || a.starts_with("--format=")) {
      // A length over 8 means the "--format=" form, whose value starts at index 9. Otherwise the
      // value is the next argument, consumed with ++i, or empty when none is left.
      std::string value = a.size() > 8 ? a.substr(9) : (i + 1 < args.size() ? args[++i] : "");
      if (value != "md" && value != "json") {
        problem = "--format takes md or json";
        return std::nullopt;
      }
      o.format = value == "md" ? Format::Markdown : Format::Json;
      o.formatGiven = true;
    } else if (a == "--db" || a.starts_with("--db=")) {
      o.database = a.size() > 4 ? a.substr(5) : (i + 1 < args.size() ? args[++i] : "");
      if (o.database->empty()) {
        problem = "--db takes the database file";
        return std::nullopt;
      }
    } else {
      problem = "unknown option " + a;
      return std::nullopt;
    }
  }
  if (o.files.empty()) {
    problem = "no report file given";
    return std::nullopt;
  }
  return o;
}

std::optional<std::string> ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return bytes.str();
}

struct Export {
  const Options& options;
  std::ostream& out;
  std::ostream& err;
  sqlite3* db = nullptr;
  nlohmann::ordered_json json = nlohmann::ordered_json::array();
  int markdownCount = 0;
  bool refused = false;

  void refuse(const std::string& file, std::string_view what) {
    err << "travlex-export: " << file << what << "\n";
    refused = true;
  }

  void file(const std::string& name) {
    const std::optional<std::string> bytes = ReadFile(name);
    // Each refusal writes one line and sets refused. `what` starts with a colon, so the line reads
    // as file name, colon, then reason.
    if (!bytes) return refuse(name, ": cannot be read");
    const ParsedReport parsed = ParseReport(*bytes);
    if (!parsed.report) {
      return refuse(name, ":" + std::to_string(parsed.error.line) + ": not a TRAVLEX report: " + parsed.error.message);
    }
    // The digest covers the raw file bytes, so the same file always gives the same sha256.
    const std::string sha = Sha256Hex(*bytes);
    if (db) {
      const DatabaseResult stored = StoreReport(db, *parsed.report, name, sha);
      if (!stored.ok) return refuse(name, ": not stored in " + *options.database + ": " + stored.error);
    }
    // With --db and no --format, the report is only stored, not printed.
    if (db && !options.formatGiven) return;
    if (options.format == Format::Json) {
      json.push_back(ReportJson(*parsed.report, name, sha));
    } else {
      // The separator goes before every report except the first.
      if (markdownCount++ > 0) out << "\n\n---\n\n";
      out << ReportMarkdown(*parsed.report, {}, name) << "\n";
    }
  }
};

}  // namespace

int RunExport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // Help is given only when it is the sole argument; mixed with other arguments, --help is an
  // unknown option.
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    out << kUsage;
    return 0;
  }
  std::string problem;
  const std::optional<Options> options = ReadOptions(args, problem);
  if (!options) {
    err << "travlex-export: " << problem << "\n" << kUsage;
    return 2;
  }
  SqliteDatabase database;
  if (options->database) {
    const DatabaseResult opened = OpenReportDatabase(*options->database, database);
    if (!opened.ok) {
      err << "travlex-export: " << *options->database << ": " << opened.error << "\n";
      return 1;
    }
  }
  Export run{*options, out, err, database.get()};
  for (const std::string& f : options->files) run.file(f);
  // The JSON array built across all files is printed even when it is empty. It is left out only
  // when a database is open and no --format was given.
  if (options->format == Format::Json && (!database || options->formatGiven)) out << run.json.dump(2) << "\n";
  out.flush();
  // A failed write to out also gives exit status 1.
  return run.refused || !out ? 1 : 0;
}

}  // namespace travlex
