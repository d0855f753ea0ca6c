/*
 * Tests KeyDecoder, which turns the bytes a terminal sends into input events. It makes PC-style
 * key presses of character code and scan code, Shift and Toggle events from kitty modifier keys,
 * and events for terminal answers. feed decodes what is complete and holds an unfinished sequence
 * for the next call. flush, used after an input pause, turns a held lone ESC into Esc and drops
 * anything else. Legacy xterm and console sequences, ESC-prefixed Alt keys, UTF-8 text and kitty
 * CSI u sequences all map to the same Key values.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/key_decoder.h"
#include "machine/keys.h"

namespace travlex {
namespace {

using Events = std::vector<InputEvent>;

InputEvent K(Key k) { return InputEvent::Press(k); }
InputEvent K(uint8_t ascii, uint8_t scan) { return InputEvent::Press(Key{ascii, scan}); }

// The event type is printed as its enum number, followed by ascii/scan/value.
std::string Describe(const Events& events) {
  std::string s;
  for (const InputEvent& e : events) {
    s += "{" + std::to_string(static_cast<int>(e.type)) + ":" + std::to_string(e.key.ascii) +
         "/" + std::to_string(e.key.scan) + "/" + std::to_string(e.value) + "}";
  }
  return s;
}

// Everything at once, then the pause that flushes a lone ESC.
Events Decode(std::string_view bytes) {
  KeyDecoder d;
  Events out = d.feed(bytes);
  // Flushing makes a trailing lone ESC or an unfinished sequence resolve as it would after a
  // pause.
  const Events tail = d.flush();
  out.insert(out.end(), tail.begin(), tail.end());
  return out;
}

struct Case {
  std::string input;
  Events expected;
};

void Check(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    const Events got = Decode(c.input);
    EXPECT_EQ(got, c.expected) << "input " << testing::PrintToString(c.input) << " gave "
                               << Describe(got);
  }
}

// A printable byte gets the scan code of the US key that types it, whatever the case: 'a' and 'A'
// are 30, '1' and '!' are 2. Control bytes keep their code on their key, so \x01 is 1/30 and NUL
// is 0/3. DEL and BS are both Backspace.
TEST(KeyDecoder, PlainBytesAreCharactersAndControlKeys) {
  Check({
      {"a", {K('a', 30)}},
      {"A", {K('A', 30)}},
      {"1!", {K('1', 2), K('!', 2)}},
      {" ", {K(keys::kSpace)}},
      {"\r", {K(keys::kEnter)}},
      {"\x7f", {K(keys::kBackspace)}},
      {"\b", {K(keys::kBackspace)}},
      {"\t", {K(keys::kTab)}},
      {"\x01", {K(1, 30)}},
      {"\x16", {K(keys::Ctrl('V'))}},
      {std::string(1, '\0'), {K(0, 3)}},
      {"\x1d", {K(0x1D, 27)}},
      {"\x1b", {K(keys::kEsc)}},
  });
}

// F1-F4 come as ESC O P..S, and F1-F10 also as ESC [ n ~ with 16 and 22 skipped. F11 and F12 are
// 133 and 134. For F1-F10 a modifier picks a block starting at 84 for Shift, 94 for Ctrl and 104
// for Alt, so Shift+F5 is 84 + 4 = 88.
TEST(KeyDecoder, LegacyFunctionKeys) {
  Check({
      {"\x1bOP", {K(keys::F(1))}},        {"\x1bOQ", {K(keys::F(2))}},
      {"\x1bOR", {K(keys::F(3))}},        {"\x1bOS", {K(keys::F(4))}},
      {"\x1b[11~", {K(keys::F(1))}},      {"\x1b[12~", {K(keys::F(2))}},
      {"\x1b[13~", {K(keys::F(3))}},      {"\x1b[14~", {K(keys::F(4))}},
      {"\x1b[15~", {K(keys::F(5))}},      {"\x1b[17~", {K(keys::F(6))}},
      {"\x1b[18~", {K(keys::F(7))}},      {"\x1b[19~", {K(keys::F(8))}},
      {"\x1b[20~", {K(keys::F(9))}},      {"\x1b[21~", {K(keys::F(10))}},
      {"\x1b[23~", {K(0, 133)}},          {"\x1b[24~", {K(0, 134)}},
      {"\x1b[1;2P", {K(0, 84)}},          // Shift+F1
      {"\x1b[1;5Q", {K(0, 95)}},          // Ctrl+F2
      {"\x1b[1;3R", {K(0, 106)}},         // Alt+F3
      {"\x1b[15;2~", {K(0, 88)}},         // Shift+F5
      {"\x1b[24;5~", {K(0, 138)}},        // Ctrl+F12
      {"\x1b[[A", {K(keys::F(1))}},       // Linux console
      {"\x1b[[E", {K(keys::F(5))}},
  });
}

// The CSI and SS3 forms decode alike, and Home and End each have two tilde numbers. Ctrl picks its
// own key codes, Shift is dropped and Alt+Down is 160. The old xterm form carries the modifier
// inside SS3.
TEST(KeyDecoder, LegacyCursorAndEditingKeys) {
  Check({
      {"\x1b[A", {K(keys::kUp)}},         {"\x1bOA", {K(keys::kUp)}},
      {"\x1b[B", {K(keys::kDown)}},       {"\x1bOB", {K(keys::kDown)}},
      {"\x1b[C", {K(keys::kRight)}},      {"\x1bOC", {K(keys::kRight)}},
      {"\x1b[D", {K(keys::kLeft)}},       {"\x1bOD", {K(keys::kLeft)}},
      {"\x1b[H", {K(keys::kHome)}},       {"\x1bOH", {K(keys::kHome)}},
      {"\x1b[1~", {K(keys::kHome)}},      {"\x1b[7~", {K(keys::kHome)}},
      {"\x1b[F", {K(keys::kEnd)}},        {"\x1bOF", {K(keys::kEnd)}},
      {"\x1b[4~", {K(keys::kEnd)}},       {"\x1b[8~", {K(keys::kEnd)}},
      {"\x1b[2~", {K(keys::kIns)}},       {"\x1b[3~", {K(keys::kDel)}},
      {"\x1b[5~", {K(keys::kPgUp)}},      {"\x1b[6~", {K(keys::kPgDn)}},
      {"\x1b[1;5D", {K(keys::kCtrlLeft)}}, {"\x1b[1;5C", {K(keys::kCtrlRight)}},
      {"\x1b[1;5H", {K(keys::kCtrlHome)}}, {"\x1b[1;5F", {K(keys::kCtrlEnd)}},
      {"\x1b[5;5~", {K(keys::kCtrlPgUp)}}, {"\x1b[6;5~", {K(keys::kCtrlPgDn)}},
      {"\x1b[1;2A", {K(keys::kUp)}},       // Shift+Up is Up to the BIOS
      {"\x1b[1;3B", {K(0, 160)}},          // Alt+Down
      {"\x1bO5D", {K(keys::kCtrlLeft)}},   // old xterm
      {"\x1b[Z", {K(keys::kShiftTab)}},
  });
}

// ESC followed by a byte is that key with Alt. Letters lose their case, '1' gives 120, '=' gives
// 131 and CR gives 0/28. A flushed ESC [ or ESC O is Alt+[ or Alt+o, and two ESCs give two Esc
// presses.
TEST(KeyDecoder, EscPrefixIsAlt) {
  Check({
      {"\x1b\x7f", {K(keys::kAltBackspace)}},
      {"\x1b\b", {K(keys::kAltBackspace)}},
      {"\x1bx", {K(keys::Alt('x'))}},
      {"\x1bX", {K(keys::Alt('x'))}},
      {"\x1b" "1", {K(0, 120)}},
      {"\x1b=", {K(0, 131)}},
      {"\x1b\r", {K(0, 28)}},
      {"\x1b[", {K(keys::Alt('['))}},  // nothing followed
      {"\x1bO", {K(keys::Alt('o'))}},
      {"\x1b\x1b", {K(keys::kEsc), K(keys::kEsc)}},
      {"\x1b\xc3\xa9", {}},  // Alt+é has no PC key
  });
}

// Non-ASCII text is decoded from UTF-8 into code page 437 with scan code 0. Characters missing
// from the page, and invalid, overlong, surrogate or cut-off sequences, give nothing. After a
// broken lead byte, the next ASCII byte still counts.
TEST(KeyDecoder, Utf8CharactersBecomeCodePage437) {
  Check({
      {"\xc3\xa9", {K(0x82, 0)}},          // é
      {"\xc3\x89t\xc3\xa9", {K(0x90, 0), K('t', 20), K(0x82, 0)}},
      {"\xe2\x96\x91", {K(0xB0, 0)}},      // ░
      {"\xc2\xa0", {K(0xFF, 0)}},          // no-break space
      {"\xe2\x82\xac", {}},                // € is not on the page
      {"\xf0\x9f\x98\x80", {}},            // nor are emoji
      {"\xff\xfe", {}},                    // not UTF-8
      {"\xc0\xa9", {}},                    // overlong
      {"\xed\xa0\x80", {}},                // surrogate
      {"\xc3" "a", {K('a', 30)}},          // a broken character is dropped
      {"\xe2\x96", {}},                    // cut off
  });
}

// Caps Lock raises letters and Shift with it lowers them again. With Ctrl and Alt together, Alt
// wins. A repeat decodes like a press and a release gives nothing. Given text or a shifted-key
// subfield beats the decoder's own layout, so 50:34 with Shift is '"' on scan 40. Keypad keys
// follow the PC keypad, and keys with no PC equivalent are dropped.
TEST(KeyDecoder, KittyKeys) {
  Check({
      {"\x1b[97u", {K('a', 30)}},
      {"\x1b[97;2u", {K('A', 30)}},
      {"\x1b[49;2u", {K('!', 2)}},              // shifted on a US layout
      {"\x1b[50:34;2u", {K('"', 40)}},          // the terminal's shifted key wins
      {"\x1b[97;5u", {K(keys::Ctrl('A'))}},
      {"\x1b[97;6u", {K(keys::Ctrl('A'))}},     // Ctrl+Shift
      {"\x1b[118;5u", {K(keys::Ctrl('V'))}},
      {"\x1b[97;3u", {K(keys::Alt('a'))}},
      {"\x1b[97;7u", {K(keys::Alt('a'))}},      // Ctrl+Alt: Alt wins
      {"\x1b[97;65u", {K('A', 30)}},            // Caps Lock
      {"\x1b[97;66u", {K('a', 30)}},            // Caps Lock + Shift
      {"\x1b[97;1:2u", {K('a', 30)}},           // repeat
      {"\x1b[97;1:3u", {}},                     // release
      {"\x1b[104;2;72u", {K('H', 35)}},         // text given
      {"\x1b[233u", {K(0x82, 0)}},              // é
      {"\x1b[233;2u", {K(0x90, 0)}},            // É
      {"\x1b[27u", {K(keys::kEsc)}},
      {"\x1b[13u", {K(keys::kEnter)}},
      {"\x1b[13;5u", {K(10, 28)}},
      {"\x1b[9u", {K(keys::kTab)}},
      {"\x1b[9;2u", {K(keys::kShiftTab)}},
      {"\x1b[127u", {K(keys::kBackspace)}},
      {"\x1b[127;3u", {K(keys::kAltBackspace)}},
      {"\x1b[32u", {K(keys::kSpace)}},
      {"\x1b[1;5:1D", {K(keys::kCtrlLeft)}},
      {"\x1b[1;1:3A", {}},                      // release of Up
      {"\x1b[3;1:2~", {K(keys::kDel)}},
      {"\x1b[13;1:1~", {K(keys::F(3))}},
      {"\x1bP", {K(keys::Alt('p'))}},
      {"\x1b[57399u", {K('0', 82)}},            // keypad
      {"\x1b[57409u", {K('.', 83)}},
      {"\x1b[57414u", {K(keys::kEnter)}},
      {"\x1b[57417u", {K(keys::kLeft)}},
      {"\x1b[57425u", {K(keys::kIns)}},
      {"\x1b[57427u", {}},                      // keypad 5 without Num Lock
      {"\x1b[57361u", {}},                      // Print Screen
      {"\x1b[57376u", {}},                      // F13
      {"\x1b[27;5;97~", {K(keys::Ctrl('A'))}},  // xterm modifyOtherKeys
  });
}

// The kitty flags answer carries its number in value. Primary device attributes give a
// DeviceAttributes event, and secondary attributes give nothing.
TEST(KeyDecoder, TerminalAnswersAreNotKeys) {
  Check({
      {"\x1b[?11u", {{InputEvent::Type::KittyFlags, {}, 11}}},
      {"\x1b[?0u", {{InputEvent::Type::KittyFlags, {}, 0}}},
      {"\x1b[?62;22c", {{InputEvent::Type::DeviceAttributes, {}, 0}}},
      {"\x1b[>1;4000;15c", {}},  // secondary attributes
  });
}

// A bad or overlong sequence is dropped whole, and the byte after it decodes normally. A new ESC
// or a control byte ends the broken sequence early and is then decoded itself.
TEST(KeyDecoder, UnknownAndBrokenSequencesAreSwallowedWhole) {
  const std::string longSequence = "\x1b[" + std::string(200, '1') + "A";
  Check({
      {"\x1b[999~x", {K('x', 45)}},
      {"\x1b[1;5Xy", {K('y', 21)}},
      {"\x1b[<0;12;5Mz", {K('z', 44)}},     // mouse report
      {"\x1b[200~", {}},                    // paste bracket
      {"\x1b[1 q", {}},                     // intermediate byte
      {"\x1b[1;2;3;4;5A", {}},              // too many fields
      {"\x1b[1:2:3:4:5:6:7:8:9:10:11:12:13:14:15:16:17u", {}},
      {longSequence + "b", {K('b', 48)}},
      {"\x1b[1;\x1b[A", {K(keys::kUp)}},    // cut short by a new sequence
      {"\x1b[1;5\x03", {K(3, 46)}},         // cut short by a control key
      {"\x1b[1;", {}},
      {"\x1b[99999999999999999999~", {}},
  });
}

// Every cut point, and feeding one byte at a time, must match one feed plus flush. Because no
// flush follows the pieces, none of these inputs may leave anything held.
TEST(KeyDecoder, SequencesSplitAcrossReadsDecodeTheSame) {
  const std::string inputs[] = {
      "\x1b[1;5D", "\x1bOP", "\x1b[24~", "\xe2\x96\x91", "\x1b[97;5u", "\x1b[?62;22c",
      "a\x1b[A\xc3\xa9" "b", "\x1b[57441u\x1b[97;2u\x1b[57441;2:3u", "\x1b[[B",
  };
  for (const std::string& in : inputs) {
    const Events whole = Decode(in);
    for (std::size_t cut = 1; cut < in.size(); ++cut) {
      KeyDecoder d;
      Events got = d.feed(std::string_view(in).substr(0, cut));
      const Events rest = d.feed(std::string_view(in).substr(cut));
      got.insert(got.end(), rest.begin(), rest.end());
      EXPECT_EQ(got, whole) << testing::PrintToString(in) << " cut at " << cut;
    }
    KeyDecoder d;
    Events got;
    for (char c : in) {
      const Events e = d.feed(std::string_view(&c, 1));
      got.insert(got.end(), e.begin(), e.end());
    }
    EXPECT_EQ(got, whole) << testing::PrintToString(in) << " byte by byte";
  }
}

TEST(KeyDecoder, LoneEscWaitsForThePause) {
  KeyDecoder d;
  EXPECT_TRUE(d.feed("\x1b").empty());
  EXPECT_TRUE(d.pending());
  EXPECT_EQ(d.flush(), Events{K(keys::kEsc)});
  EXPECT_FALSE(d.pending());
  EXPECT_TRUE(d.flush().empty());

  // Without a pause between the reads it is the start of a sequence.
  EXPECT_TRUE(d.feed("\x1b").empty());
  // ESC ends one feed and [A arrives in the next with no flush between, so the three bytes
  // together are Up.
  EXPECT_EQ(d.feed("[A"), Events{K(keys::kUp)});
  EXPECT_FALSE(d.pending());

  // An unfinished sequence is dropped at the pause; what follows is fresh.
  EXPECT_TRUE(d.feed("\x1b[1;5").empty());
  // The flush drops the held sequence, so the following A is a plain letter, not the end of the
  // sequence.
  EXPECT_TRUE(d.flush().empty());
  EXPECT_EQ(d.feed("A"), Events{K('A', 30)});
}

// A modifier key gives a Shift event with the whole new flag byte, only when that byte changes:
// 0x01 is Right Shift, 0x02 Left Shift, 0x04 Ctrl and 0x08 Alt. The flags follow which key went
// down or up, not the modifier field. Lock keys give a Toggle on their press only. Super and AltGr
// set no flag.
TEST(KeyDecoder, KittyModifierKeysSetTheShiftFlags) {
  struct Step {
    std::string input;
    Events expected;
  };
  using T = InputEvent;
  const Step steps[] = {
      {"\x1b[57441u", {T::Shift(0x02)}},         // Left Shift down (mods not trusted)
      {"\x1b[57447;2u", {T::Shift(0x03)}},       // Right Shift down
      {"\x1b[57447;3:2u", {}},                   // auto-repeat changes nothing
      {"\x1b[57441;4:3u", {T::Shift(0x01)}},     // Left Shift up
      {"\x1b[57448;2u", {T::Shift(0x05)}},       // Right Ctrl down
      {"\x1b[57442;6u", {}},                     // Left Ctrl too: Ctrl stays set
      {"\x1b[57448;6:3u", {}},                   // Right Ctrl up, Left Ctrl still held
      {"\x1b[57442;6:3u", {T::Shift(0x01)}},     // both up
      {"\x1b[57449;2u", {T::Shift(0x09)}},       // Right Alt
      {"\x1b[57443;4u", {}},                     // Left Alt
      {"\x1b[57449;4:3u", {}},
      {"\x1b[57443;4:3u", {T::Shift(0x01)}},
      {"\x1b[57444u\x1b[57453u", {}},            // Super, AltGr: no PC flag
      {"\x1b[57358;2u", {T::Toggle(0x40)}},      // Caps Lock
      {"\x1b[57358;66:3u", {}},
      {"\x1b[57360;2u", {T::Toggle(0x20)}},      // Num Lock
      {"\x1b[57359;2u", {T::Toggle(0x10)}},      // Scroll Lock
      // A key without Shift: the Right Shift whose release was lost is let go.
      {"\x1b[97u", {T::Shift(0x00), K('a', 30)}},
  };
  KeyDecoder d;
  for (const Step& s : steps) {
    const Events got = d.feed(s.input);
    EXPECT_EQ(got, s.expected) << testing::PrintToString(s.input) << " gave " << Describe(got);
  }
}

// A key whose modifiers include Shift leaves the held shifts alone, so no Shift event comes before
// it.
TEST(KeyDecoder, HeldModifiersSurviveKeysThatCarryThem) {
  KeyDecoder d;
  EXPECT_EQ(d.feed("\x1b[57441u\x1b[57447;2u"),
            (Events{InputEvent::Shift(0x02), InputEvent::Shift(0x03)}));
  EXPECT_EQ(d.feed("\x1b[97;2u"), Events{K('A', 30)});
  EXPECT_EQ(d.feed("\x1b[1;2A"), Events{K(keys::kUp)});
}

}  // namespace
}  // namespace travlex
