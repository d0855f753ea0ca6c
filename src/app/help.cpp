#include "app/help.h"

#include <optional>

#include "screen/window.h"

namespace travlex {
namespace {

constexpr int kNoticeRow = 20;
constexpr int kNoticeTicks = 27;  // about one and a half seconds
constexpr int kListTop = 5;
constexpr int kListLeft = 8;
constexpr int kListBottom = 18;
constexpr int kListShadow = -3;
constexpr int kHelpColorNumber = 5;  // its value is the title colour

void Notice(Screen& s, std::string_view message, uint8_t statusAttr) {
  std::string noKeys;
  STATMSG(s, message, noKeys, kNoticeRow, statusAttr, statusAttr, kNoticeTicks);
}

// The whole file through DOS; nullopt when it cannot be read.
std::optional<std::string> ReadHelpFile(Screen& s, std::string_view fileName) {
  // Many times the size of any help file: a larger one is not read whole.
  constexpr std::size_t kLargest = 4 << 20;
  WholeFile file = ReadWholeFile(s, fileName, kLargest);
  if (file.error) return std::nullopt;
  return std::move(file.bytes);
}

}  // namespace

void HelpViewer(Screen& s, uint8_t statusAttr, uint8_t helpAttr, uint8_t hiliteAttr, int titleAttr,
                std::string_view title, std::string_view topic, std::string_view fileName) {
  if (!FileExists(s, fileName)) {
    Notice(s, "ERROR: Help Missing.", statusAttr);
    return;
  }
  if (HelpTopicKey(topic).empty()) return;
  const std::optional<std::string> content = ReadHelpFile(s, fileName);
  if (!content) {
    Notice(s, "ERROR: Help Missing.", statusAttr);
    return;
  }
  const HelpTopic help = FindHelpTopic(*content, topic);
  if (!help.found) {
    Notice(s, "ERROR: Topic not found.", statusAttr);
    return;
  }
  if (help.lines.empty()) return;

  const CellBuffer screen = SavePage(s, 0);
  WriteAt(s, std::string(80, ' '), 25, 1, statusAttr);
  PickList(s, help.lines, kListTop, kListLeft, kListBottom, helpAttr, helpAttr, hiliteAttr, titleAttr,
           std::string(title), kListShadow);
  RestorePage(s, screen, 0);
}

void ShowHelp(App& app, std::string_view topic) {
  const ColorRoles& c = app.colors;
  HelpViewer(app.scr, c.ColorStatus, c.ColorHelp, c.ColorHelpHilite,
             app.cfg.colorNumber[kHelpColorNumber], kHelpTitle, topic, app.dataFile("TRAVLEX.HLP"));
}

}  // namespace travlex
