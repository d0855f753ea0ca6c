// F10 with every file operation failed in turn: whatever fails, every file
// that was there before is whole (its old content or its new one), the
// previous report survives under some name, no number is used twice, and
// the screen names the file that could not be written.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "config/setup.h"
#include "core/report_flow.h"
#include "machine/keys.h"
#include "support/frame_recorder.h"
#include "support/setup_pc.h"
#include "support/test_pc.h"

namespace travlex {
namespace {
namespace fs = std::filesystem;

using Files = std::map<std::string, std::string>;

constexpr std::string_view kPrevious = "the previous report, number 4\r\n";

std::string TesterDat(int counter) {
  std::string bytes;
  for (int k = 1; k <= 33; ++k) bytes += "answer " + std::to_string(k) + "\r\n";
  return bytes + " " + std::to_string(counter) + " \r\n";
}

struct Sweep {
  Sweep() {
    t.app.cfg.companyLines[0] = "Widget Works Inc.";
    t.app.cfg.DevLineCount = "NoDev";
    t.writeFile("TESTER.DAT", TesterDat(4));
    t.writeFile("PROGRAM.DAT", "Spreadsheet Pro\r\n");
    t.writeFile("PROBLEM.TMP", "It stops.\r\n");
    t.writeFile("CORRECT.TMP", "Save often.\r\n");
    t.writeFile("APPLIC.TMP", "Autosave.\r\n");
    t.writeFile("ZEPT.RPT", kPrevious);
    before = files();
  }
  Files files() const {
    Files out;
    for (const auto& e : fs::directory_iterator(t.zept)) {
      const std::string name = e.path().filename().string();
      out[name] = t.readFile(name);
    }
    return out;
  }
  void run(const DosFault& fault) {
    t.pc.dos.fault = fault;
    t.host.type("yy");
    t.host.date = DateTime{1994, 3, 5, 9, 7, 4, 0};
    CreateReportFlow(t.app);
  }
  // Whether a row-18 message named this file.
  bool told(std::string_view file) const {
    for (const test::Frame& f : recorder.frames) {
      if (test::FrameRecorder::row(f, 18).find(file) != std::string::npos) return true;
    }
    return false;
  }

