/*
 * Turns a parsed report into Markdown in two steps. Body writes the title and stamp lines, then
 * tables of program fields, tester fields, collected facts and answers, then the reflowed text
 * sections. Every piece of report text is converted from code page 437 and escaped through
 * MarkdownText, and any table or section with nothing in it is left out, heading included.
 * ReportMarkdown then appends AUTOEXEC.BAT and CONFIG.SYS in code fences. It measures everything
 * in UTF-8 characters, not bytes, and when the two files do not fit in what kMarkdownLimit leaves
 * after the body, it drops lines from the middle of each.
 */
#include "report/report_markdown.h"

#include <algorithm>
#include <cctype>
#include <array>
#include <optional>

#include "report/text_utf8.h"

namespace travlex {
namespace {

// Characters that mean something wherever they stand: escapes, code, emphasis,
// links, HTML, entities, table cells, strike-through and (on GitHub) math.
constexpr std::string_view kAlwaysEscaped = "`*_[]<|~&$";
// Characters that start a block at the beginning of a line.
constexpr std::string_view kLineStartEscaped = "#-+=>";

// Strips blanks and tabs from both ends; text made only of those gives an empty view.
std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// Strips only trailing blanks, so tabs count toward a stored line's width.
std::string_view TrimEnd(std::string_view text) {
  const std::size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view{} : text.substr(0, last + 1);
}

// Only the text's ASCII letters are lowered, so `prefix` must already be lowercase.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
    if (c != prefix[i]) return false;
  }
  return true;
}

// "1." or "1)" before a blank or the end opens an ordered list.
std::size_t OrderedListMarker(std::string_view text) {
  // Returns the number of digits, or 0 for no marker: "12. x" and "12." give 2, while "12.x" and
  // ". x" give 0.
  std::size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
  if (digits == 0 || digits >= text.size() || (text[digits] != '.' && text[digits] != ')')) return 0;
  return digits + 1 == text.size() || text[digits + 1] == ' ' ? digits : 0;
}

// Printable ASCII other than letters, digits and the blank.
bool AsciiPunctuation(char c) { return c > ' ' && c < 0x7F && !std::isalnum(static_cast<unsigned char>(c)); }

// Report text (code page 437) without its padding, as escaped Markdown.
std::string Value(std::string_view reportText) { return MarkdownText(Cp437ToUtf8(Trim(reportText))); }

struct Row {
  std::string title;
  std::string value;  // escaped
};

// With no rows nothing is written, so a section whose fields are all empty has no heading either.
void AppendTable(std::string& out, std::string_view heading, std::string_view left, std::string_view right,
                 const std::vector<Row>& rows) {
  if (rows.empty()) return;
  out += "## ";
  out += heading;
  out += "\n\n| ";
  out += left;
  out += " | ";
  out += right;
  out += " |\n| --- | --- |\n";
  for (const Row& r : rows) out += "| " + r.title + " | " + r.value + " |\n";
  out += "\n";
}

// The default `skip` of N matches no index, so no field is skipped; fields whose trimmed value is
// empty are dropped.
template <std::size_t N>
std::vector<Row> FieldRows(const std::array<ReportFieldName, N>& names, const std::array<std::string, N>& values,
                           std::size_t skip = N) {
  std::vector<Row> rows;
  for (std::size_t i = 0; i < N; ++i) {
    std::string value = Value(values[i]);
    if (i != skip && !value.empty()) rows.push_back({MarkdownText(names[i].title), std::move(value)});
  }
  return rows;
}

// The fallback number is the answer's position among all answers, so it counts the ones dropped
// for having no answer.
std::vector<Row> AnswerRows(const ReportRecord& r) {
  std::vector<Row> rows;
  for (std::size_t i = 0; i < r.answers.size(); ++i) {
    std::string answer = Value(r.answers[i].answer);
    if (answer.empty()) continue;
    std::string question = Value(r.answers[i].question);
    if (question.empty()) question = "Question " + std::to_string(i + 1);
    rows.push_back({std::move(question), std::move(answer)});
  }
  return rows;
}

// Facts are UTF-8 already, so they skip the code page conversion; MarkdownText still trims them.
std::vector<Row> FactRows(const std::vector<CollectedFact>& facts) {
  std::vector<Row> rows;
  for (const CollectedFact& f : facts) {
    std::string value = MarkdownText(f.value);
    if (!value.empty()) rows.push_back({MarkdownText(f.title), std::move(value)});
  }
  return rows;
}

std::size_t FirstWordLength(std::string_view line) {
  const std::size_t blank = line.find(' ');
  return blank == std::string_view::npos ? line.size() : blank;
}

// A stored line the editor wrapped goes on in the next one; a line that
// ended where the next word would still have fitted ended by Enter.
bool EndedShort(std::string_view line, std::string_view next) {
  // With the 60-wide editor, a 20-character line followed by "hello world" gives 20+1+5=26 ≤ 60,
  // so Enter ended it; a 57-character line gives 57+1+5=63 > 60, so it was wrapped.
  return TrimEnd(line).size() + 1 + FirstWordLength(next) <= kTextLineWidth;
}

