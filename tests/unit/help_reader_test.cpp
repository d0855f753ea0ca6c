/*
 * Tests FindHelpTopic on small hand-built files: how marker names match, which lines belong to a
 * topic, every kind of line end, and how shown lines are shaped. Each shown line is a blank, then
 * the text cut or padded so the row is 62 characters, and a topic keeps at most 125 lines. The
 * lookup cases form one table run under SCOPED_TRACE, so a failure names its case.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/help.h"

namespace travlex {
namespace {

// A display line: a blank, then the text padded to 61.
std::string Row(std::string_view text) {
  std::string row = " " + std::string(text);
  // One leading blank plus 61 text columns makes 62; longer text would be cut here the same way.
  row.resize(62, ' ');
  return row;
}

std::vector<std::string> Rows(std::initializer_list<std::string_view> texts) {
  std::vector<std::string> rows;
  for (std::string_view t : texts) rows.push_back(Row(t));
  return rows;
}

// A named lookup: the file bytes, the name asked for, and whether the topic should be found and
// with which display lines.
struct LookupCase {
  const char* name;
  std::string file;
  std::string topic;
  bool found;
  std::vector<std::string> lines;
};

std::vector<LookupCase> LookupCases() {
  const std::vector<std::string> none;
  const std::vector<std::string> oneBlankTwo = Rows({"one", "", "two"});
  // A nameless ^ marker still opens a topic, one whose name is empty, while the line before it
  // belongs to none.
  const std::string intro = "intro line\r\n^\r\nnameless\r\n^A\r\na\r\n";
  // The length is given because the literal holds a zero byte; without it the string would end
  // after ^A and lose the rest of the file.
  const std::string zeroInName("^A\0B\r\nx\r\n", 9);
  // CR LF, lone LF and lone CR each end a line, so every line-end case yields one, a blank row,
  // then two. A Ctrl-Z ends the file only as its last byte; elsewhere it is shown as text.
  return {
      // How names match.
      {"marker name ignores case and blanks at both ends",
       "^Other\r\nno\r\n^  tstrname \r\nYour name.\r\n", "TstrName", true, Rows({"Your name."})},
      {"wanted name is trimmed and upper-cased", "^DEV3\r\nthird\r\n", "  dev3 ", true,
       Rows({"third"})},
      {"control characters around the marker name are ignored", "^\tMainHelp\x01\r\nkeys\r\n",
       "MainHelp", true, Rows({"keys"})},
      {"first of two equal topics wins", "^Same\r\nfirst\r\n^SAME\r\nsecond\r\n", "same", true,
       Rows({"first"})},
      {"a zero byte in the marker line is part of the name", zeroInName, "A", false, none},
      {"a zero byte in the wanted name", zeroInName, std::string("a\0b", 3), true, Rows({"x"})},
      // Text before the first marker is never shown.
      {"a nameless marker", intro, "", true, Rows({"nameless"})},
      {"a topic after the intro", intro, "A", true, Rows({"a"})},
      {"no marker after the intro", "intro line\r\n", "", false, none},
      // Topics without lines are found but empty.
      {"marker followed by marker", "^A\r\n^B\r\nb text\r\n", "A", true, none},
      {"marker on the last line", "^B\r\nb text\r\n^A\r\n", "A", true, none},
      {"marker on the last line, no line end", "^B\r\nb text\r\n^A", "A", true, none},
      // Unknown topics.
      {"other topics only", "^A\r\na\r\n^B\r\nb\r\n", "C", false, none},
      {"name only in text", "C\r\n^A\r\nC\r\n", "C", false, none},
      {"prefix of a name", "^ProgramFN1\r\nx\r\n", "ProgramFN", false, none},
      {"marker not at line start", " ^C\r\nc\r\n", "C", false, none},
      {"empty file", "", "C", false, none},
      {"no markers", "just text\r\nmore\r\n", "C", false, none},
      // Every line end.
      {"CR LF", "x\r\n^A\r\none\r\n\r\ntwo\r\n^B\r\nb\r\n", "A", true, oneBlankTwo},
      {"LF", "x\n^A\none\n\ntwo\n^B\nb\n", "A", true, oneBlankTwo},
      {"CR", "x\r^A\rone\r\rtwo\r^B\rb\r", "A", true, oneBlankTwo},
      {"no end on the last line", "x\r\n^A\r\none\r\n\r\ntwo", "A", true, oneBlankTwo},
      {"a last Ctrl-Z ends the file", "x\r\n^A\r\none\r\n\r\ntwo\x1A", "A", true, oneBlankTwo},
      {"a Ctrl-Z inside hides nothing", "^A\r\none\x1A\r\ntwo\r\n", "A", true,
       Rows({"one\x1A", "two"})},
      // Line contents.
      {"binary bytes are shown as they are", std::string("^A\r\na\0b\xFF\r\n", 10), "A", true,
       Rows({std::string_view("a\0b\xFF", 4)})},
  };
}

TEST(HelpReader, FindsTheTopicByItsMarker) {
  for (const LookupCase& c : LookupCases()) {
    SCOPED_TRACE(c.name);
    const HelpTopic t = FindHelpTopic(c.file, c.topic);
    EXPECT_EQ(t.found, c.found);
    EXPECT_EQ(t.lines, c.lines);
  }
}

TEST(HelpReader, LongLinesAreCutAndEmptyLinesKept) {
  const std::string seventy(70, 'a');
  // The 70-character line keeps only its first 61 characters after the blank, and the empty line
  // becomes 62 blanks instead of being dropped.
  const HelpTopic t = FindHelpTopic("^T\r\n" + seventy + "\r\n\r\nend\r\n", "T");
  ASSERT_EQ(t.lines.size(), 3u);
  EXPECT_EQ(t.lines[0], " " + std::string(61, 'a'));
  EXPECT_EQ(t.lines[1], std::string(62, ' '));
  EXPECT_EQ(t.lines[2], Row("end"));
}

// Of 200 lines only the first 125 are kept, and the cut does not stop the following topic from
// being found.
TEST(HelpReader, TopicIsCutAfter125Lines) {
  std::string file = "^Long\r\n";
  for (int i = 1; i <= 200; ++i) file += "line " + std::to_string(i) + "\r\n";
  file += "^Next\r\nnext\r\n";
  const HelpTopic t = FindHelpTopic(file, "Long");
  ASSERT_EQ(t.lines.size(), 125u);
  EXPECT_EQ(t.lines.front(), Row("line 1"));
  EXPECT_EQ(t.lines.back(), Row("line 125"));
  EXPECT_EQ(FindHelpTopic(file, "Next").lines, Rows({"next"}));
}

}  // namespace
}  // namespace travlex
