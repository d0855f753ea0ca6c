/*
 * Stores parsed reports in an SQLite database of three tables: one row per report, plus its
 * numbered answers and the lines of its texts. OpenReportDatabase opens or creates the file and
 * creates any missing tables. StoreReport wraps InsertRows in one transaction per report.
 * ReportColumns feeds both the schema and the insert, so the two agree. Insert binds values by
 * position and can be run again for further rows.
 */
#include "export/report_database.h"

#include <optional>
#include <vector>

#include "export/report_json.h"

namespace travlex {
namespace {

struct SqliteFinalize {
  // Frees a prepared statement when its owning Statement goes out of scope.
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, SqliteFinalize>;

// The report's own columns, in insertion order, after its id.
std::vector<std::string> ReportColumns() {
  // This order must match the order of the binds in InsertRows, because values are bound by
  // position.
  std::vector<std::string> columns = {"sha256", "file", "submissionNumber", "date", "time", "company", "notice"};
  for (const ReportFieldName& f : kTesterFieldNames) columns.push_back("tester_" + std::string(f.key));
  for (const ReportFieldName& f : kProgramFieldNames) columns.push_back("program_" + std::string(f.key));
  columns.push_back("developerSection");
  return columns;
}

DatabaseResult Failed(sqlite3* db) { return {false, sqlite3_errmsg(db)}; }

DatabaseResult Exec(sqlite3* db, const std::string& sql) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return {true, {}};
  // sqlite3_exec allocates the message, so it is copied into the result before sqlite3_free
  // releases it.
  DatabaseResult r{false, message ? message : "SQLite error"};
  sqlite3_free(message);
  return r;
}

struct Insert {
  sqlite3* db;
  Statement statement;
  // Index of the next parameter to bind; SQLite numbers parameters from 1.
  int next = 1;

