// What the screen model hands libvterm: characters no terminal shows as
// such become U+FFFD, a character cut by a read waits for its rest, and a
// sequence with too many separators loses the surplus.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "relay/screen_model.h"
#include "relay/vterm_input.h"

namespace travlex {
namespace {

// UTF-8 bytes of U+FFFD, the replacement character.
constexpr char kFffd[] = "\xEF\xBF\xBD";

// Each C1 control encoded as UTF-8, each overlong or six-byte form, and each character broken off
// by a control becomes U+FFFD, while the control after it is kept. A character cut by the end of a
// read is held and released whole with the next read. A lone continuation byte passes unchanged.
TEST(VtermInput, CleansWhatLibvtermWouldMisread) {
  const struct {
    const char* name;
    std::vector<std::string> reads;
    // Separators are counted per sequence, across reads, and anything beyond 15 is dropped. A
    // final 38 or 48 with nothing after it gets an empty colour form ":"; with no separator left
    // to give, the sequence is cancelled with CAN and its final byte dropped. A "$" right after
    // the string introducer is removed, and no other one is.
    std::string expected;
  } cases[] = {
      {"plain text and valid characters", {"a\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80"}, "a\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80"},
      {"a control sent UTF-8 encoded", {"a\xc2\x89z"}, std::string("a") + kFffd + "z"},
      {"an overlong slash", {"\xc0\xaf"}, kFffd},
      {"an overlong three-byte form", {"\xe0\x80\x81"}, kFffd},
      {"a six-byte form of a small value", {"\xfc\x80\x80\x80\x80\x81"}, kFffd},
      {"a character broken off by a control", {"\xe4\xb8\r"}, std::string(kFffd) + "\r"},
      {"a character cut by the end of a read", {"x\xe4", "\xb8\xad"}, "x\xe4\xb8\xad"},
      {"a stray continuation byte is libvterm's to show", {"\xbf"}, "\xbf"},
      {"fifteen separators at most", {"\x1b[" + std::string(20, ';') + "m"}, "\x1b[" + std::string(15, ';') + "m"},
      {"colour changes pass whole", {"\x1b[1;2;3;4;5;6mA\x1b[38:2::1:2:3mB\x1b[m"},
       "\x1b[1;2;3;4;5;6mA\x1b[38:2::1:2:3mB\x1b[m"},
      {"a colour change with surplus separators is cut",
       {"a\x1b[1" + std::string(17, ';') + "4m\x1b[1" + std::string(17, ':') + "4m"},
       "a\x1b[1" + std::string(15, ';') + "4m\x1b[1" + std::string(15, ':') + "4m"},
      {"a colour change cut by a read and its separators counted across",
       {"\x1b[1" + std::string(10, ';'), std::string(10, ';') + "m\x1b[" + std::string(16, ';') + "m"},
       "\x1b[1" + std::string(15, ';') + "m\x1b[" + std::string(15, ';') + "m"},
      {"a colour change awaiting its colour form is given an empty one",
       {"\x1b[38m\x1b[1;048m\x1b[3", "8mA\x1b[4:38m\x1b[?38m\x1b[38;5m\x1b(38m\x1b[0000000000048m\x1b[99999999999m"},
       "\x1b[38:m\x1b[1;048:m\x1b[38:mA\x1b[4:38m\x1b[?38m\x1b[38;5m\x1b(38m\x1b[0000000000048:m\x1b[99999999999m"},
      {"one with no separator left is cancelled", {"\x1b[" + std::string(15, ';') + "48mB"},
       "\x1b[" + std::string(15, ';') + "48\x18" "B"},
      {"an escape inside a sequence starts the count again",
       {"\x1b[" + std::string(10, ';') + "\x1b[" + std::string(15, ';') + "m"},
       "\x1b[" + std::string(10, ';') + "\x1b[" + std::string(15, ';') + "m"},
      {"a request for a setting, split anywhere, asks nothing",
       {"a\x1b", "P", "$q\"p\x1b\\"}, "a\x1bPq\"p\x1b\\"},
      {"other strings and dollars are left alone",
       {"\x1bPq$\x1b\\$\x1b]0;$\x07"}, "\x1bPq$\x1b\\$\x1b]0;$\x07"},
  };
  for (const auto& c : cases) {
    VtermInput input;
    std::string got;
    // A fresh filter per case, its outputs joined, so held bytes count only if a later read
    // releases them.
    for (const std::string& read : c.reads) got += input.clean(read);
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

// libvterm 0.1.4 moves the cursor backwards on a control sent UTF-8 encoded.
TEST(VtermInput, TheModelsCursorNeverLeavesTheScreen) {
  ScreenModel m(25, 80);
  // After switching to the alternate screen, two encoded controls and an overlong form become
  // three U+FFFD cells, leaving the cursor at row 0, column 3.
  m.feed("\x1b[?1049h\xc2\x89\xc2\x85\xc0\x81");
  EXPECT_EQ(m.cursorRow(), 0);
  EXPECT_EQ(m.cursorColumn(), 3);
  EXPECT_EQ(m.cell(0, 0).chars[0], 0xFFFDu);
}

// Requests for settings libvterm knows and does not know: the sanitizer
// build stopped inside its answer to an unknown one.
TEST(VtermInput, RequestsForSettingsLeaveTheModelWorking) {
  ScreenModel m(25, 80);
  m.feed("\x1b[?1049h");
  for (const char* request : {"\x1bP$q\"p\x1b\\", "\x1bP$qm\x1b\\", "\x1bP$q q\x1b\\", "\x1bP$qz\x1b\\"}) {
    m.feed(request);
  }
  // Homing the cursor and writing "ok" at the top shows the model still takes input after each
  // request.
  m.feed("\x1b[Hok");
  EXPECT_EQ(m.text().substr(0, 2), "ok");
}

}  // namespace
}  // namespace travlex
