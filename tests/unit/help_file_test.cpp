// The help file as shipped: every topic the program asks for is there and
// fits the help box.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/help.h"

namespace travlex {
namespace {

// Binary mode keeps every CR and LF as stored. A missing file yields an empty string, which the
// first test rejects.
std::string ShippedHelpFile() {
  std::ifstream in(TRAVLEX_SOURCE_DIR "/data/TRAVLEX.HLP", std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::vector<std::string> AskedTopics() {
  std::vector<std::string> topics = {
      // main menu, resident and normal mode
      "TSRMain", "MainHelp",
      // program form
      "ProgramName", "ProgramFN", "ProgramFN1", "ProgramSize", "ProgramFCD", "ProgramFCT",
      "ProgramWOBAT", "ProgramWOSYS", "ProgramInWin", "ProgramInOS2", "ProgramFreq", "ProgramGP",
      // tester form
      "TstrName", "TstrAddress", "TstrCtyStZip", "TstrHmPhone", "TstrHmPhoneCC", "TstrWkPhone",
      "TstrWkPhoneCC", "TstrFax", "TstrType", "TstrTypeMake", "TstrSysBIOS", "TstrSysBIOSDate",
      "TstrMem", "TstrMemMan", "TstADrive", "TstBDrive", "TstrDrive", "TstrDriveSize", "TstMType",
      "TstMTypeMake", "TstrMonCardMake", "TstrOpSys", "TstrFileCompress", "TstrModem",
      "TstrModemType", "TstrMouse", "TstrMouseType", "TstrFaxC", "TstrFaxType", "TstrScanner",
      "TstrScannerType", "TstrOther", "TstrOtherType"};
  // The device topics DEV1 to DEV20 are asked for by number.
  for (int n = 1; n <= 20; ++n) topics.push_back("DEV" + std::to_string(n));
  return topics;
}

// Lines of the file split at CR LF; the file must end with one.
std::vector<std::string> CrLfLines(const std::string& file) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Each search starts just past the previous CR LF, so after the loop start equals the file size
  // only if the file is empty or ends with CR LF.
  for (std::size_t end; (end = file.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(file.substr(start, end - start));
  }
  EXPECT_EQ(start, file.size()) << "text after the last CR LF";
  return lines;
}

TEST(HelpFile, HoldsEveryTopicTheProgramAsksFor) {
  const std::string file = ShippedHelpFile();
  ASSERT_FALSE(file.empty());
  for (const std::string& topic : AskedTopics()) {
    const HelpTopic t = FindHelpTopic(file, topic);
    EXPECT_TRUE(t.found) << topic;
    EXPECT_FALSE(t.lines.empty()) << topic;
  }
}

TEST(HelpFile, EndsLinesWithCrLfOnly) {
  const std::string file = ShippedHelpFile();
  // Every CR must be followed by LF and every LF preceded by CR, so no other line end slips in.
  for (std::size_t i = 0; i < file.size(); ++i) {
    if (file[i] == '\r') {
      EXPECT_TRUE(i + 1 < file.size() && file[i + 1] == '\n') << "lone CR at byte " << i;
    } else if (file[i] == '\n') {
      EXPECT_TRUE(i > 0 && file[i - 1] == '\r') << "lone LF at byte " << i;
    }
  }
}

// Each line must fit kHelpTextWidth and hold only printable ASCII. A line starting with ^ opens a
// topic named by HelpTopicKey; text before the first marker counts toward no topic. The file must
// have as many topics as are asked for, no name twice, and each below kHelpMaxLines lines.
TEST(HelpFile, EveryTopicFitsTheHelpBox) {
  std::map<std::string, int> lineCount;
  std::string topic;
  for (const std::string& line : CrLfLines(ShippedHelpFile())) {
    EXPECT_LE(line.size(), kHelpTextWidth) << line;
    for (unsigned char c : line) EXPECT_TRUE(c >= 32 && c < 127) << "odd byte in: " << line;
    if (!line.empty() && line[0] == '^') {
      topic = HelpTopicKey(line.substr(1));
      EXPECT_EQ(lineCount.count(topic), 0u) << "topic twice: " << topic;
      lineCount[topic] = 0;
    } else if (!topic.empty()) {
      ++lineCount[topic];
    }
  }
  EXPECT_EQ(lineCount.size(), AskedTopics().size());
  for (const auto& [name, count] : lineCount) EXPECT_LT(count, static_cast<int>(kHelpMaxLines)) << name;
}

}  // namespace
}  // namespace travlex
