// The parameters of a control sequence (between ESC [ and the final byte):
// an optional private marker, then fields split by ';' and sub-fields by
// ':'. The one reader of them for every stream: keys from the terminal,
// the terminal's answers and the program's output.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace travlex {

struct CsiParams {
  static constexpr int kFields = 4;
  static constexpr int kSubs = 16;
  // Larger numbers read as this one, which no sequence uses.
  static constexpr int kMaxValue = 100'000'000;

  char marker = 0;  // '<' '=' '>' '?' before the numbers, 0 for none
  int fields = 1;
  std::array<std::array<int, kSubs>, kFields> value{};  // -1: absent
  std::array<int, kFields> subs{};

  // The number, or `fallback` when it is absent.
  int get(int field, int sub, int fallback) const {
    if (field >= fields || sub >= subs[field]) return fallback;
    const int v = value[field][sub];
    return v < 0 ? fallback : v;
  }
  // The largest number given anywhere, -1 for none.
  int largest() const;
};

// ESC [ ? ... c: the terminal's device attributes, with as many fields as
// it has attributes (more than CsiParams holds).
bool IsDeviceAttributesAnswer(std::string_view params, char final);

// Nullopt for intermediate bytes, a marker anywhere but first, or more
// fields or sub-fields than CsiParams holds.
std::optional<CsiParams> SplitCsiParams(std::string_view s);

}  // namespace travlex