// Paragraphs at blank lines; inside one, wrapped lines join and short ones
// end in a hard line break.
void AppendText(std::string& out, std::string_view heading, const std::vector<std::string>& lines) {
  // `logical` gathers the pieces of one wrapped line until a short or last piece ends it.
  std::string body;
  std::string logical;
  bool inParagraph = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    if (Trim(line).empty()) {
      // Only the first blank line after text closes the paragraph; further blank lines add
      // nothing, because `inParagraph` is then false.
      if (inParagraph) body += "\n\n";
      inParagraph = false;
      continue;
    }
    logical += TrimEnd(line);
    // A line followed by a blank line or by nothing ends its logical line whatever its width.
    const bool last = i + 1 == lines.size() || Trim(lines[i + 1]).empty();
    if (!last && !EndedShort(line, lines[i + 1])) {
      // The editor wrapped at a blank, or cut a word that filled the line.
      if (TrimEnd(line).size() < kTextLineWidth) logical += ' ';
      continue;
    }
    const std::string text = MarkdownText(Cp437ToUtf8(logical));
    logical.clear();
    if (text.empty()) continue;
    // A backslash before the line end is a Markdown hard break, keeping logical lines apart inside
    // one paragraph.
    if (inParagraph) body += "\\\n";
    body += text;
    inParagraph = true;
  }
  while (body.ends_with('\n')) body.pop_back();
  if (body.empty()) return;
  out += "## ";
  out += heading;
  out += "\n\n";
  out += body;
  out += "\n\n";
}

// A fence longer than any run of backticks inside.
std::string Fence(const std::vector<std::string>& lines) {
  // The longest backtick run across all lines sets the fence: a run of 4 gives 5 backticks, and no
  // backticks give 3.
  std::size_t longest = 0;
  for (const std::string& l : lines) {
    std::size_t run = 0;
    for (const char c : l) {
      run = c == '`' ? run + 1 : 0;
      longest = std::max(longest, run);
    }
  }
  return std::string(std::max<std::size_t>(3, longest + 1), '`');
}

// Lines kept from the start and from the end of a system file.
struct Kept {
  std::size_t head;
  std::size_t tail;
};

struct SystemFile {
  std::string_view name;
  std::vector<std::string> lines;  // UTF-8
  // One character per UTF-8 character plus one for each LF, to match the limit, which counts
  // characters.
  std::size_t cost = 0;            // characters, line ends included
};

SystemFile MakeSystemFile(std::string_view name, const std::vector<std::string>& reportLines) {
  SystemFile f{name, {}, 0};
  f.lines.reserve(reportLines.size());
  for (const std::string& l : reportLines) {
    f.lines.push_back(Cp437ToUtf8(l));
    f.cost += Utf8Length(f.lines.back()) + 1;
  }
  return f;
}

// The most lines from both ends that cost no more than `budget`.
Kept KeepWithin(const SystemFile& f, std::size_t budget) {
  // A file that fits is kept whole as head. Otherwise lines are taken alternately, head first on a
  // tie, and taking stops at the first line that does not fit. With budget 10 and line costs 4, 4,
  // 4, this keeps head 1 and tail 1 and stops at 12 > 10.
  if (f.cost <= budget) return {f.lines.size(), 0};
  Kept k{0, 0};
  std::size_t spent = 0;
  const std::size_t n = f.lines.size();
  while (k.head + k.tail < n) {
    const bool fromHead = k.head <= k.tail;
    const std::string& l = fromHead ? f.lines[k.head] : f.lines[n - 1 - k.tail];
    const std::size_t c = Utf8Length(l) + 1;
    if (spent + c > budget) break;
    spent += c;
    ++(fromHead ? k.head : k.tail);
  }
  return k;
}

void AppendSystemFile(std::string& out, const SystemFile& f, Kept k, std::string_view reportName) {
  // A file with no lines (CONFIG.SYS absent, for one) gets no heading or fence.
  if (f.lines.empty()) return;
  const std::string fence = Fence(f.lines);
  out += "## ";
  out += f.name;
  out += "\n\n" + fence + "\n";
  for (std::size_t i = 0; i < k.head; ++i) out += f.lines[i] + "\n";
  // The note replaces the dropped middle and names `reportName`; it appears only when lines were
  // dropped.
  const std::size_t leftOut = f.lines.size() - k.head - k.tail;
  if (leftOut > 0) {
    out += "[... " + std::to_string(leftOut) + " lines left out here; " + std::string(reportName) +
           " holds the whole " + std::string(f.name) + " ...]\n";
  }
  for (std::size_t i = f.lines.size() - k.tail; i < f.lines.size(); ++i) out += f.lines[i] + "\n";
  out += fence + "\n\n";
}

std::string TitleLine(const ReportRecord& r) {
  // The description is escaped as line-start text only when no application name comes before it,
  // since after "app: " it no longer opens the line. With neither, the submission number names the
  // report.
  const std::string app = Value(r.program[kApplicationName]);
  const std::string problem = MarkdownText(Cp437ToUtf8(Trim(r.program[kProgramDescription])), app.empty());
  if (!app.empty() && !problem.empty()) return app + ": " + problem;
  if (!app.empty() || !problem.empty()) return app + problem;
  return "TRAVLEX report " + std::to_string(r.number);
}

