// Layout of the settings block inside TRAVLEX.EXE, shared by the program and
// the build step that writes each field's position into its position text.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace travlex::layout {

inline constexpr std::size_t kReceivedFromWidth = 28;
inline constexpr std::size_t kCompanyWidth = 160;
inline constexpr std::size_t kInstructionWidth = 40;
inline constexpr std::size_t kInstructionCount = 20;
inline constexpr std::size_t kColorWidth = 28;
inline constexpr std::size_t kHotkeyWidth = 6;
inline constexpr std::size_t kDevCountWidth = 5;
inline constexpr std::size_t kPositionWidth = 6;

inline constexpr std::string_view kReceivedFrom = "Ombrel Software             ";
inline constexpr std::string_view kCompanyPlaceholderStart = "1234567890";
inline constexpr std::string_view kColorDelivered = "1408120011140115070815000004";
inline constexpr std::string_view kHotkeyPlaceholder = "X1X1X1";
inline constexpr std::string_view kHotkeyDefault = "003057";
inline constexpr std::string_view kDevCountDelivered = "NoDev";

// Byte offsets inside the block, fields and position texts in delivered order:
// received-from, company, 20 x (line, its position), company position,
// dev-count position, colours, their position, hotkey, its position, dev count.
inline constexpr std::size_t kReceivedFromAt = 0;
inline constexpr std::size_t kCompanyAt = kReceivedFromAt + kReceivedFromWidth;
inline constexpr std::size_t kLinesAt = kCompanyAt + kCompanyWidth;
inline constexpr std::size_t kLineStride = kInstructionWidth + kPositionWidth;
constexpr std::size_t lineAt(std::size_t n) { return kLinesAt + (n - 1) * kLineStride; }  // n 1-based
constexpr std::size_t linePositionAt(std::size_t n) { return lineAt(n) + kInstructionWidth; }
inline constexpr std::size_t kCompanyPositionAt = kLinesAt + kInstructionCount * kLineStride;
inline constexpr std::size_t kDevCountPositionAt = kCompanyPositionAt + kPositionWidth;
inline constexpr std::size_t kColorAt = kDevCountPositionAt + kPositionWidth;
inline constexpr std::size_t kColorPositionAt = kColorAt + kColorWidth;
inline constexpr std::size_t kHotkeyAt = kColorPositionAt + kPositionWidth;
inline constexpr std::size_t kHotkeyPositionAt = kHotkeyAt + kHotkeyWidth;
inline constexpr std::size_t kDevCountAt = kHotkeyPositionAt + kPositionWidth;
inline constexpr std::size_t kBlockSize = kDevCountAt + kDevCountWidth;

// A field that is stamped: where its text lies and where its position text lies.
struct StampedField {
  std::size_t fieldAt;
  std::size_t positionAt;
};

constexpr std::array<StampedField, kInstructionCount + 4> StampedFields() {
  std::array<StampedField, kInstructionCount + 4> f{};
  for (std::size_t n = 1; n <= kInstructionCount; ++n) f[n - 1] = {lineAt(n), linePositionAt(n)};
  f[kInstructionCount] = {kCompanyAt, kCompanyPositionAt};
  f[kInstructionCount + 1] = {kDevCountAt, kDevCountPositionAt};
  f[kInstructionCount + 2] = {kColorAt, kColorPositionAt};
  f[kInstructionCount + 3] = {kHotkeyAt, kHotkeyPositionAt};
  return f;
}

namespace detail {
constexpr void put(std::array<char, kBlockSize>& b, std::size_t at, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) b[at + i] = text[i];
}
}  // namespace detail

// The block as delivered; the position texts hold the delivered values until
// the build step overwrites them with the real positions.
constexpr std::array<char, kBlockSize> DeliveredBlock() {
  std::array<char, kBlockSize> b{};
  detail::put(b, kReceivedFromAt, kReceivedFrom);
  for (std::size_t i = 0; i < kCompanyWidth; i += 10) detail::put(b, kCompanyAt + i, kCompanyPlaceholderStart);
  for (std::size_t n = 1; n <= kInstructionCount; ++n) {
    const char letter = static_cast<char>('A' + n - 1);
    for (std::size_t i = 0; i < kInstructionWidth; i += 2) {
      b[lineAt(n) + i] = 'X';
      b[lineAt(n) + i + 1] = letter;
    }
    std::size_t pos = 181893 + (n - 1) * 62;
    for (std::size_t d = kPositionWidth; d-- > 0; pos /= 10) b[linePositionAt(n) + d] = static_cast<char>('0' + pos % 10);
  }
  detail::put(b, kCompanyPositionAt, "181725");
  detail::put(b, kDevCountPositionAt, "183321");
  detail::put(b, kColorAt, kColorDelivered);
  detail::put(b, kColorPositionAt, "183233");
  detail::put(b, kHotkeyAt, kHotkeyPlaceholder);
  detail::put(b, kHotkeyPositionAt, "183283");
  detail::put(b, kDevCountAt, kDevCountDelivered);
  return b;
}

// Positions must fit in six digits.
inline constexpr std::size_t kLastPosition = 999999;

}  // namespace travlex::layout
