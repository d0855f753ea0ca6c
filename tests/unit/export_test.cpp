// travlex-export over reports the builder made, and over files that are not
// reports: Markdown, JSON (against its schema in docs/), the SQLite database.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>
#include <sqlite3.h>
#include <sys/wait.h>

#include "export/export_run.h"
#include "report/report.h"
#include "report/report_markdown.h"
#include "report/report_parser.h"
#include "support/test_pc.h"

namespace travlex {
namespace {
namespace fs = std::filesystem;
using nlohmann::json;

// The JSON test expects these fields back as date "03-05-1994" and time "09:07:04".
constexpr DateTime kNow{1994, 3, 5, 9, 7, 4, 0};

// A report as the builder writes it, numbered `counter`.
std::string Report(int counter, bool withConfigSys) {
  // Each call builds in a fresh simulated PC and returns the bytes of ZEPT.RPT left in it, so two
  // reports share only the inputs written here.
  test::TestPc t;
  std::string tester = "Mary Smith                              \r\n";
  // Tester lines are a padded name, then T2 to T33, then the counter between spaces; JSON reads
  // T33 back as tester.otherType and the counter as submissionNumber.
  for (int k = 2; k <= 33; ++k) tester += "T" + std::to_string(k) + "\r\n";
  t.writeFile("TESTER.DAT", tester + " " + std::to_string(counter) + " \r\n");
  // The line "2" after the seven empty lines is read back as occurs "Sometimes" in both the JSON
  // and the SQLite exports.
  t.writeFile("PROGRAM.DAT", "Spreadsheet Pro\r\nC:\\APPS\\SPRO.EXE\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n2\r\nIt crashes\r\n");
  t.writeFile("DEV.DAT", "LASERJET 4\r\n\r\n");
  t.app.cfg.InstructionLine[0].text = "Which printer?";
  // The byte \x82 must come out of the JSON and SQLite exports as the UTF-8 bytes \xC3\xA9.
  t.writeFile("PROBLEM.TMP", "It stops.\r\n\r\nCaf\x82.\r\n");
  test::WriteHostFile(t.drive.path() / "AUTOEXEC.BAT", "@ECHO OFF\r\n");
  // Only the counter-7 report gets CONFIG.SYS, so the archived counter-6 report has a null
  // configSys in JSON and no configSys rows in SQLite.
  if (withConfigSys) test::WriteHostFile(t.drive.path() / "CONFIG.SYS", "FILES=30\r\n");
  BuildReport(t.app, 0x8F, 0x87, "Widget Works Inc.", "    2", kNow);
  return t.readFile("ZEPT.RPT");
}

struct ExportRun {
  int status;
  std::string out;
  std::vector<std::string> errors;  // one per line
};

// RunExport runs in the test's own process on string streams; standard error is split into lines
// so tests can count refusals and match each one.
ExportRun Export(std::vector<std::string> args) {
  std::ostringstream out, err;
  const int status = RunExport(args, out, err);
  ExportRun r{status, out.str(), {}};
  std::istringstream lines(err.str());
  for (std::string l; std::getline(lines, l);) r.errors.push_back(l);
  return r;
}

struct Files {
  Files() {
    good = write("ZEPT.RPT", Report(7, true));
    archived = write("ZEPT.6", Report(6, false));
  }
  std::string write(const std::string& name, const std::string& bytes) const {
    test::WriteHostFile(dir.path() / name, bytes);
    return (dir.path() / name).string();
  }
  test::TempDir dir;
  std::string good, archived;
};

TEST(Export, MarkdownIsZeptMdWithoutTheCollectedFacts) {
  const Files f;
  const ExportRun r = Export({f.good});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.errors.empty());
  const std::string bytes = test::ReadHostFile(f.good);
  // Markdown output must equal ReportMarkdown of the parsed report with an empty second argument,
  // plus one final newline.
  EXPECT_EQ(r.out, ReportMarkdown(*ParseReport(bytes).report, {}, f.good) + "\n");
  EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "Spreadsheet Pro: It crashes");
  EXPECT_EQ(r.out.find("Collected by TRAVLEX"), std::string::npos);
}

json Schema() {
  // The schema is read from the source tree, whose location TRAVLEX_SOURCE_DIR gives at build
  // time.
  std::ifstream in(fs::path(TRAVLEX_SOURCE_DIR) / "docs/report.schema.json");
  return json::parse(in);
}

// Every key the object has is one the schema names, and every one it
// requires is there.
void ExpectMatchesSchema(const json& value, const json& schema, const std::string& where) {
  // Schemas without "properties" end the check, so arrays and plain values are never compared;
  // objects recurse key by key, and an unknown key stops this call through ASSERT.
  if (!schema.contains("properties")) return;
  for (const auto& [key, v] : value.items()) {
    ASSERT_TRUE(schema["properties"].contains(key)) << where << "." << key;
    ExpectMatchesSchema(v, schema["properties"][key], where + "." + key);
  }
  for (const auto& key : schema["required"]) EXPECT_TRUE(value.contains(key)) << where << "." << key;
}

