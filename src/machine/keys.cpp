/*
 * Maps an ASCII character to the set-1 scan code of the US key that types it. Backspace, tab, both
 * Enter codes, Escape and space are matched first. The other control codes 1 to 26 become their
 * letter, and the key-cap table is then searched by plain or shifted character. The first match
 * wins, and 0 means no key.
 */
#include "machine/keys.h"

#include <array>
#include <cctype>

namespace travlex::keys {
namespace {

// Set-1 scan codes of the main block, by unshifted and shifted character.
struct KeyCap {
  uint8_t scan;
  char plain;
  char shifted;
};
constexpr std::array<KeyCap, 47> kCaps{{
    {2, '1', '!'},   {3, '2', '@'},   {4, '3', '#'},   {5, '4', '$'},  {6, '5', '%'},
    {7, '6', '^'},   {8, '7', '&'},   {9, '8', '*'},   {10, '9', '('}, {11, '0', ')'},
    {12, '-', '_'},  {13, '=', '+'},  {16, 'q', 'Q'},  {17, 'w', 'W'}, {18, 'e', 'E'},
    {19, 'r', 'R'},  {20, 't', 'T'},  {21, 'y', 'Y'},  {22, 'u', 'U'}, {23, 'i', 'I'},
    {24, 'o', 'O'},  {25, 'p', 'P'},  {26, '[', '{'},  {27, ']', '}'}, {30, 'a', 'A'},
    {31, 's', 'S'},  {32, 'd', 'D'},  {33, 'f', 'F'},  {34, 'g', 'G'}, {35, 'h', 'H'},
    {36, 'j', 'J'},  {37, 'k', 'K'},  {38, 'l', 'L'},  {39, ';', ':'}, {40, '\'', '"'},
    {41, '`', '~'},  {43, '\\', '|'}, {44, 'z', 'Z'},  {45, 'x', 'X'}, {46, 'c', 'C'},
    {47, 'v', 'V'},  {48, 'b', 'B'},  {49, 'n', 'N'},  {50, 'm', 'M'}, {51, ',', '<'},
    {52, '.', '>'},  {53, '/', '?'},
}};

}  // namespace

uint8_t ScanCodeOf(uint8_t ascii) {
  switch (ascii) {
    case 8: return 14;
    case 9: return 15;
    case 10: return 28;  // Ctrl-Enter
    case 13: return 28;
    case 27: return 1;
    case 32: return 57;
    default: break;
  }
  // Ctrl-letter codes reuse the letter's key: 22 becomes 'a' + 21 = 'v', which returns 47. Codes
  // 8, 9, 10 and 13 never get here.
  if (ascii >= 1 && ascii <= 26) ascii = static_cast<uint8_t>('a' + ascii - 1);
  for (const KeyCap& cap : kCaps) {
    // Both cases share one key, so 'q' and 'Q' both return 16.
    if (cap.plain == static_cast<char>(ascii) || cap.shifted == static_cast<char>(ascii)) {
      return cap.scan;
    }
  }
  // Anything outside the table, such as 0 or 127, gets 0.
  return 0;
}

}  // namespace travlex::keys
