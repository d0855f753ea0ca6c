/*
 * Writes ZEPT.MD, a Markdown rendering of the freshly stored ZEPT.RPT, after moving any earlier
 * ZEPT.MD aside. StoreMarkdownTwin reads the report back, parses it, and probes the twin's name
 * and the archive name. It renames the old twin before writing, so a failed move stops the write
 * and the earlier twin is never overwritten. Only then does it hash the program the report names
 * and render the Markdown with the session's collected facts.
 */
#include "report/report_twin.h"

#include <cstdio>
#include <optional>
#include <string_view>

#include "report/collected_facts.h"
#include "report/report_io.h"
#include "report/report_markdown.h"
#include "report/report_parser.h"
#include "report/sha256.h"
#include "screen/window.h"

namespace travlex {
namespace {

constexpr int kMessageRow = 18;
constexpr int kMessageTicks = 36;
// Each read asks for 65536 bytes.
constexpr std::size_t kDigestChunk = 1 << 16;

void Tell(App& app, std::string_view text) {
  std::string noKeys;
  STATMSG(app.scr, text, noKeys, kMessageRow, app.colors.ColorWindow, app.colors.ColorWindowHilite, kMessageTicks);
}

enum class Previous { None, File, Blocked };

// What holds the name ZEPT.MD now: nothing, a file to keep, or something that
// cannot be opened (a directory, a file that cannot be read, a failing disk).
Previous PreviousTwin(Screen& s, const std::string& name) {
  const FileHandleResult f = FileOpen(s, name, 0, 4);
  if (f.error == 0) {
    FileClose(s, f.handle);
    return Previous::File;
  }
  // Any other error, such as access denied on a directory, counts as Blocked, so nothing is
  // renamed over it.
  return f.error == doserr::kFileNotFound ? Previous::None : Previous::Blocked;
}

// Something answers to the name, even a file that cannot be opened.
bool NameTaken(Screen& s, const std::string& name) {
  const FileHandleResult f = FileOpen(s, name, 0, 4);
  if (f.error == 0) FileClose(s, f.handle);
  // Access denied counts as taken, so a locked file or directory holding the archive name is never
  // replaced.
  return f.error == 0 || f.error == doserr::kAccessDenied;
}

// The executable is only read, never run; a name that is no readable
// regular file gives nothing.
std::optional<std::string> ExecutableDigest(Screen& s, std::string_view name) {
  // Padded answers keep their blanks, so "  GAME.EXE   " becomes "GAME.EXE"; an all-blank name
  // gives nothing.
  const std::size_t first = name.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::nullopt;
  name = name.substr(first, name.find_last_not_of(' ') - first + 1);
  const FileHandleResult f = FileOpen(s, name, 0, 4);
  if (f.error != 0) return std::nullopt;
  Sha256 digest;
  std::string buffer(kDigestChunk, '\0');
  Transfer t;
  do {
    buffer.resize(kDigestChunk);
    t = FileRead(s, f.handle, buffer);
    if (t.count > 0) digest.add(std::string_view(buffer).substr(0, static_cast<std::size_t>(t.count)));
  } while (t.error == 0 && t.count == static_cast<int>(kDigestChunk));
  FileClose(s, f.handle);
  // An error of -1 still yields the digest of what was read; any other error yields none.
  if (t.error != 0 && t.error != -1) return std::nullopt;
  return digest.hex();
}

}  // namespace

std::string MarkdownArchiveName(int number) {
  char name[16];
  // Five is a minimum width, so 123456 prints as "ZEP123456.MD", which still fits the 16 bytes.
  std::snprintf(name, sizeof name, number < 0 ? "ZE-%05d.MD" : "ZEP%05d.MD", number < 0 ? -number : number);
  return name;
}

void StoreMarkdownTwin(App& app, std::optional<int> previousNumber) {
  Screen& s = app.scr;
  const ReportInput stored = ReadReportInput(s, app.dataFile("ZEPT.RPT"), kLargestTwinSource);
  // A missing ZEPT.RPT is silent; an unreadable one is told.
  if (stored.state == InputState::Missing) return;
  if (stored.state == InputState::Unreadable) return Tell(app, "Unable to write ZEPT.MD File");
  const ParsedReport parsed = ParseReport(stored.bytes);
  // No parsed report, no twin and no message.
  if (!parsed.report) return;
  const std::string twin = app.dataFile("ZEPT.MD");
  if (const Previous previous = PreviousTwin(s, twin); previous != Previous::None) {
    const std::string archive =
        app.dataFile(MarkdownArchiveName(previousNumber.value_or(parsed.report->number - 1)));
    if (previous == Previous::Blocked || NameTaken(s, archive) || FileRename(s, twin, archive) != 0) {
      Tell(app, "Unable to keep the previous ZEPT.MD File");
      return;
    }
  }
  FactSources sources = SessionFactSources();
  sources.executableSha256 = ExecutableDigest(s, parsed.report->program[kProgramName]);
  const std::string markdown = ReportMarkdown(*parsed.report, CollectFacts(sources), "ZEPT.RPT");
  if (ReplaceFile(s, twin, markdown) != 0) Tell(app, "Unable to write ZEPT.MD File");
}

}  // namespace travlex
