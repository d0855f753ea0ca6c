// Reports in an SQLite database, so that fifty of them answer one query. A
// report is known by the SHA-256 of its file: storing the same file again
// changes nothing.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <sqlite3.h>

#include "report/report_record.h"

namespace travlex {

struct SqliteClose {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using SqliteDatabase = std::unique_ptr<sqlite3, SqliteClose>;

// The tables, made when missing.
std::string ReportDatabaseSchema();

struct DatabaseResult {
  bool ok = false;
  std::string error;  // SQLite's words when not ok
};

// Opens (creating) the database and makes its tables.
DatabaseResult OpenReportDatabase(const std::string& path, SqliteDatabase& db);

// Stores one report and its answers and texts in one transaction; nothing
// when a report with this SHA-256 is there already.
DatabaseResult StoreReport(sqlite3* db, const ReportRecord& report, std::string_view file, std::string_view sha256);

}  // namespace travlex
