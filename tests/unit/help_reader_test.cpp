#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "help/help.h"

namespace travlex {
namespace {

// A display line: a blank, then the text padded to 61.
std::string Row(std::string_view text) {
  std::string row = " " + std::string(text);
  row.resize(62, ' ');
  return row;
}

std::vector<std::string> Rows(std::initializer_list<std::string_view> texts) {
  std::vector<std::string> rows;
  for (std::string_view t : texts) rows.push_back(Row(t));
  return rows;
}

TEST(HelpReader, MarkerNameIgnoresCaseAndBlanksAtBothEnds) {
  const HelpTopic t = FindHelpTopic("^Other\r\nno\r\n^  tstrname \r\nYour name.\r\n", "TstrName");
  EXPECT_TRUE(t.found);
  EXPECT_EQ(t.lines, Rows({"Your name."}));
}

TEST(HelpReader, WantedNameIsTrimmedAndUpperCased) {
  const HelpTopic t = FindHelpTopic("^DEV3\r\nthird\r\n", "  dev3 ");
  EXPECT_TRUE(t.found);
  EXPECT_EQ(t.lines, Rows({"third"}));
}

TEST(HelpReader, ControlCharactersAroundTheMarkerNameAreIgnored) {
  const HelpTopic t = FindHelpTopic("^\tMainHelp\x01\r\nkeys\r\n", "MainHelp");
  EXPECT_EQ(t.lines, Rows({"keys"}));
}

TEST(HelpReader, LongLinesAreCutAndEmptyLinesKept) {
  const std::string seventy(70, 'a');
  const HelpTopic t = FindHelpTopic("^T\r\n" + seventy + "\r\n\r\nend\r\n", "T");
  ASSERT_EQ(t.lines.size(), 3u);
  EXPECT_EQ(t.lines[0], " " + std::string(61, 'a'));
  EXPECT_EQ(t.lines[1], std::string(62, ' '));
  EXPECT_EQ(t.lines[2], Row("end"));
}

TEST(HelpReader, TopicsWithoutLinesAreFoundButEmpty) {
  struct Case {
    const char* name;
    std::string file;
  };
  const Case cases[] = {
      {"marker followed by marker", "^A\r\n^B\r\nb text\r\n"},
      {"marker on the last line", "^B\r\nb text\r\n^A\r\n"},
      {"marker on the last line, no line end", "^B\r\nb text\r\n^A"},
  };
  for (const Case& c : cases) {
    const HelpTopic t = FindHelpTopic(c.file, "A");
    EXPECT_TRUE(t.found) << c.name;
    EXPECT_TRUE(t.lines.empty()) << c.name;
  }
}

TEST(HelpReader, UnknownTopicIsNotFound) {
  struct Case {
    const char* name;
    std::string file;
    std::string topic;
  };
  const Case cases[] = {
      {"other topics only", "^A\r\na\r\n^B\r\nb\r\n", "C"},
      {"name only in text", "C\r\n^A\r\nC\r\n", "C"},
      {"prefix of a name", "^ProgramFN1\r\nx\r\n", "ProgramFN"},
      {"marker not at line start", " ^C\r\nc\r\n", "C"},
      {"empty file", "", "C"},
      {"no markers", "just text\r\nmore\r\n", "C"},
  };
  for (const Case& c : cases) {
    const HelpTopic t = FindHelpTopic(c.file, c.topic);
    EXPECT_FALSE(t.found) << c.name;
    EXPECT_TRUE(t.lines.empty()) << c.name;
  }
}

TEST(HelpReader, TextBeforeTheFirstMarkerIsNeverShown) {
  const std::string file = "intro line\r\n^\r\nnameless\r\n^A\r\na\r\n";
  EXPECT_EQ(FindHelpTopic(file, "").lines, Rows({"nameless"}));
  EXPECT_EQ(FindHelpTopic(file, "A").lines, Rows({"a"}));
  EXPECT_FALSE(FindHelpTopic("intro line\r\n", "").found);
}

TEST(HelpReader, FirstOfTwoEqualTopicsWins) {
  const HelpTopic t = FindHelpTopic("^Same\r\nfirst\r\n^SAME\r\nsecond\r\n", "same");
  EXPECT_EQ(t.lines, Rows({"first"}));
}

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

TEST(HelpReader, AcceptsEveryLineEnd) {
  struct Case {
    const char* name;
    std::string file;
  };
  const Case cases[] = {
      {"CR LF", "x\r\n^A\r\none\r\n\r\ntwo\r\n^B\r\nb\r\n"},
      {"LF", "x\n^A\none\n\ntwo\n^B\nb\n"},
      {"CR", "x\r^A\rone\r\rtwo\r^B\rb\r"},
      {"no end on the last line", "x\r\n^A\r\none\r\n\r\ntwo"},
      {"Ctrl-Z ends the file", "x\r\n^A\r\none\r\n\r\ntwo\x1A\r\nthree\r\n"},
  };
  for (const Case& c : cases) {
    const HelpTopic t = FindHelpTopic(c.file, "A");
    EXPECT_TRUE(t.found) << c.name;
    EXPECT_EQ(t.lines, Rows({"one", "", "two"})) << c.name;
  }
}

TEST(HelpReader, BinaryBytesAreShownAsTheyAre) {
  const std::string file("^A\r\na\0b\xFF\r\n", 10);
  const HelpTopic t = FindHelpTopic(file, "A");
  ASSERT_EQ(t.lines.size(), 1u);
  EXPECT_EQ(t.lines[0], Row(std::string_view("a\0b\xFF", 4)));
}

TEST(HelpReader, ZeroByteInTheMarkerLineIsPartOfTheName) {
  const std::string file("^A\0B\r\nx\r\n", 9);
  EXPECT_FALSE(FindHelpTopic(file, "A").found);
  EXPECT_TRUE(FindHelpTopic(file, std::string_view("a\0b", 3)).found);
}

}  // namespace
}  // namespace travlex
