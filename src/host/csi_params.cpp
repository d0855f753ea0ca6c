/*
 * Splits control-sequence parameter bytes into a CsiParams grid. SplitCsiParams starts with one
 * field holding one absent value, then adds a field on ';' and a sub-field on ':'.
 */
#include "host/csi_params.h"

#include <algorithm>

namespace travlex {

int CsiParams::largest() const {
  int most = -1;
  for (int f = 0; f < fields; ++f) {
    for (int s = 0; s < subs[f]; ++s) most = std::max(most, value[f][s]);
  }
  return most;
}

bool IsDeviceAttributesAnswer(std::string_view params, char final) {
  if (final != 'c' || params.empty() || params[0] != '?') return false;
  return params.find_first_not_of("0123456789;:", 1) == std::string_view::npos;
}

std::optional<CsiParams> SplitCsiParams(std::string_view s) {
  CsiParams p;
  if (!s.empty() && s[0] >= '<' && s[0] <= '?') {
    p.marker = s[0];
    s.remove_prefix(1);
  }
  p.subs[0] = 1;
  p.value[0][0] = -1;
  for (char c : s) {
    const int f = p.fields - 1;
    if (c >= '0' && c <= '9') {
      int& v = p.value[f][p.subs[f] - 1];
      // An absent value (-1) becomes 0 at its first digit, so "12" gives 1, then 12. The clamp
      // keeps v*10 within int, since 100,000,000*10+9 still fits.
      v = v < 0 ? 0 : v;
      v = std::min(CsiParams::kMaxValue, v * 10 + (c - '0'));
    } else if (c == ':') {
      if (p.subs[f] == CsiParams::kSubs) return std::nullopt;
      p.value[f][p.subs[f]++] = -1;
    } else if (c == ';') {
      if (p.fields == CsiParams::kFields) return std::nullopt;
      p.subs[p.fields] = 1;
      p.value[p.fields][0] = -1;
      ++p.fields;
    } else {
      return std::nullopt;
    }
  }
  return p;
}

}  // namespace travlex
