// F3: the tester and the test machine, TESTER.DAT.
#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "app/tester_file.h"
#include "forms/dat_file.h"
#include "forms/form.h"
#include "forms/forms.h"
#include "screen/helpers.h"

namespace travlex {
namespace {

using namespace form;

// T1 to T33 take the values 0 to 32. Every field's answer index is its id, so the answers keep the
// order of the fields, which is the line order of TESTER.DAT.
enum : Step {
  T1, T2, T3, T4, T5, T6, T7, T8, T9, T10, T11, T12, T13, T14, T15, T16, T17,
  T18, T19, T20, T21, T22, T23, T24, T25, T26, T27, T28, T29, T30, T31, T32, T33
};

// Used by the memory field T13 and the hard-drive size field T17, the two numbers that may be
// typed as fractions.
constexpr int kNoLetters = charclass::kDigit | charclass::kOther;  // ".64", never "640k"
// Thirteen places, the width Phone gives every phone field; the blanks are the places the digits
// go into.
constexpr std::string_view kPhoneMask = "(   )   -    ";

constexpr std::string_view kCpus[] = {"1 - 8086   ", "2 - 8088   ", "3 - 80286SX", "4 - 80286  ", "5 - 80386SX",
                                      "6 - 80386  ", "7 - 80486SX", "8 - 80486  ", "9 - 80586  "};
// These names fit in seven places each, so kCpu uses them both when the form opens and after a
// choice.
constexpr std::string_view kCpuNames[] = {"8086   ", "8088   ", "80286SX", "80286  ", "80386SX",
                                          "80386  ", "80486SX", "80486  ", "80586  "};
constexpr std::string_view kDrives[] = {"1 - None   ", "2 - 5.25DD ", "3 - 5.25HD ", "4 - 3.5 DD ", "5 - 3.5 HD "};
// Drive names are shown one way when the form opens and another, each padded to seven places,
// after a choice.
constexpr std::string_view kDriveNames[] = {"None", "5.25 DD", "5.25 HD", "3.5  DD", "3.5  HD"};
constexpr std::string_view kDriveChosen[] = {"None   ", "5.25DD ", "5.25HD ", "3.5 DD ", "3.5 HD "};
constexpr std::string_view kMonitors[] = {"1 - B&W ", "2 - Mono", "3 - Hercules", "4 - CGA ",
                                          "5 - EGA ",  "6 - VGA ",  "7 - SVGA"};
constexpr std::string_view kMonitorNames[] = {"B&W", "Mono", "Hercules", "CGA", "EGA", "VGA", "SVGA"};
constexpr std::string_view kMonitorChosen[] = {"B&W      ", "Mono     ", "Hercules ", "CGA      ",
                                               "EGA      ", "VGA      ", "SVGA     "};

// Each window is as tall as its list. The CPU window runs from row 13 to 21 for nine entries, the
// drive windows have five rows for five, and the monitor window has rows 8 to 14 for seven. The
// 'B' window sits one row below the 'A' one.
constexpr Choice kCpu{{13, 27, 21, 45, " CPU type "}, kCpus, kCpuNames, kCpuNames};
constexpr Choice kDriveA{{4, 60, 8, 72, " 'A' Drv "}, kDrives, kDriveNames, kDriveChosen};
constexpr Choice kDriveB{{5, 60, 9, 72, " 'B' Drv "}, kDrives, kDriveNames, kDriveChosen};
constexpr Choice kMonitor{{8, 58, 14, 70, " Monitor "}, kMonitors, kMonitorNames, kMonitorChosen};

struct Place {
  int row, column;
};

// A plain text field whose answer is its own id and whose Tab and Enter both lead to next.
constexpr Field Text(Step id, std::string_view prompt, std::string_view help, Place at, int width, int classes,
                     AfterEdit after, Step next, Step back, bool upper = false) {
  return {.id = id, .prompt = prompt, .help = help, .row = at.row, .column = at.column, .answer = id,
          .width = width, .classes = classes, .upper = upper, .after = after, .tab = next, .enter = next,
          .shiftTab = back};
}

// Tab and Enter can lead apart here: the home phone's Tab goes on to the work phone T6, while its
// Enter opens the call question T5.
constexpr Field Phone(Step id, std::string_view prompt, std::string_view help, int row, Step tab, Step enter,
                      Step back) {
  return {.id = id, .kind = Kind::Masked, .prompt = prompt, .help = help, .row = row, .column = 2, .answer = id,
          .width = 13, .mask = kPhoneMask, .classes = charclass::kDigit, .tab = tab, .enter = enter,
          .shiftTab = back};
}

// "Can we call you": a one-letter question in a small window beside the phone.
constexpr Field Call(Step id, std::string_view prompt, std::string_view help, int row, Step phone, Step next) {
  // No Tab is given, so Tab stays on the field. Enter goes on, and Esc returns to the phone
  // instead of leaving the form. The window spans columns 51 to 53 around column 52, where the
  // letter is typed.
  return {.id = id, .kind = Kind::Check, .prompt = prompt, .help = help, .row = row, .column = 52, .answer = id,
          .width = 1, .upper = true, .accepted = "XY ", .shownAfterHelp = true, .window = {row, 51, row, 53, ""}, .show = Show::Hidden,
          .enter = next, .esc = phone};
}

constexpr Field Device(Step id, std::string_view prompt, std::string_view help, Place at, Step tab,
                       Step maker, Step withoutMaker, Step back) {
  // Enter leads to the maker only on an X answer and past it otherwise, while Tab always passes
  // it. For the modem, T24, an X and Enter open T25, and a blank and Enter go to T26.
  return {.id = id, .kind = Kind::Check, .prompt = prompt, .help = help, .row = at.row, .column = at.column,
          .answer = id, .width = 1, .tab = tab, .enter = withoutMaker, .shiftTab = back, .enterIfX = maker};
}

constexpr Field Listed(Step id, std::string_view prompt, std::string_view help, const Choice& c, Place value,
                       Step next, Step chosen, Step back) {
  // afterChoice lets a picked digit lead elsewhere than Tab or Enter. The monitor list T19 goes to
  // T22 on either key but to its maker T20 after a choice.
  return {.id = id, .kind = Kind::Choice, .prompt = prompt, .help = help, .row = value.row,
          .column = value.column, .answer = id, .width = 1, .choice = &c, .show = Show::Named, .tab = next,
          .enter = next, .shiftTab = back, .afterChoice = chosen};
}

// A maker asked in a window over row 13, opened from the field before it.
constexpr Field Maker(Step id, std::string_view title, std::string_view prompt, std::string_view help,
                      AfterEdit after, Step opener, Step next) {
  // The 40-place answer at column 20 fits inside the window's columns 19 to 60. Esc returns to the
  // field that opened it, and with no Tab given, Tab stays.
  return {.id = id, .prompt = prompt, .help = help, .row = 13, .column = 20, .answer = id, .width = 40,
          .after = after, .window = {13, 19, 13, 60, title}, .show = Show::Hidden, .enter = next, .esc = opener};
}

constexpr AfterEdit kPC = AfterEdit::ProperCase;
constexpr AfterEdit kAsTyped = AfterEdit::None;

// Some makers are reached only from the field before them. T17 leads to T18 on Enter but skips it
// on Tab, and the monitor maker T20 is followed by the card maker T21. T32 ends the form on Enter
// without an X, but with one T33 comes first and its Enter ends the form. T1's Shift-Tab wraps to
// T32.
constexpr Field kFields[] = {
    Text(T1, " Enter the Zept Tester's name.", "TstrName", {3, 2}, 40, -1, kPC, T2, T32),
    Text(T2, " Enter the Zept Tester's home address.", "TstrAddress", {5, 2}, 40, -1, kPC, T3, T1),
    Text(T3, " Enter the Zept Tester's City, State, and Zip.", "TstrCtyStZip", {7, 2}, 40, -1, kPC, T4, T2),
    Phone(T4, " Enter the Zept Tester's home phone.", "TstrHmPhone", 9, T6, T5, T3),
    Call(T5, " Can we call you at home. Use 'X' or 'Y' for yes.", "TstrHmPhoneCC", 9, T4, T6),
    Phone(T6, " Enter the Zept Tester's work phone.", "TstrWkPhone", 11, T8, T7, T4),
    Call(T7, " Can we call you at work. Use 'X' or 'Y' for yes.", "TstrWkPhoneCC", 11, T6, T8),
    Phone(T8, " Enter the Zept Tester's FAX number.", "TstrFax", 13, T9, T9, T6),
    Listed(T9, " What type of computer do you have.", "TstrType", kCpu, {14, 16}, T10, T10, T8),
    Text(T10, " Enter your computer's brand name.", "TstrTypeMake", {16, 2}, 40, -1, kAsTyped, T11, T9),
    Text(T11, " Enter the computer's BIOS maker.", "TstrSysBIOS", {17, 16}, 20, -1, kAsTyped, T12, T10),
    {.id = T12, .kind = Kind::Masked, .prompt = " Enter the computer's BIOS date.", .help = "TstrSysBIOSDate",
     .row = 18, .column = 16, .answer = T12, .width = 8, .mask = "  -  -   ", .classes = charclass::kDigit,
     .tab = T13, .enter = T13, .shiftTab = T11},
    Text(T13, " Enter amount of system RAM in megabytes. (i.e. 640k = .64 / 2048 = 2)", "TstrMem", {20, 23}, 3,
         kNoLetters, kAsTyped, T14, T12),
    Text(T14, " Enter the memory manager and version number that you used to test this app.", "TstrMemMan",
         {22, 2}, 40, -1, kAsTyped, T15, T13),
    Listed(T15, " What type of 'A' floppy drive.", "TstADrive", kDriveA, {2, 60}, T16, T16, T14),
    Listed(T16, " What type of 'B' floppy drive.", "TstBDrive", kDriveB, {3, 60}, T17, T17, T15),
    {.id = T17, .prompt = " Enter the computer's harddrive size in megabytes.", .help = "TstrDriveSize",
     .row = 4, .column = 60, .answer = T17, .width = 4, .classes = kNoLetters, .tab = T19, .enter = T18,
     .shiftTab = T16},
    Maker(T18, " HD maker and type controller ", " Enter the maker of the harddrive and type of interface.",
          "TstrDrive", kAsTyped, T17, T19),
    Listed(T19, " What is the type of monitor you used for testing.", "TstMType", kMonitor, {6, 58}, T22, T20,
           T17),
    Maker(T20, " Monitor maker ", " Enter the maker of the monitor.", "TstMTypeMake", kAsTyped, T19, T21),
    Maker(T21, " Monitor card maker ", " Enter the maker of the monitor card.", "TstrMonCardMake", kAsTyped, T19,
          T22),
    Text(T22, " Enter the operating system and version.", "TstrOpSys", {7, 62}, 10, -1, kAsTyped, T23, T19, true),
    Text(T23, " Enter the harddrive compression program and version, if used.", "TstrFileCompress", {9, 43}, 35,
         -1, kAsTyped, T24, T22),
    Device(T24, " Do you have a modem? Use 'X'.", "TstrModem", {10, 52}, T26, T25, T26, T23),
    Maker(T25, " Maker and baud rate ", " Enter the maker of the modem and normal baud rate.", "TstrModemType",
          kPC, T24, T26),
    Device(T26, " Do you have a Mouse? Use 'X'.", "TstrMouse", {11, 52}, T28, T27, T28, T24),
    Maker(T27, " Mouse maker ", " Enter the maker of the mouse.", "TstrMouseType", kPC, T26, T28),
    Device(T28, " Do you have a fax card? Use 'X'.", "TstrFaxC", {12, 50}, T30, T29, T30, T26),
    Maker(T29, " Maker of FAX card ", " Enter the maker of the fax card.", "TstrFaxType", kPC, T28, T30),
    Device(T30, " Do you have a scanner? Use 'X'.", "TstrScanner", {13, 54}, T32, T31, T32, T28),
    Maker(T31, " Maker of scanner ", " Enter the maker of the Scanner.", "TstrScannerType", kPC, T30, T32),
    Device(T32, " Do you have any other devices? Use 'X'.", "TstrOther", {14, 52}, T1, T33, kLeave, T30),
    Maker(T33, " Maker of additional card ", " Enter a description of the additional card.", "TstrOtherType", kPC,
          T32, kLeave),
};
static_assert(InOrder(kFields));
// One field for each answer, so copying the values back fills every answer.
static_assert(std::size(kFields) == kTesterAnswerCount);

// Dots mark a field's places. "System Memory Size : " is 21 characters from column 2, so its three
// dots start at column 23, where T13 edits its 3 places. The hard-drive size lines up at column 60
// the same way.
constexpr Label kLabels[] = {
    {2, 2, "Name :"},
    {4, 2, "Address :"},
    {6, 2, "City, State, and Zip :"},
    {8, 2, "Home Phone :"},
    {10, 2, "Work Phone :"},
    {12, 2, "Fax Phone :"},
    {14, 2, "System Type :"},
    {15, 2, "System Maker :"},
    {17, 2, "System Bios :"},
    {18, 2, "System Date :"},
    {19, 2, "Math coprocessor :"},
    {20, 2, "System Memory Size : ... meg"},
    {21, 2, "System Memory Manager :"},
    {2, 43, "Type Drive 'A' :"},
    {3, 43, "Type Drive 'B' :"},
    {4, 43, "Harddrive Size : .... meg"},
    {6, 43, "Monitor Type :"},
    {7, 43, "Operating System :"},
    {8, 43, "File Compression :"},
    {10, 43, "Modem : [ ] yes"},
    {11, 43, "Mouse : [ ] yes"},
    {12, 43, "Fax : [ ] yes"},
    {13, 43, "Scanner : [ ] yes"},
    {14, 43, "Other : [ ] yes"},
};

constexpr FormDef kTesterForm{kFields, kLabels, {46, 73, "Tester Information Report"}};

constexpr std::string_view kCoprocessors[] = {"None", "8087", "80287", "80387"};

// The value goes after the "Math coprocessor :" label, which ends at column 19. It is only shown
// and never kept among the answers, and a type outside 0 to 3 leaves the place blank.
void showCoprocessor(App& app) {
  const int type = CoprocessorType();
  if (type < 0 || type >= static_cast<int>(std::size(kCoprocessors))) return;
  WriteAt(app.scr, kCoprocessors[type], 19, 21, app.colors.ColorMainHilite);
}

}  // namespace

// The coprocessor is written after DrawForm, which clears the screen. The fields edit a copy of
// the answers that is copied back once RunFields returns. A failed save is only reported, and
// EndForm still runs.
void TesterForm(App& app) {
  BeginForm(app);
  LoadTesterFile(app);
  auto& answers = app.state.tester.answers;
  FormRun run{app, kTesterForm, std::vector<std::string>(answers.begin(), answers.end())};
  DrawForm(run);
  showCoprocessor(app);
  RunFields(run, T1);
  std::copy(run.values.begin(), run.values.end(), answers.begin());
  if (const int error = SaveTesterAnswers(app)) TellUnwritten(app, "TESTER.DAT", error);
  EndForm(app);
}

}  // namespace travlex
