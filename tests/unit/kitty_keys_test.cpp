/*
 * Checks KittyInputDecoder, which splits raw terminal input into items. Items are key reports in
 * kitty CSI u or legacy form, replies to flag and device-attribute queries, and passthrough bytes
 * for anything else. Legacy cursor and function keys come out under one code and final letter
 * whichever form the terminal used. Malformed or unknown sequences pass through byte for byte, and
 * splitting input across feeds must not change the result.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/kitty_keys.h"

namespace travlex {
namespace {

using Items = std::vector<TerminalInput>;

// Leaves kind at its default, which the key cases compare against; only the key fields are set.
TerminalInput Key(int code, char final = 'u', int mods = 0,
                  KeyAction action = KeyAction::Press) {
  TerminalInput t;
  t.key.code = code;
  t.key.final = final;
  t.key.mods = mods;
  t.key.action = action;
  return t;
}

// Passthrough item carrying bytes exactly as received.
TerminalInput Bytes(std::string b) {
  TerminalInput t;
  t.kind = TerminalInput::Kind::Passthrough;
  t.bytes = std::move(b);
  return t;
}

// Prints every compared field so a failed match shows which one differs.
std::string Describe(const Items& items) {
  std::string s;
  for (const TerminalInput& t : items) {
    s += "{" + std::to_string(static_cast<int>(t.kind)) + " " + std::to_string(t.key.code) +
         t.key.final + " m" + std::to_string(t.key.mods) + " a" +
         std::to_string(static_cast<int>(t.key.action)) + " s" + std::to_string(t.key.shifted) +
         " b" + std::to_string(t.key.base) + " t" + std::to_string(t.key.text.size()) + " '" +
         t.bytes + "' f" + std::to_string(t.flags) + "}";
  }
  return s;
}

// flush releases bytes still held as a possible sequence start, such as a lone ESC.
Items Decode(std::string_view bytes) {
  KittyInputDecoder d;
  Items out = d.feed(bytes);
  const Items tail = d.flush();
  out.insert(out.end(), tail.begin(), tail.end());
  return out;
}

struct Case {
  std::string input;
  Items expected;
};

void Check(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    const Items got = Decode(c.input);
    EXPECT_EQ(got, c.expected) << "input " << testing::PrintToString(c.input) << " gave "
                               << Describe(got);
  }
}

// Mods 129 is 1 + Num Lock 128 and stays in mods. The code 0x10FFFF, the highest code point, is
// still a key.
TEST(KittyInputDecoder, KeysInTheirCsiUForm) {
  constexpr auto R = KeyAction::Release;
  constexpr auto P = KeyAction::Repeat;
  Check({
      {"\x1b[97u", {Key('a')}},
      {"\x1b[32;2u", {Key(' ', 'u', kmod::kShift)}},
      {"\x1b[32;2:3u", {Key(' ', 'u', kmod::kShift, R)}},
      {"\x1b[97;1:2u", {Key('a', 'u', 0, P)}},
      {"\x1b[27u", {Key(kkey::kEscape)}},
      {"\x1b[13;5u", {Key(kkey::kEnter, 'u', kmod::kCtrl)}},
      {"\x1b[57441;2u", {Key(kkey::kLeftShift, 'u', kmod::kShift)}},
      {"\x1b[57447;1:3u", {Key(kkey::kRightShift, 'u', 0, R)}},
      {"\x1b[57358;65u", {Key(kkey::kCapsLock, 'u', kmod::kCapsLock)}},
      {"\x1b[57399;129u", {Key(kkey::kKp0, 'u', kmod::kNumLock)}},
      {"\x1b[1114111u", {Key(0x10FFFF)}},
  });
}

// CSI and SS3 letter keys come out as code 1 with that letter. CSI 7~ and 1~ give H, 8~ and 4~
// give F, and 11~, 12~ and 14~ give P, Q and S. CSI 13~ stays F3 with '~'.
TEST(KittyInputDecoder, LegacyFormKeysComeOutUnderOneName) {
  constexpr auto R = KeyAction::Release;
  Check({
      {"\x1b[A", {Key(1, 'A')}},
      {"\x1b[1;5:3B", {Key(1, 'B', kmod::kCtrl, R)}},
      {"\x1bOD", {Key(1, 'D')}},
      {"\x1b[H", {Key(1, 'H')}},
      {"\x1b[7~", {Key(1, 'H')}},
      {"\x1b[1~", {Key(1, 'H')}},
      {"\x1b[8;2~", {Key(1, 'F', kmod::kShift)}},
      {"\x1b[4~", {Key(1, 'F')}},
      {"\x1b[11~", {Key(1, 'P')}},
      {"\x1bOP", {Key(1, 'P')}},
      {"\x1b[1;3Q", {Key(1, 'Q', kmod::kAlt)}},
      {"\x1b[12~", {Key(1, 'Q')}},
      {"\x1b[13~", {Key(kkey::kF3, '~')}},
      {"\x1b[14;1:3~", {Key(1, 'S', 0, R)}},
      {"\x1b[2~", {Key(kkey::kInsert, '~')}},
      {"\x1b[3;5~", {Key(kkey::kDelete, '~', kmod::kCtrl)}},
      {"\x1b[24~", {Key(kkey::kF12, '~')}},
      {"\x1b[E", {Key(kkey::kKpBegin)}},
  });
}

// The shifted key follows the first colon and the base-layout key the second. Associated text is a
// third field of colon-separated code points.
TEST(KittyInputDecoder, AlternateKeysAndText) {
  Items shifted = Decode("\x1b[97:65;2u");
  ASSERT_EQ(shifted.size(), 1u);
  EXPECT_EQ(shifted[0].key.code, 'a');
  EXPECT_EQ(shifted[0].key.shifted, 'A');
  EXPECT_EQ(shifted[0].key.base, 0);

  Items base = Decode("\x1b[1092::97;5u");  // Cyrillic ef on the A key, Ctrl
  ASSERT_EQ(base.size(), 1u);
  EXPECT_EQ(base[0].key.code, 1092);
  EXPECT_EQ(base[0].key.shifted, 0);
  EXPECT_EQ(base[0].key.base, 'a');
  EXPECT_EQ(base[0].key.mods, kmod::kCtrl);

  Items text = Decode("\x1b[228;1;228:776u");
  ASSERT_EQ(text.size(), 1u);
  EXPECT_EQ(text[0].key.text, U"\u00e4\u0308");
}

// A query reply ahead of a key in the same read still yields both items, in order.
TEST(KittyInputDecoder, AnswersToTheQueries) {
  TerminalInput flags;
  flags.kind = TerminalInput::Kind::KittyFlags;
  flags.flags = 11;
  TerminalInput attributes;
  attributes.kind = TerminalInput::Kind::DeviceAttributes;
  Check({
      {"\x1b[?11u", {flags}},
      {"\x1b[?62;22c", {attributes}},
      {"\x1b[?1;2c\x1b[97u", {attributes, Key('a')}},
  });
}

// Sequences are rejected as keys when mods is 0, the event type is 4, the code is a surrogate or
// beyond 0x10FFFF, a letter key has a number other than 1, or a control byte cuts them short.
TEST(KittyInputDecoder, WhatIsNoKeyGoesOnAsItCame) {
  Check({
      {"hello", {Bytes("hello")}},
      {"\xc3\xa4x", {Bytes("\xc3\xa4x")}},
      // Bracketed paste: the markers and the text between them.
      {"\x1b[200~a\x1b[A\x1b[201~",
       {Bytes("\x1b[200~a"), Key(1, 'A'), Bytes("\x1b[201~")}},
      {"\x1b", {Bytes("\x1b")}},
      {"\x1b[", {Bytes("\x1b[")}},
      {"\x1bx", {Bytes("\x1bx")}},
      {"\x1b\x1b[97u", {Bytes("\x1b"), Key('a')}},
      {"\x1b[5n", {Bytes("\x1b[5n")}},           // not a key
      {"\x1b[9~", {Bytes("\x1b[9~")}},           // no key has that number
      {"\x1b[97;0u", {Bytes("\x1b[97;0u")}},     // modifiers start at 1
      {"\x1b[97;1:4u", {Bytes("\x1b[97;1:4u")}}, // no such event type
      {"\x1b[55296u", {Bytes("\x1b[55296u")}},   // a lone surrogate
      {"\x1b[1114112u", {Bytes("\x1b[1114112u")}},
      {"\x1b[2;3A", {Bytes("\x1b[2;3A")}},
      {"\x1b[>1u", {Bytes("\x1b[>1u")}},
      {"\x1b[9\x03", {Bytes("\x1b[9\x03")}},      // cut short by a control byte
  });
}

TEST(KittyInputDecoder, SplitAnywhereGivesTheSameItems) {
  const std::string input = "ab\x1b[57441;2u\x1b[32;2u\x1b[1;5:3B\x1b[?15u\x1b[200~x";
  const Items whole = Decode(input);
  // Passthrough may be emitted in pieces at a cut, so adjacent passthrough items are joined before
  // comparing with the uncut decode.
  for (std::size_t cut = 1; cut < input.size(); ++cut) {
    KittyInputDecoder d;
    Items got = d.feed(input.substr(0, cut));
    for (const TerminalInput& t : d.feed(input.substr(cut))) {
      if (!got.empty() && t.kind == TerminalInput::Kind::Passthrough &&
          got.back().kind == TerminalInput::Kind::Passthrough) {
        got.back().bytes += t.bytes;
      } else {
        got.push_back(t);
      }
    }
    for (const TerminalInput& t : d.flush()) got.push_back(t);
    EXPECT_EQ(got, whole) << "cut at " << cut << ": " << Describe(got);
  }
}

// 500 digits exceed what the decoder holds. The bytes must still all come out as passthrough in
// order, and nothing may stay pending after flush.
TEST(KittyInputDecoder, OverlongSequenceGoesOnWithoutGrowing) {
  const std::string input = "\x1b[" + std::string(500, '1') + "u";
  KittyInputDecoder d;
  Items got = d.feed(input);
  for (const TerminalInput& t : d.flush()) got.push_back(t);
  std::string bytes;
  for (const TerminalInput& t : got) {
    ASSERT_EQ(t.kind, TerminalInput::Kind::Passthrough);
    bytes += t.bytes;
  }
  EXPECT_EQ(bytes, input);
  EXPECT_FALSE(d.pending());
}

}  // namespace
}  // namespace travlex
