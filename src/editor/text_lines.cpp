/*
 * Keeps the editor's lines as records 1..count of the store, each exactly width characters long.
 * Every write goes through padded, so longer text is cut and shorter text is filled with spaces.
 * Reads beyond count give blanks.
 */
#include <algorithm>

#include "editor/line_wrap.h"
#include "editor/text_editor.h"

namespace travlex::editor {
namespace {

std::string padded(const Editor& e, std::string_view text) {
  std::string record(text.substr(0, std::min(text.size(), static_cast<std::size_t>(e.w.width))));
  record.resize(static_cast<std::size_t>(e.w.width), ' ');
  return record;
}

}  // namespace

std::string Record(const Editor& e, int n) {
  std::string record(static_cast<std::size_t>(e.w.width), ' ');
  if (n >= 1 && n <= e.count) GetRecord(e.store, 0, n, record);
  return record;
}

std::string LineText(const Editor& e, int n) { return std::string(TrimRight(Record(e, n))); }

bool StoreLine(Editor& e, int n, std::string_view text) {
  if (n > e.count) {
    if (n >= e.w.maxLines) {
      NoRoom(e);
      return false;
    }
    const std::string blank = padded(e, "");
    for (int i = e.count + 1; i < n; ++i) PutRecord(e.store, 0, i, blank);
    e.count = n;
  }
  PutRecord(e.store, 0, n, padded(e, text));
  return true;
}

void InsertLine(Editor& e, int after, std::string_view text) {
  ++e.count;
  OpenRecordGap(e.store, 0, after + 1, e.w.width, e.count);
  PutRecord(e.store, 0, after + 1, padded(e, text));
}

void DeleteLine(Editor& e, int n) {
  DeleteRecord(e.store, 0, n, e.w.width, e.count);
  // The old last position is written blank before count shrinks.
  PutRecord(e.store, 0, e.count, padded(e, ""));
  --e.count;
}

}  // namespace travlex::editor
