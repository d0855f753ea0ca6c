// ZEPT.MD read back by a real GFM parser: its structure, hostile answers,
// line breaks of the free texts, and the size GitHub accepts.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "host/cp437.h"
#include "report/report_markdown.h"
#include "report/text_utf8.h"
#include "support/gfm.h"
#include "support/report_inputs.h"

namespace travlex {
namespace {

using test::Children;
using test::NodesOfType;
using test::PlainText;
using test::TypeOf;

// Sample mixes filled and blank parts. Tester slots and program fields carry trailing blanks, and
// two program fields are a single space. One answer has an empty question and one has an empty
// answer. The problem text has a blank middle line, and the recommendation is empty. The first
// test expects all of this trimmed, labelled or dropped as described there.
ReportRecord Sample() {
  ReportRecord r;
  r.notice = "                  TRAVLEX (C) Copyright Ombrel Software 1993, 1994";
  r.company = "Widget Works Inc.";
  r.date = "03-05-1994";
  r.time = "09:07:05";
  r.number = 7;
  r.tester[0] = "Mary Smith                              ";
  r.tester[1] = "12 Elm Street";
  r.tester[8] = "80386SX";
  r.tester[24] = "X";
  r.tester[25] = "Hayes 2400";
  r.program = {"Spreadsheet Pro", "C:\\APPS\\SPRO.EXE", "123456  ", "3 /5 /94", "9 :5 ", "X", " ", "X", " ",
               "Occassionally", "Crashes when saving a file"};
  r.developerSection = DeveloperSection::Written;
  r.answers = {{"Which printer do you use?", "LASERJET 4"}, {"", "YES, TWICE"}, {"Unanswered", ""}};
  r.problem = {"The program stops when I save.", "", "It happens every time."};
  r.correctiveAction = {"Save to another drive."};
  r.recommendation = {};
  r.autoexecBat = {"@ECHO OFF", "PATH C:\\DOS;C:\\APPS"};
  r.configSys = std::vector<std::string>{"FILES=30", "BUFFERS=20"};
  return r;
}

// Collects every heading's plain text in document order. Any heading that is not level 2 also
// fails the test, so a typed "# Heading" or "===" that turned into a heading of another level
// would be caught here as well as by the list comparison.
std::vector<std::string> Headings(cmark_node* doc) {
  std::vector<std::string> out;
  for (cmark_node* h : NodesOfType(doc, "heading")) {
    EXPECT_EQ(cmark_node_get_heading_level(h), 2);
    out.push_back(PlainText(h));
  }
  return out;
}

using Rows = std::vector<std::pair<std::string, std::string>>;

// The body rows of the table that follows the heading `title`.
Rows TableAfter(cmark_node* doc, std::string_view title) {
  // Looks only at top-level blocks, and the table must be the very next block after the heading.
  // Row 0 of the table node is its header row, so body rows start at r = 1. A row with any cell
  // count other than two is reported and skipped, so a typed "|" that splits a cell shows as a
  // failure.
  const std::vector<cmark_node*> blocks = Children(doc);
  for (std::size_t i = 0; i + 1 < blocks.size(); ++i) {
    if (TypeOf(blocks[i]) != "heading" || PlainText(blocks[i]) != title) continue;
    EXPECT_EQ(TypeOf(blocks[i + 1]), "table") << title;
    Rows rows;
    const std::vector<cmark_node*> tableRows = Children(blocks[i + 1]);
    for (std::size_t r = 1; r < tableRows.size(); ++r) {
      const std::vector<cmark_node*> cells = Children(tableRows[r]);
      EXPECT_EQ(cells.size(), 2u) << title;
      if (cells.size() == 2) rows.emplace_back(PlainText(cells[0]), PlainText(cells[1]));
    }
    return rows;
  }
  // An absent heading fails the test and returns no rows, so the caller's comparison fails too.
  ADD_FAILURE() << "no heading " << title;
  return {};
}

// The blocks between the heading `title` and the next heading.
std::vector<cmark_node*> SectionAfter(cmark_node* doc, std::string_view title) {
  // `in` becomes true at the heading whose text equals `title`, and the loop stops at the
  // following heading. The result is that section's blocks only, and it is empty when the heading
  // is absent.
  const std::vector<cmark_node*> blocks = Children(doc);
  std::vector<cmark_node*> out;
  bool in = false;
  for (cmark_node* b : blocks) {
    if (TypeOf(b) == "heading") {
      if (in) break;
      in = PlainText(b) == title;
    } else if (in) {
      out.push_back(b);
    }
  }
  return out;
}

// Nothing a tester typed may turn into any of these.
void ExpectOnlyPlainStructure(cmark_node* doc) {
  // Node type names as the GFM parser reports them; finding any of them anywhere in the tree means
  // typed text was read as markup. Headings, paragraphs, tables and code blocks are left out
  // because the report builds those itself.
  for (std::string_view type : {"html_block", "html_inline", "link", "image", "code", "strikethrough",
                                "thematic_break", "list", "block_quote", "emph", "strong", "footnote_reference"}) {
    EXPECT_TRUE(NodesOfType(doc, type).empty()) << type;
  }
}

TEST(ReportMarkdown, HasTheTitleStampTablesTextsAndClosedCodeBlocks) {
  const std::vector<CollectedFact> facts = {{"Operating system", "Debian GNU/Linux 12 (bookworm)"},
                                            {"Processors", "2"}};
  const std::string md = ReportMarkdown(Sample(), facts, "ZEPT.RPT");
  // The raw first line is checked before parsing, so the title is plain text on line one rather
  // than a heading, and it joins the application name and the problem description with ": ".
  EXPECT_EQ(md.substr(0, md.find('\n')), "Spreadsheet Pro: Crashes when saving a file");
  const test::GfmDocument doc = test::ParseGfm(md);
  const std::vector<cmark_node*> blocks = Children(doc.get());
  ASSERT_GE(blocks.size(), 2u);
  EXPECT_EQ(PlainText(blocks[0]), "Spreadsheet Pro: Crashes when saving a file");
  // The second block is the stamp, built from the record's number, date, time and company.
  EXPECT_EQ(PlainText(blocks[1]),
            "Submission number 7, created 03-05-1994 at 09:07:05 for Widget Works Inc.");
  // The empty recommendation yields no "Application recommendation" heading at all.
  EXPECT_EQ(Headings(doc.get()),
            (std::vector<std::string>{"Program", "Tester and machine", "Collected by TRAVLEX",
                                      "Developer's questions", "Problem description", "Corrective action",
                                      "AUTOEXEC.BAT", "CONFIG.SYS"}));
  // Trailing blanks are trimmed ("123456  " reads "123456", "9 :5 " reads "9 :5"). The two
  // single-space fields give no row, while the two "X" fields keep theirs.
  EXPECT_EQ(TableAfter(doc.get(), "Program"),
            (Rows{{"Application", "Spreadsheet Pro"}, {"Executable", "C:\\APPS\\SPRO.EXE"},
                  {"Size (bytes)", "123456"}, {"File date", "3 /5 /94"}, {"File time", "9 :5"},
                  {"Tried without AUTOEXEC.BAT", "X"}, {"Occurs in Windows", "X"}, {"How often", "Occassionally"}}));
  EXPECT_EQ(TableAfter(doc.get(), "Tester and machine"),
            (Rows{{"Name", "Mary Smith"}, {"Address", "12 Elm Street"}, {"System type", "80386SX"},
                  {"Modem", "X"}, {"Modem type", "Hayes 2400"}}));
  EXPECT_EQ(TableAfter(doc.get(), "Collected by TRAVLEX"),
            (Rows{{"Operating system", "Debian GNU/Linux 12 (bookworm)"}, {"Processors", "2"}}));
  // The answer with an empty question is labelled by its position among the answers, "Question 2".
  // "Unanswered", whose answer is empty, gets no row.
  EXPECT_EQ(TableAfter(doc.get(), "Developer's questions"),
            (Rows{{"Which printer do you use?", "LASERJET 4"}, {"Question 2", "YES, TWICE"}}));
  const std::vector<cmark_node*> problem = SectionAfter(doc.get(), "Problem description");
  // The empty middle line of the problem text splits it into two paragraphs.
  ASSERT_EQ(problem.size(), 2u);
  EXPECT_EQ(PlainText(problem[0]), "The program stops when I save.");
  EXPECT_EQ(PlainText(problem[1]), "It happens every time.");
  const std::vector<cmark_node*> code = NodesOfType(doc.get(), "code_block");
  ASSERT_EQ(code.size(), 2u);
  // Each system file becomes one code block whose literal is its lines, each followed by "\n".
  EXPECT_STREQ(cmark_node_get_literal(code[0]), "@ECHO OFF\nPATH C:\\DOS;C:\\APPS\n");
  EXPECT_STREQ(cmark_node_get_literal(code[1]), "FILES=30\nBUFFERS=20\n");
  // No placeholder text is written for the empty recommendation.
  EXPECT_EQ(md.find("No response"), std::string::npos);
  ExpectOnlyPlainStructure(doc.get());
}

TEST(ReportMarkdown, LeavesOutEmptyAnswersAndEmptySections) {
  ReportRecord r;
  r.date = "01-01-1980";
  r.time = "00:00:00";
  r.tester.fill("     ");
  r.program[1] = "C:\\X.EXE";
  // Blank-only problem lines, a blank-only answer, blank tester slots and an empty CONFIG.SYS give
  // no section at all. Only the executable survives, and without a program name the title falls
  // back to "TRAVLEX report" with the record's default number, 0.
  r.problem = {"", "  ", ""};
  r.answers = {{"Asked", "   "}};
  r.configSys = std::vector<std::string>{};
  const test::GfmDocument doc = test::ParseGfm(ReportMarkdown(r, {}, "ZEPT.RPT"));
  EXPECT_EQ(Headings(doc.get()), std::vector<std::string>{"Program"});
  EXPECT_EQ(TableAfter(doc.get(), "Program"), (Rows{{"Executable", "C:\\X.EXE"}}));
  EXPECT_EQ(PlainText(Children(doc.get())[0]), "TRAVLEX report 0");
}

// What a tester may type, each answer and each text line as it must read.
constexpr std::string_view kHostile[] = {
    "| a | b |",
    "`code` ``x``",
    "<script>alert(1)</script>",
    "[x](javascript:alert(1))",
    "---",
    "# Heading",
    "===",
    "> quote",
    "1. item",
    "2) item",
    "- item",
    "* item",
    "+ item",
    "- [ ] task",
    "![img](http://example.com/y.png)",
    "see http://evil.example/x and HTTPS://evil.example",
    "www.evil.example",
    "<http://example.com>",
    "&lt;b&gt; &amp; &#60;",
    "**bold** __bold__ *it* _it_ ~~gone~~ ~one~",
    "back\\slash at the end\\",
    "C:\\APPS\\[x]\\*\\",
    "    indented like code",
    "~~~",
    "```",
    "$x^2$ and $$y$$",
    "| --- | --- |",
    "[^1] and [1]: http://example.com",
    "<!-- comment -->",
    "___",
};

// Strips leading and trailing spaces only, as the report shows typed text: "    indented like
// code" reads "indented like code". An all-space string gives "".
std::string Trimmed(std::string_view s) {
  const std::size_t a = s.find_first_not_of(' ');
  return a == std::string_view::npos ? std::string() : std::string(s.substr(a, s.find_last_not_of(' ') - a + 1));
}

// Each hostile string goes into every free field at once: company, tester name and modem type,
// program name and description, one answer's question and text, a collected fact and the problem
// lines.
TEST(ReportMarkdown, HostileAnswersReadAsTypedAndBreakNothing) {
  for (std::string_view hostile : kHostile) {
    SCOPED_TRACE(hostile);
    ReportRecord r = Sample();
    r.company = hostile;
    r.tester[0] = hostile;
    r.tester[25] = hostile;
    r.program[0] = hostile;
    r.program[kProgramDescription] = hostile;
    r.answers = {{std::string(hostile), std::string(hostile)}};
    // This gives three paragraphs: the string alone, then "Before" with the string on a new line
    // of the same paragraph, then the string alone again.
    r.problem = {std::string(hostile), "", "Before", std::string(hostile), "", std::string(hostile)};
    const std::string md = ReportMarkdown(r, {{"Terminal (TERM)", std::string(hostile)}}, "ZEPT.RPT");
    const test::GfmDocument doc = test::ParseGfm(md);
    const std::string typed = Trimmed(hostile);
    const std::vector<cmark_node*> blocks = Children(doc.get());
    // The title must stay a paragraph even for "---", "===" or "# Heading", which would otherwise
    // make a rule or a heading.
    EXPECT_EQ(TypeOf(blocks[0]), "paragraph");
    EXPECT_EQ(PlainText(blocks[0]), typed + ": " + typed);
    EXPECT_EQ(PlainText(blocks[1]),
              "Submission number 7, created 03-05-1994 at 09:07:05 for " + typed);
    EXPECT_EQ(Headings(doc.get()),
              (std::vector<std::string>{"Program", "Tester and machine", "Collected by TRAVLEX",
                                        "Developer's questions", "Problem description", "Corrective action",
                                        "AUTOEXEC.BAT", "CONFIG.SYS"}));
    const Rows tester = TableAfter(doc.get(), "Tester and machine");
    // The five tester rows follow the Sample slots in order, so rows 0 and 4 hold tester[0] and
    // tester[25], the two hostile fields.
    ASSERT_EQ(tester.size(), 5u);
    EXPECT_EQ(tester[0].second, typed);
    EXPECT_EQ(tester[4].second, typed);
    EXPECT_EQ(TableAfter(doc.get(), "Program")[0].second, typed);
    EXPECT_EQ(TableAfter(doc.get(), "Developer's questions"), (Rows{{typed, typed}}));
    EXPECT_EQ(TableAfter(doc.get(), "Collected by TRAVLEX"), (Rows{{"Terminal (TERM)", typed}}));
    const std::vector<cmark_node*> problem = SectionAfter(doc.get(), "Problem description");
    ASSERT_EQ(problem.size(), 3u);
    EXPECT_EQ(PlainText(problem[0]), typed);
    EXPECT_EQ(PlainText(problem[1]), "Before\n" + typed);
    EXPECT_EQ(PlainText(problem[2]), typed);
    for (cmark_node* p : problem) EXPECT_EQ(TypeOf(p), "paragraph");
    // Fences typed into the texts must neither open a code block nor close the two system-file
    // blocks.
    EXPECT_EQ(NodesOfType(doc.get(), "code_block").size(), 2u);
    ExpectOnlyPlainStructure(doc.get());
  }
}

TEST(ReportMarkdown, SystemFilesWithFencesInsideStayOneClosedBlockEach) {
  ReportRecord r = Sample();
  r.autoexecBat = {"```", "ECHO ````", "~~~", "<script>"};
  r.configSys = std::vector<std::string>{"```"};
  const test::GfmDocument doc = test::ParseGfm(ReportMarkdown(r, {}, "ZEPT.RPT"));
  const std::vector<cmark_node*> code = NodesOfType(doc.get(), "code_block");
  ASSERT_EQ(code.size(), 2u);
  // All four lines come back verbatim, so the fence wrapping the block must be one that none of
  // these lines can close.
  EXPECT_STREQ(cmark_node_get_literal(code[0]), "```\nECHO ````\n~~~\n<script>\n");
  EXPECT_STREQ(cmark_node_get_literal(code[1]), "```\n");
  // CONFIG.SYS is still the last heading, so nothing after the first block was swallowed into it.
  EXPECT_EQ(Headings(doc.get()).back(), "CONFIG.SYS");
}

TEST(ReportMarkdown, WrappedLinesJoinAndLinesEndedShortStartANewLine) {
  ReportRecord r = Sample();
  // The editor stores lines without trailing blanks: 58 wide, "cccccccccc" did not fit.
  const std::string wrapped = std::string(50, 'a') + " bbbbbbb";
  // "cccccccccc dd" is joined to the line before because its first word would not have fitted
  // there. "short" would have fitted after "cccccccccc dd", so a line break follows instead, and
  // likewise after "short". The 60-character line with no blank is joined to "yy" with no space.
  r.problem = {wrapped, "cccccccccc dd", "short", "next line", "", std::string(60, 'x'), "yy"};
  const test::GfmDocument doc = test::ParseGfm(ReportMarkdown(r, {}, "ZEPT.RPT"));
  const std::vector<cmark_node*> problem = SectionAfter(doc.get(), "Problem description");
  ASSERT_EQ(problem.size(), 2u);
  EXPECT_EQ(PlainText(problem[0]), std::string(50, 'a') + " bbbbbbb cccccccccc dd\nshort\nnext line");
  EXPECT_EQ(PlainText(problem[1]), std::string(60, 'x') + "yy");  // a word cut at the width
}

TEST(ReportMarkdown, LargestInputsStayWithinGitHubsLimitCutOnlyInTheSystemFiles) {
  const test::ReportInputs in = test::LargestReportInputs();
  ReportRecord r = Sample();
  // Every tester slot and all 20 answers are at full length, and every one must survive whole;
  // only the system files may be cut.
  for (std::size_t i = 0; i < r.tester.size(); ++i) r.tester[i] = std::string(40, 'T');
  r.answers.assign(20, {std::string(40, 'Q'), std::string(60, 'A')});
  // All three free texts get the largest problem text, and each must read back as one paragraph
  // equal to its lines joined with nothing between.
  r.problem = r.correctiveAction = r.recommendation = *in.problem;
  r.autoexecBat = *in.autoexec;
  r.configSys = *in.config;
  const std::string md = ReportMarkdown(r, {{"Processors", "2"}}, "ZEPT.RPT");
  EXPECT_LE(Utf8Length(md), kMarkdownLimit);
  // Length is counted in UTF-8 characters with Utf8Length. The output must be no more than
  // kMarkdownLimit and fall less than 2000 short of it.
  EXPECT_GT(Utf8Length(md), kMarkdownLimit - 2000);  // the room left goes to the system files
  const test::GfmDocument doc = test::ParseGfm(md);
  EXPECT_EQ(TableAfter(doc.get(), "Developer's questions").size(), 20u);
  EXPECT_EQ(TableAfter(doc.get(), "Tester and machine").size(), r.tester.size());
  for (std::string_view text : {"Problem description", "Corrective action", "Application recommendation"}) {
    const std::vector<cmark_node*> para = SectionAfter(doc.get(), text);
    ASSERT_EQ(para.size(), 1u);
    std::string whole;
    for (const std::string& l : *in.problem) whole += l;
    EXPECT_EQ(PlainText(para[0]), whole);
  }
  const std::vector<cmark_node*> code = NodesOfType(doc.get(), "code_block");
  ASSERT_EQ(code.size(), 2u);
  // Points at the record's own file lines, against which the kept head and tail are compared.
  const std::vector<std::string>* files[] = {&r.autoexecBat, &*r.configSys};
  const std::string names[] = {"AUTOEXEC.BAT", "CONFIG.SYS"};
  for (int f = 0; f < 2; ++f) {
    const std::string literal = cmark_node_get_literal(code[f]);
    std::vector<std::string> lines;
    // Splits the block's literal at each "\n"; as the first test shows, every literal line ends
    // with one.
    for (std::size_t at = 0; at < literal.size();) {
      const std::size_t end = literal.find('\n', at);
      lines.push_back(literal.substr(at, end - at));
      at = end + 1;
    }
    std::smatch m;
    std::size_t noteAt = 0;
    for (; noteAt < lines.size(); ++noteAt) {
      // The note line states how many lines were left out and names the file; both are captured
      // for the checks below.
      static const std::regex note(R"(\[\.\.\. (\d+) lines left out here; ZEPT\.RPT holds the whole (\S+) \.\.\.\])");
      if (std::regex_match(lines[noteAt], m, note)) break;
    }
    ASSERT_LT(noteAt, lines.size()) << names[f];
    EXPECT_EQ(m[2].str(), names[f]);
    const std::size_t leftOut = std::stoul(m[1].str());
    const std::size_t head = noteAt;
    const std::size_t tail = lines.size() - noteAt - 1;
    const std::vector<std::string>& whole = *files[f];
    // Head, tail and the count left out add up to the whole file. For example, a 1000-line file
    // with 300 lines kept before the note and 300 after must report 400 left out.
    ASSERT_EQ(head + tail + leftOut, whole.size());
    EXPECT_GT(head, 100u);
    // The tail equals the head or is one line shorter, so the cut sits in the middle of the file.
    EXPECT_LE(tail, head);
    EXPECT_GE(tail + 1, head);
    // The head is the file's first lines and the tail its last lines, both in their original
    // order.
    for (std::size_t i = 0; i < head; ++i) EXPECT_EQ(lines[i], whole[i]);
    for (std::size_t i = 0; i < tail; ++i) EXPECT_EQ(lines[noteAt + 1 + i], whole[whole.size() - tail + i]);
  }
}

TEST(ReportMarkdown, CodePage437TextBecomesTheCharactersThePcShows) {
  // For bytes 1 to 254, skipping tab, the two code page 437 conversions in the code base must
  // agree; bytes 0 and 255 are not compared.
  for (int b = 1; b < 255; ++b) {
    if (b == '\t') continue;
    EXPECT_EQ(Cp437Character(static_cast<unsigned char>(b)), Cp437ToUnicode(static_cast<uint8_t>(b))) << b;
  }
  ReportRecord r = Sample();
  // Both high code page 437 bytes must reach the table cell as the two-byte UTF-8 sequences
  // expected below.
  r.tester[0] = "Fran\x87ois M\x81ller";
  const Rows rows = TableAfter(test::ParseGfm(ReportMarkdown(r, {}, "ZEPT.RPT")).get(), "Tester and machine");
  EXPECT_EQ(rows[0].second, "Fran\xC3\xA7ois M\xC3\xBCller");
}

}  // namespace
}  // namespace travlex