// The date and time go in as the record holds them; only the company name is escaped.
std::string StampLine(const ReportRecord& r) {
  std::string line = "Submission number " + std::to_string(r.number) + ", created " + r.date + " at " + r.time;
  const std::string company = Value(r.company);
  if (!company.empty()) line += " for " + company;
  return line;
}

// Everything but the system files, which come last.
std::string Body(const ReportRecord& r, const std::vector<CollectedFact>& facts) {
  // The program table skips the description, which is already in the title line.
  std::string out = TitleLine(r) + "\n\n" + StampLine(r) + "\n\n";
  AppendTable(out, "Program", "Fact", "Value", FieldRows(kProgramFieldNames, r.program, kProgramDescription));
  AppendTable(out, "Tester and machine", "Fact", "Value", FieldRows(kTesterFieldNames, r.tester));
  AppendTable(out, "Collected by TRAVLEX", "Fact", "Value", FactRows(facts));
  AppendTable(out, "Developer's questions", "Question", "Answer", AnswerRows(r));
  AppendText(out, "Problem description", r.problem);
  AppendText(out, "Corrective action", r.correctiveAction);
  AppendText(out, "Application recommendation", r.recommendation);
  return out;
}

// A cut file's share of the budget: half each, what one does not need going
// to the other.
std::pair<std::size_t, std::size_t> Shares(const SystemFile& a, const SystemFile& b, std::size_t budget) {
  // With budget 1000, a 300-cost file gets 300 and the other 700; with both over 500, each gets
  // 500. An odd budget's spare character goes to the second file.
  const std::size_t half = budget / 2;
  if (a.cost <= half) return {a.cost, budget - a.cost};
  if (b.cost <= half) return {budget - b.cost, b.cost};
  return {half, budget - half};
}

// Room for the fences and headings of both files and one note in each.
constexpr std::size_t kSystemFileFrame = 2 * 160;

}  // namespace

// Each character of the trimmed, tab-free text is copied, with a backslash before any that could
// start Markdown structure.
std::string MarkdownText(std::string_view utf8, bool atLineStart) {
  std::string text(Trim(utf8));
  std::replace(text.begin(), text.end(), '\t', ' ');
  std::string out;
  out.reserve(text.size() + 8);
  const std::string_view t = text;
  for (std::size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    const bool lineStart = atLineStart && i == 0;
    // Escapes the list mark after the digits: "1. foo" becomes "1\. foo". Setting `i` to the mark
    // lets the loop's increment step past it.
    if (lineStart && OrderedListMarker(t) > 0) {
      const std::size_t digits = OrderedListMarker(t);
      out += t.substr(0, digits);
      out += '\\';
      out += t[digits];
      i = digits;
      continue;
    }
    if (StartsWithNoCase(t.substr(i), "www.")) {
      out += t.substr(i, 3);
      out += "\\.";
      i += 3;
      continue;
    }
    // The colon of "://" is escaped so that no URL autolink forms.
    const bool urlColon = c == ':' && t.substr(i + 1).starts_with("//");
    // A backslash escapes only punctuation, and ends a line with a break.
    const bool escapingBackslash = c == '\\' && (i + 1 == t.size() || AsciiPunctuation(t[i + 1]));
    if (kAlwaysEscaped.find(c) != std::string_view::npos || urlColon || escapingBackslash ||
        (lineStart && kLineStartEscaped.find(c) != std::string_view::npos)) {
      out += '\\';
    }
    out += c;
  }
  return out;
}

std::string ReportMarkdown(const ReportRecord& report, const std::vector<CollectedFact>& facts,
                           std::string_view reportName) {
  // An absent CONFIG.SYS becomes an empty file, which AppendSystemFile leaves out.
  std::string out = Body(report, facts);
  const SystemFile autoexec = MakeSystemFile("AUTOEXEC.BAT", report.autoexecBat);
  const SystemFile config = MakeSystemFile("CONFIG.SYS", report.configSys.value_or(std::vector<std::string>{}));
  // The frame reserves room for the fence and heading lines; a body already over the limit leaves
  // a budget of 0, so nothing of the files is kept but the notes.
  const std::size_t used = Utf8Length(out) + kSystemFileFrame;
  const std::size_t budget = used < kMarkdownLimit ? kMarkdownLimit - used : 0;
  Kept keepAutoexec{autoexec.lines.size(), 0};
  Kept keepConfig{config.lines.size(), 0};
  // Files are cut only when both together overflow the budget; otherwise both are kept whole.
  if (autoexec.cost + config.cost > budget) {
    const auto [autoexecShare, configShare] = Shares(autoexec, config, budget);
    keepAutoexec = KeepWithin(autoexec, autoexecShare);
    keepConfig = KeepWithin(config, configShare);
  }
  AppendSystemFile(out, autoexec, keepAutoexec, reportName);
  AppendSystemFile(out, config, keepConfig, reportName);
  while (out.ends_with("\n\n")) out.pop_back();
  return out;
}

}  // namespace travlex
