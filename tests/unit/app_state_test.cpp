/*
 * Checks the state record behind SaveAppState and LoadAppState: a full round trip through
 * SerializeAppState and ParseAppState, the distinct error for each kind of damaged record, and
 * range checks that hold even when the checksum is good. fullState moves every field away from its
 * default, so comparing after a round trip catches a field lost or swapped. The file tests go
 * through TestPc's drive C: and also check the screen settings that come back with the state.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/app_state.h"
#include "support/test_pc.h"

namespace travlex {
namespace {

// A state unlike the defaults in every field, so that a field lost or swapped
// on the way through the file shows.
AppState fullState() {
  AppState s;
  s.ResidentMode = true;
  s.DataDrive = 'D';
  s.StartDir = "ZEPT\\SUB";
  s.SubmissionCounter = -321;
  s.editMaxChars = 59;
  s.editMaxLines = 19;
  s.firstPopDown = true;
  s.kernelSetUp = true;
  s.popUp = {.cursorRow = 24, .cursorColumn = 79, .cursorStart = 6, .cursorEnd = 7, .page = 1, .videoMode = 7};
  s.hotkeyShift = 12;
  s.hotkeyScan = 0;
  s.blinkState = true;
  s.edit.fill = '.';
  s.edit.extendedKeysLeave = false;
  s.edit.startPosition = 3;
  s.edit.upperCase = true;
  s.testerFileFound = true;
  s.testerUnsaved = true;  // programUnsaved stays false: a swap of the two shows
  // Entries get i * 7 (0, 7, 14, …), so a shifted or reordered byte breaks equality; the uint8_t
  // cast wraps values past 255.
  for (std::size_t i = 0; i < s.lineStore.size(); ++i) s.lineStore[i] = static_cast<uint8_t>(i * 7);
  s.lineCount = 19;
  s.unsavedText = "C:\\ZEPT\\CORRECT.TMP";
  for (std::size_t k = 0; k < s.tester.answers.size(); ++k) s.tester.answers[k] = "answer " + std::to_string(k);
  // The third answer is built with an explicit length of 10 so that it keeps the bytes after its
  // zero byte, which the round trip must carry too.
  s.programAnswers = {"WIDGET", "", std::string("nul\0inside", 10)};
  s.devAnswers[19] = "last";
  return s;
}

TEST(AppStateRecord, EveryFieldSurvivesTheRoundTrip) {
  const AppState before = fullState();
  const AppStateLoad load = ParseAppState(SerializeAppState(before));
  ASSERT_TRUE(load.state) << load.error;
  // operator== compares the whole state; the single checks below show which part went wrong.
  EXPECT_TRUE(*load.state == before);
  EXPECT_EQ(load.state->StartDir, "ZEPT\\SUB");
  EXPECT_EQ(load.state->SubmissionCounter, -321);
  EXPECT_EQ(load.state->popUp.videoMode, 7);
  EXPECT_EQ(load.state->programAnswers[2], std::string("nul\0inside", 10));
  EXPECT_EQ(load.state->lineStore, before.lineStore);
  EXPECT_EQ(load.state->unsavedText, "C:\\ZEPT\\CORRECT.TMP");
  // Keeps an operator== that always answers true from passing the test.
  EXPECT_FALSE(*load.state == AppState{});
}

TEST(AppStateRecord, DamagedRecordsAreRejectedWhole) {
  const std::string good = SerializeAppState(fullState());
  std::string flipped = good;
  // A byte in the middle keeps length and header intact, so this case tests only the damage check.
  flipped[good.size() / 2] ^= 0x01;
  std::string newer = good;
  newer[14] = 4;  // the version just after the magic, one newer
  std::string longer = good + "x";
  std::string foreign = good;
  // Changing the first byte breaks the magic, which is reported apart from a version change.
  foreign[0] = 'X';
  const struct {
    const char* what;
    std::string bytes;
    const char* error;
  } cases[] = {
      {"empty", "", "the state record is too short"},
      {"header only", good.substr(0, 24), "the state record has the wrong length"},
      {"cut short", good.substr(0, good.size() - 1), "the state record has the wrong length"},
      {"one byte more", longer, "the state record has the wrong length"},
      {"a flipped bit", flipped, "the state record is damaged"},
      {"another version", newer, "the state record has another version"},
      {"another file", foreign, "this is not a state record"},
  };
  // The cases also fix the order of the checks: an empty record is too short, while the 24-byte
  // header alone gets past that and fails on length.
  for (const auto& c : cases) {
    const AppStateLoad load = ParseAppState(c.bytes);
    EXPECT_FALSE(load.state) << c.what;
    EXPECT_EQ(load.error, c.error) << c.what;
  }
}

// The counter is written as 32 bits but held in 16: a wider number in a
// record with a good checksum must not load as a different counter.
TEST(AppStateRecord, ACounterBeyondSixteenBitsIsDamage) {
  // The header's last four bytes hold the checksum over everything after the header, as the
  // rewrite in the loop shows.
  constexpr std::size_t kHeader = 24;
  AppState s = fullState();
  s.StartDir = "ZEPT";
  const std::string good = SerializeAppState(s);
  // With StartDir fixed at four bytes the counter's offset is known: after the header come two
  // single bytes, a 4-byte length and the four StartDir bytes, so 24 + 1 + 1 + 4 + 4 = 34.
  const std::size_t counterAt = kHeader + 1 + 1 + 4 + s.StartDir.size();
  ASSERT_EQ(good.substr(counterAt, 4), std::string("\xBF\xFE\xFF\xFF", 4));  // -321
  // 70000 and 32768 are too large for a signed 16-bit value and 0xFFFF7FFF is -32769 as a signed
  // 32-bit number; each is stored little-endian with a fresh checksum, so the range check alone
  // has to reject it.
  for (const uint32_t counter : {70000u, 32768u, 0xFFFF7FFFu}) {
    std::string bytes = good;
    for (int i = 0; i < 4; ++i) bytes[counterAt + i] = static_cast<char>(counter >> (8 * i));
    const uint32_t crc = AppStateChecksum(std::string_view(bytes).substr(kHeader));
    for (int i = 0; i < 4; ++i) bytes[kHeader - 4 + i] = static_cast<char>(crc >> (8 * i));
    const AppStateLoad load = ParseAppState(bytes);
    EXPECT_FALSE(load.state) << counter;
    EXPECT_EQ(load.error, "the state record is damaged") << counter;
  }
}

// A record whose checksum is right but whose values no screen could use.
TEST(AppStateRecord, ValuesOutOfRangeAreRejectedEvenWithAGoodChecksum) {
  // Each case breaks one rule and then serializes normally, so its checksum is right.
  const struct {
    const char* what;
    void (*spoil)(AppState&);
  } cases[] = {
      {"drive", [](AppState& s) { s.DataDrive = '1'; }},
      {"line store", [](AppState& s) { s.lineStore.resize(10); }},
      {"line limit", [](AppState& s) { s.editMaxLines = 21; }},
      {"line count", [](AppState& s) { s.lineCount = 21; }},
  };
  for (const auto& c : cases) {
    AppState s = fullState();
    c.spoil(s);
    const AppStateLoad load = ParseAppState(SerializeAppState(s));
    EXPECT_FALSE(load.state) << c.what;
    // Only the word damaged is required, so the message may name the field.
    EXPECT_NE(load.error.find("damaged"), std::string::npos) << c.what;
  }
}

TEST(AppStateFile, SavedStateComesBackWithTheScreenSettings) {
  test::TestPc t;
  t.app.state = fullState();
  // The drive is set to C, the one drive TestPc maps.
  t.app.state.DataDrive = 'C';
  t.scr.blinkState = false;
  t.scr.edit.fill = '#';
  ASSERT_EQ(SaveAppState(t.app, "C:\\ZEPT\\ZEPT.000"), 0);
  // The copy is taken after saving, so it is the state exactly as SaveAppState left it.
  const AppState saved = t.app.state;

  // State and screen settings are reset to other values, so the checks after loading pass only if
  // the file restores them.
  t.app.state = AppState{};
  t.scr.blinkState = true;
  t.scr.edit.fill = 176;
  // An empty string from LoadAppState means it succeeded.
  EXPECT_EQ(LoadAppState(t.app, "C:\\ZEPT\\ZEPT.000"), "");
  EXPECT_TRUE(t.app.state == saved);
  EXPECT_FALSE(t.scr.blinkState);
  EXPECT_EQ(t.scr.edit.fill, '#');
}

TEST(AppStateFile, AMissingOrDamagedFileLeavesTheApplicationAsItWas) {
  test::TestPc t;
  t.app.state.SubmissionCounter = 42;
  // The first load fails because no file exists yet; after both failures the counter set to 42
  // must still be there.
  EXPECT_EQ(LoadAppState(t.app, "C:\\ZEPT\\ZEPT.000"), "the state record cannot be read");
  std::string bytes = SerializeAppState(fullState());
  // Changing the last byte leaves the length right, so the damage check is what rejects the
  // record.
  bytes.back() ^= 0x40;
  t.writeFile("ZEPT.000", bytes);
  EXPECT_EQ(LoadAppState(t.app, "C:\\ZEPT\\ZEPT.000"), "the state record is damaged");
  EXPECT_EQ(t.app.state.SubmissionCounter, 42);
}

}  // namespace
}  // namespace travlex
