/*
 * Finds a code's description by exact text match, in list order.
 */
#include "app/hotkey_names.h"

namespace travlex {

std::string HotkeyDescription(std::string_view code) {
  for (const HotkeyChoice& choice : kHotkeyChoices) {
    if (choice.code == code) return std::string(choice.description);
  }
  return "";
}

}  // namespace travlex