  static std::optional<Insert> prepare(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) return std::nullopt;
    return Insert{db, Statement(s)};
  }
  Insert& text(std::string_view value) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so temporaries such as ExportText results may
    // end before run.
    sqlite3_bind_text(statement.get(), next++, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Insert& integer(long long value) {
    sqlite3_bind_int64(statement.get(), next++, value);
    return *this;
  }
  Insert& null() {
    sqlite3_bind_null(statement.get(), next++);
    return *this;
  }
  bool run() {
    const bool done = sqlite3_step(statement.get()) == SQLITE_DONE;
    // Resetting the statement, clearing its bindings and setting next back to 1 let the same
    // statement insert another row.
    sqlite3_reset(statement.get());
    sqlite3_clear_bindings(statement.get());
    next = 1;
    return done;
  }
};

std::string Placeholders(std::size_t n) {
  std::string out;
  // Example: Placeholders(3) gives "?, ?, ?".
  for (std::size_t i = 0; i < n; ++i) out += i ? ", ?" : "?";
  return out;
}

// Stores the rows; false on the first that fails.
bool InsertRows(sqlite3* db, const ReportRecord& r, std::string_view file, std::string_view sha256, bool& stored) {
  const std::vector<std::string> columns = ReportColumns();
  std::string names;
  for (const std::string& c : columns) names += (names.empty() ? "" : ", ") + c;
  // sha256 is UNIQUE, so a report whose bytes are already stored is ignored. No row changes,
  // stored becomes false, and its answers and texts are not written again.
  auto report = Insert::prepare(db, "INSERT OR IGNORE INTO reports (" + names + ") VALUES (" +
                                        Placeholders(columns.size()) + ")");
  if (!report) return false;
  report->text(sha256).text(file).integer(r.number).text(r.date).text(r.time);
  report->text(ExportText(r.company)).text(ExportText(r.notice));
  for (const std::string& v : r.tester) report->text(ExportText(v));
  for (const std::string& v : r.program) report->text(ExportText(v));
  report->text(DeveloperSectionName(r.developerSection));
  if (!report->run()) return false;
  stored = sqlite3_changes(db) > 0;
  if (!stored) return true;
  const sqlite3_int64 id = sqlite3_last_insert_rowid(db);
  auto answer = Insert::prepare(db, "INSERT INTO answers (reportId, number, question, answer) VALUES (?, ?, ?, ?)");
  auto text = Insert::prepare(db, "INSERT INTO texts (reportId, kind, line, text) VALUES (?, ?, ?, ?)");
  if (!answer || !text) return false;
  for (std::size_t i = 0; i < r.answers.size(); ++i) {
    // Answers are numbered from 1 in report order.
    answer->integer(id).integer(static_cast<long long>(i + 1));
    if (!answer->text(ExportText(r.answers[i].question)).text(ExportText(r.answers[i].answer)).run()) return false;
  }
  for (const ReportText& t : ReportTexts(r)) {
    // A text without lines writes no rows.
    if (!t.lines) continue;
    for (std::size_t i = 0; i < t.lines->size(); ++i) {
      text->integer(id).text(t.key).integer(static_cast<long long>(i + 1));
      if (!text->text(ExportText((*t.lines)[i])).run()) return false;
    }
  }
  return true;
}

}  // namespace

std::string ReportDatabaseSchema() {
  std::string reports = "CREATE TABLE IF NOT EXISTS reports (\n  id INTEGER PRIMARY KEY,\n";
  for (const std::string& c : ReportColumns()) {
    reports += "  " + c + (c == "submissionNumber" ? " INTEGER NOT NULL" : " TEXT NOT NULL") +
               (c == "sha256" ? " UNIQUE" : "") + ",\n";
  }
  // Removes the comma and newline after the last column, before the closing parenthesis.
  reports.resize(reports.size() - 2);
  reports += "\n);\n";
  return reports +
         "CREATE TABLE IF NOT EXISTS answers (\n"
         "  reportId INTEGER NOT NULL REFERENCES reports(id),\n"
         "  number INTEGER NOT NULL,\n"
         "  question TEXT NOT NULL,\n"
         "  answer TEXT NOT NULL,\n"
         "  PRIMARY KEY (reportId, number)\n"
         ");\n"
         "CREATE TABLE IF NOT EXISTS texts (\n"
         "  reportId INTEGER NOT NULL REFERENCES reports(id),\n"
         "  kind TEXT NOT NULL,  -- problemDescription, correctiveAction, applicationRecommendation,\n"
         "                       -- autoexecBat, configSys\n"
         "  line INTEGER NOT NULL,\n"
         "  text TEXT NOT NULL,\n"
         "  PRIMARY KEY (reportId, kind, line)\n"
         ");\n";
}

DatabaseResult OpenReportDatabase(const std::string& path, SqliteDatabase& db) {
  sqlite3* handle = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  // db owns the handle even when opening failed, since sqlite3_open_v2 can return a handle
  // together with an error; Failed reads that handle's message.
  db.reset(handle);
  if (rc != SQLITE_OK) return handle ? Failed(handle) : DatabaseResult{false, "out of memory"};
  // Waits up to 5000 ms for a lock held by another connection before failing.
  sqlite3_busy_timeout(handle, 5000);
  return Exec(handle, ReportDatabaseSchema());
}

DatabaseResult StoreReport(sqlite3* db, const ReportRecord& report, std::string_view file, std::string_view sha256) {
  // BEGIN IMMEDIATE takes the write lock at the start, so each report is stored whole or not at
  // all.
  if (DatabaseResult r = Exec(db, "BEGIN IMMEDIATE"); !r.ok) return r;
  bool stored = false;
  if (!InsertRows(db, report, file, sha256, stored)) {
    // The message is read before ROLLBACK, so it describes the failed insert. The rollback drops
    // any rows already inserted for this report.
    DatabaseResult failed = Failed(db);
    Exec(db, "ROLLBACK");
    return failed;
  }
  return Exec(db, "COMMIT");
}

}  // namespace travlex