TEST(Export, JsonHasEveryFieldByItsNameAndFollowsTheSchema) {
  const Files f;
  // With two files the output is one JSON array, its elements in argument order.
  const ExportRun r = Export({"--format", "json", f.good, f.archived});
  ASSERT_EQ(r.status, 0);
  const json reports = json::parse(r.out);
  ASSERT_EQ(reports.size(), 2u);
  const json& a = reports[0];
  EXPECT_EQ(a["version"], 1);
  EXPECT_EQ(a["file"], f.good);
  EXPECT_EQ(a["submissionNumber"], 7);
  EXPECT_EQ(a["date"], "03-05-1994");
  EXPECT_EQ(a["time"], "09:07:04");
  EXPECT_EQ(a["company"], "Widget Works Inc.");
  EXPECT_EQ(a["tester"]["name"], "Mary Smith");
  EXPECT_EQ(a["tester"]["otherType"], "T33");
  EXPECT_EQ(a["program"]["programName"], "C:\\APPS\\SPRO.EXE");
  EXPECT_EQ(a["program"]["occurs"], "Sometimes");
  EXPECT_EQ(a["program"]["description"], "It crashes");
  EXPECT_EQ(a["developerSection"], "written");
  EXPECT_EQ(a["developerAnswers"], json::parse(R"([{"number":1,"question":"Which printer?","answer":"LASERJET 4"},
                                                    {"number":2,"question":"","answer":""}])"));
  // The empty middle line is kept and \x82 arrives as UTF-8.
  EXPECT_EQ(a["texts"]["problemDescription"], json::parse("[\"It stops.\", \"\", \"Caf\xC3\xA9.\"]"));
  EXPECT_EQ(a["texts"]["configSys"], json::parse(R"(["FILES=30"])"));
  EXPECT_TRUE(reports[1]["texts"]["configSys"].is_null());
  EXPECT_EQ(reports[1]["submissionNumber"], 6);
  const json schema = Schema();
  EXPECT_EQ(schema["properties"]["version"]["const"], 1);
  for (const json& report : reports) ExpectMatchesSchema(report, schema, "report");
}

// What is no report, each refused with one line naming the file and line.
TEST(Export, EveryFileThatIsNoReportIsRefusedAndTheOthersStillExported) {
  const Files f;
  const std::string report = test::ReadHostFile(f.good);
  std::string utf16;
  // UTF-16 little-endian: each byte followed by a zero byte, behind the FF FE byte-order mark
  // added below.
  for (const char c : report) utf16 += std::string{c, '\0'};
  struct Bad {
    std::string name;
    std::string bytes;
    std::string line;
  };
  std::size_t thirtyLines = 0;
  for (int n = 0; n < 30; ++n) thirtyLines = report.find("\r\n", thirtyLines) + 2;
  const std::vector<Bad> bad = {
      {"notes.txt", "Dear developer,\r\n", ":1: not a TRAVLEX report: expected \".\""},
      {"cut.RPT", report.substr(0, thirtyLines), ":31: not a TRAVLEX report: the report ends too early"},
      {"utf16.RPT", "\xFF\xFE" + utf16, ":1: not a TRAVLEX report: UTF-16 text"},
      {"unix.RPT", ".\n", ":1: not a TRAVLEX report: line ends in LF without CR"},
  };
  // The joined "--format=json" spelling is used here; the JSON test above uses the split form.
  std::vector<std::string> args = {"--format=json", f.good};
  for (const Bad& b : bad) args.push_back(f.write(b.name, b.bytes));
  // Error lines follow argument order, so the missing file's line comes after the four bad ones
  // and is the last.
  args.push_back((f.dir.path() / "missing.RPT").string());
  args.push_back(f.archived);
  const ExportRun r = Export(args);
  // Status 1 means some file was refused; the good and archived reports are still exported.
  EXPECT_EQ(r.status, 1);
  ASSERT_EQ(r.errors.size(), bad.size() + 1);
  for (std::size_t i = 0; i < bad.size(); ++i) {
    const std::string prefix = "travlex-export: " + (f.dir.path() / bad[i].name).string();
    // rfind(x, 0) == 0 checks only that the line starts with x, so the message may go on after it.
    EXPECT_EQ(r.errors[i].rfind(prefix + bad[i].line, 0), 0u) << r.errors[i];
  }
  EXPECT_EQ(r.errors.back(), "travlex-export: " + (f.dir.path() / "missing.RPT").string() + ": cannot be read");
  const json reports = json::parse(r.out);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[1]["submissionNumber"], 6);
}