  test::TestPc t;
  test::FrameRecorder recorder{t};
  Files before;
};

// The files but ZEPT.MD, which is written after the report is complete.
Files WithoutTwin(Files files) {
  files.erase("ZEPT.MD");
  return files;
}

struct FaultKind {
  std::string_view name;
  int error;
  bool diskFull;
};
constexpr FaultKind kKinds[] = {
    {"access denied", doserr::kAccessDenied, false},
    {"write fault", doserr::kWriteFault, false},
    {"full disk", doserr::kAccessDenied, true},
};

TEST(FaultSweep, EveryOperationOfTheReportFlowFailedInTurn) {
  Sweep clean;
  clean.run({});
  const Files done = clean.files();
  ASSERT_EQ(done.count("ZEPT.4"), 1u);
  ASSERT_NE(done.at("ZEPT.RPT").find("Report Submission Number: 5\r\n"), std::string::npos);

  for (const FaultKind& kind : kKinds) {
    int n = 1;
    for (;; ++n) {
      SCOPED_TRACE(std::string(kind.name) + ", operation " + std::to_string(n));
      ASSERT_LT(n, 100) << "the flow never completes";
      Sweep s;
      s.run({.failAt = n, .error = kind.error, .diskFull = kind.diskFull});
      const Files after = s.files();
      if (s.t.pc.dos.fault.seen < n) {  // nothing failed: the flow is complete
        EXPECT_EQ(after, done);
        break;
      }
      // Every file now there holds its old or its new content, nothing else.
      for (const auto& [name, bytes] : after) {
        const bool old = s.before.count(name) && s.before.at(name) == bytes;
        const bool fresh = done.count(name) && done.at(name) == bytes;
        EXPECT_TRUE(old || fresh) << name << " holds " << bytes.substr(0, 300);
      }
      // The previous report is kept under its name or its number.
      EXPECT_TRUE((after.count("ZEPT.RPT") && after.at("ZEPT.RPT") == kPrevious) ||
                  (after.count("ZEPT.4") && after.at("ZEPT.4") == kPrevious));
      // The free texts go only with a complete report.
      const bool reportMade = after.count("ZEPT.RPT") && after.at("ZEPT.RPT") == done.at("ZEPT.RPT");
      if (!reportMade) {
        for (std::string_view text : {"PROBLEM.TMP", "CORRECT.TMP", "APPLIC.TMP"}) {
          EXPECT_EQ(after.count(std::string(text)), 1u) << text;
        }
      }
      if (WithoutTwin(after) != WithoutTwin(done)) {
        EXPECT_TRUE(s.told("TESTER.DAT") || s.told("ZEPT.RPT")) << "no message named a file";
      } else if (after != done) {
        // The report is complete; only its Markdown twin is missing, and said.
        EXPECT_FALSE(after.count("ZEPT.MD"));
        EXPECT_TRUE(s.told("ZEPT.MD")) << "no message named ZEPT.MD";
      }
      // A report numbered 5 made with the counter 5 not stored says that
      // TESTER.DAT is older (the next number still goes above it).
      if (reportMade && after.at("TESTER.DAT") != TesterDat(5)) {
        EXPECT_TRUE(s.told("TESTER.DAT File: the file on disk is older"));
      }
      // And the next F10 goes on from there without a number used twice.
      s.recorder.frames.clear();
      s.run({});
      const Files next = s.files();
      std::set<std::string> numbers;
      for (const auto& [name, bytes] : next) {
        const auto at = bytes.find("Report Submission Number:");
        if (at == std::string::npos) continue;
        const std::string number = bytes.substr(at, bytes.find("\r\n", at) - at);
        EXPECT_TRUE(numbers.insert(number).second) << number << " twice, in " << name;
      }
      EXPECT_EQ(next.count("ZEPT.4") ? next.at("ZEPT.4") : std::string(), kPrevious);
    }
    EXPECT_GT(n, 4) << "the sweep reached the counter, the archive and the report";
  }
}

// The company setup's save with each operation failed in turn: the
// executable is the old one or the new one, and a failure is told.
TEST(FaultSweep, EveryOperationOfASettingsSaveFailedInTurn) {
  auto company = [](test::SetupPc& t) {
    for (std::string_view line : {"Acme Test Labs", "12 Main Street", "Springfield", "555-0100"}) {
      t.host.type(line);
      t.host.press(keys::kEnter);
    }
    t.host.type("yy");
  };
  test::SetupPc clean;
  company(clean);
  ASSERT_TRUE(clean.run(CompanySetup));
  const std::string saved = clean.installed();
  ASSERT_NE(saved, clean.exe);

  for (const FaultKind& kind : kKinds) {
    for (int n = 1;; ++n) {
      SCOPED_TRACE(std::string(kind.name) + ", operation " + std::to_string(n));
      ASSERT_LT(n, 50) << "the save never completes";
      test::SetupPc t;
      test::FrameRecorder frames(t);
      company(t);
      t.pc.dos.fault = {.failAt = n, .error = kind.error, .diskFull = kind.diskFull};
      ASSERT_TRUE(t.run(CompanySetup));
      const bool told = frames.find("Unable to write C:\\ZEPT\\TRAVLEX.EXE: nothing was saved.", 18) != nullptr;
      if (t.pc.dos.fault.seen < n) {
        EXPECT_EQ(t.installed(), saved);
        EXPECT_FALSE(told);
        break;
      }
      const std::string now = t.installed();
      EXPECT_TRUE(now == t.exe || now == saved) << "a mix of old and new";
      EXPECT_EQ(now == t.exe, told) << "a failed save is told, a done one is not";
      EXPECT_EQ(std::distance(fs::directory_iterator(t.zept), fs::directory_iterator{}), 1) << "no copy left";
    }
  }
}

}  // namespace
}  // namespace travlex
