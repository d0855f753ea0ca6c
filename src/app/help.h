// Topic help from TRAVLEX.HLP: a plain-text file in which a line starting
// with "^" names the topic whose text follows it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"
#include "screen/screen.h"

namespace travlex {

inline constexpr std::size_t kHelpMaxLines = 125;  // lines of one topic that are shown
inline constexpr std::size_t kHelpTextWidth = 61;  // characters of a file line that are shown
inline constexpr std::string_view kHelpTitle = " Zept Report Help ";

// A topic as the viewer shows it: each display line is a blank, then the
// first 61 characters of the file's line padded to 61.
struct HelpTopic {
  bool found = false;
  std::vector<std::string> lines;
};

// A topic name as it is compared: characters of code 32 or less removed at
// both ends, letters in capitals.
std::string HelpTopicKey(std::string_view name);

// Looks `topic` up in the contents of a help file (CR LF, LF or CR line ends;
// a Ctrl-Z ends the file). The first topic of that name wins; its text ends
// at the next marker line, at the end of the file or after 125 lines.
HelpTopic FindHelpTopic(std::string_view fileBytes, std::string_view topic);

// The viewer: status, help and help-hilite attributes, title attribute, title,
// topic, file name. Leaves the screen as it found it.
void HelpViewer(Screen& s, uint8_t statusAttr, uint8_t helpAttr, uint8_t hiliteAttr, int titleAttr,
                std::string_view title, std::string_view topic, std::string_view fileName);

// What every F1 calls: DataDrive:\ZEPT\TRAVLEX.HLP in the help colours.
void ShowHelp(App& app, std::string_view topic);

}  // namespace travlex
