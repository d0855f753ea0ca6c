/*
 * Loads a text file into the fixed-width records of a store and writes those records back out.
 * LOADED2 reads at most maxLines lines, and Loader turns each one into one or more records
 * numbered from 1 and padded to width. Once maxLines records are stored, the rest is dropped and
 * full is set. SAVEED2 reads records 1..count back and hands them as lines to WriteTextLines.
 */
#include "editor/text_files.h"

#include <string>
#include <vector>

#include "editor/line_wrap.h"

namespace travlex {
namespace {

struct Loader {
  RecordBlock& store;
  int maxLines;
  int width;
  LoadedText result;

  // False once the store is full: the line and everything after it are dropped.
  bool put(std::string_view line) {
    // A line is refused only when maxLines records are already stored. That line is not kept, full
    // records the loss, and the false return makes LOADED2 stop reading.
    if (result.count == maxLines) {
      result.full = true;
      return false;
    }
    std::string record(line);
    record.resize(static_cast<std::size_t>(width), ' ');
    PutRecord(store, 0, ++result.count, record);
    return true;
  }

  bool putWrapped(std::string_view line) {
    std::string rest(line);
    // Each pass stores the part SplitAtWidth keeps and carries the rest on, minus its leading
    // blanks. The last short piece goes through put like any other line.
    while (rest.size() > static_cast<std::size_t>(width)) {
      LineSplit split = SplitAtWidth(rest, width);
      if (!put(split.kept)) return false;
      rest = std::string(TrimLeft(split.carried));
    }
    return put(rest);
  }

  bool putPieces(std::string_view line) {
    const auto w = static_cast<std::size_t>(width);
    // Example with width 60: a 130-character line gives records of 60, 60 and 10 characters.
    do {
      if (!put(line.substr(0, w))) return false;
      line.remove_prefix(std::min(w, line.size()));
    } while (!line.empty());
    return true;
  }

  bool load(std::string_view line, bool wrapLong, bool cutLong) {
    if (line.size() <= static_cast<std::size_t>(width)) return put(line);
    if (wrapLong) return putWrapped(line);
    if (cutLong) return putPieces(line);
    return put(line.substr(0, static_cast<std::size_t>(width)));
  }
};

}  // namespace

LoadedText LOADED2(Screen& s, std::string_view fileName, RecordBlock& store, int maxLines,
                   int width, bool wrapLong, bool cutLong) {
  // Limits below 1 give an empty result with no error and leave the store untouched.
  if (width < 1 || maxLines < 1) return {};
  // Every line of the file takes one line of the store at least, and no
  // line of text comes near this length.
  constexpr std::size_t kLongestLine = 64 * 1024;
  const LeadingLines file =
      ReadLeadingLines(s, fileName, static_cast<std::size_t>(maxLines), kLongestLine);
  if (file.error) return {.error = file.error};
  Loader loader{store, maxLines, width, {}};
  for (std::string_view line : file.lines) {
    if (!loader.load(line, wrapLong, cutLong)) break;
  }
  // What the reader left unread did not fit either.
  if (file.more) loader.result.full = true;
  return loader.result;
}

int SAVEED2(Screen& s, std::string_view fileName, const RecordBlock& store, int count, int width) {
  std::vector<std::string> lines;
  std::string record(static_cast<std::size_t>(width), ' ');
  for (int n = 1; n <= count; ++n) {
    GetRecord(store, 0, n, record);
    std::string line = record;
    // TrimmedLength decides how much of each padded record becomes the saved line.
    line.resize(static_cast<std::size_t>(TrimmedLength(line, 2)));
    lines.push_back(std::move(line));
  }
  return WriteTextLines(s, fileName, lines);
}

}  // namespace travlex