// count and text give the first column of the first row, or -1 and an empty string when the query
// fails to prepare or returns no row.
struct Database {
  explicit Database(const std::string& path) { sqlite3_open(path.c_str(), &db); }
  ~Database() { sqlite3_close(db); }
  long long count(const std::string& sql) const {
    sqlite3_stmt* s = nullptr;
    long long n = -1;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW) {
      n = sqlite3_column_int64(s, 0);
    }
    sqlite3_finalize(s);
    return n;
  }
  std::string text(const std::string& sql) const {
    sqlite3_stmt* s = nullptr;
    std::string v;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW) {
      v = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    }
    sqlite3_finalize(s);
    return v;
  }
  sqlite3* db = nullptr;
};

TEST(Export, TheDatabaseHoldsEachReportOnceAndNothingOfARefusedFile) {
  const Files f;
  const std::string db = (f.dir.path() / "reports.sqlite").string();
  const std::string copy = f.write("COPY.RPT", test::ReadHostFile(f.good));
  const std::string bad = f.write("bad.RPT", test::ReadHostFile(f.good).substr(0, 900));
  // With --db nothing is written to standard output; the file cut to 900 bytes is refused and the
  // other two reports are stored.
  const ExportRun first = Export({"--db", db, f.good, bad, f.archived});
  EXPECT_EQ(first.status, 1);
  EXPECT_EQ(first.out, "");
  ASSERT_EQ(first.errors.size(), 1u);
  EXPECT_EQ(first.errors[0].rfind("travlex-export: " + bad + ":", 0), 0u);
  const Database d(db);
  const auto counts = [&] {
    return std::vector<long long>{d.count("SELECT COUNT(*) FROM reports"), d.count("SELECT COUNT(*) FROM answers"),
                                  d.count("SELECT COUNT(*) FROM texts")};
  };
  // Two reports of two answers; texts: 3 + 1 (AUTOEXEC.BAT) + 1 (CONFIG.SYS) and 3 + 1 lines.
  EXPECT_EQ(counts(), (std::vector<long long>{2, 4, 9}));
  EXPECT_EQ(d.text("SELECT program_occurs FROM reports WHERE submissionNumber = 7"), "Sometimes");
  EXPECT_EQ(d.text("SELECT text FROM texts JOIN reports ON reports.id = reportId "
                   "WHERE submissionNumber = 7 AND kind = 'problemDescription' AND line = 3"),
            "Caf\xC3\xA9.");
  // The archived report, built without CONFIG.SYS, has no configSys rows.
  EXPECT_EQ(d.count("SELECT COUNT(*) FROM texts JOIN reports ON reports.id = reportId "
                    "WHERE submissionNumber = 6 AND kind = 'configSys'"), 0);

  // The same reports in another order, plus a byte-identical copy under another name, add nothing:
  // counts stay {2, 4, 9}, so each report is stored once.
  const ExportRun again = Export({"--db", db, f.archived, copy, f.good});
  EXPECT_EQ(again.status, 0);
  EXPECT_TRUE(again.errors.empty());
  EXPECT_EQ(counts(), (std::vector<long long>{2, 4, 9}));
}

TEST(Export, WrongArgumentsAreSaidWithTheUsage) {
  // No arguments, an unknown format, --db without a path and an unknown option all end with status
  // 2.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"--format", "xml", "ZEPT.RPT"}, {"--db"}, {"--colour", "ZEPT.RPT"}}) {
    const ExportRun r = Export(args);
    EXPECT_EQ(r.status, 2);
    ASSERT_FALSE(r.errors.empty());
    // The second error line begins the usage text, so the first states the problem.
    EXPECT_EQ(r.errors[1].rfind("usage: travlex-export", 0), 0u);
  }
}

// The program itself, as the developer runs it.
TEST(Export, TheBuiltProgramExitsWithOneWhenAFileIsRefused) {
  const Files f;
  const std::string notReport = f.write("notes.txt", "hello\r\n");
  const fs::path out = f.dir.path() / "out.json";
  const fs::path err = f.dir.path() / "err.txt";
  // Every path is in single quotes for the shell, and standard output and standard error go to
  // files read back below.
  const std::string command = std::string(TRAVLEX_EXPORT_PATH) + " --format json '" + f.good + "' '" + notReport +
                              "' >'" + out.string() + "' 2>'" + err.string() + "'";
  const int status = std::system(command.c_str());
  // std::system gives a wait status, decoded with WIFEXITED and WEXITSTATUS.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  // Despite exit status 1, the good report is still written.
  EXPECT_EQ(json::parse(test::ReadHostFile(out)).size(), 1u);
  EXPECT_EQ(test::ReadHostFile(err), "travlex-export: " + notReport + ":1: not a TRAVLEX report: expected \".\"\n");
}

}  // namespace
}  // namespace travlex
