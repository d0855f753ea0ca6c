// F2: the program under test, PROGRAM.DAT.
#include <cstdint>
#include <string>

#include "app/prompts.h"
#include "forms/dat_file.h"
#include "forms/form.h"
#include "forms/forms.h"
#include "forms/executable_facts.h"

namespace travlex {
namespace {

using namespace form;

// P1 to P12 take the values 0 to 11, each its field's index in kFields. kCheckFile sits at
// kFormStep, so a field that leads there is handed to the form's own step, checkFile, not to a
// field.
enum : Step { P1, P2, P3, P4, P5, P6, P7, P8, P9, P10, P11, P12, kCheckFile = kFormStep };

// Values beyond the eleven answers: the file name, shown but not stored.
constexpr int kFileNameValue = static_cast<int>(kProgramAnswerCount);

constexpr std::string_view kFrequencies[] = {"1 - Always", "2 - Sometimes", "3 - Occassionally",
                                             "4 - Never"};
constexpr std::string_view kFrequencyNames[] = {"Always", "Sometimes", "Occassionally", "Never"};
// Each name is padded to 13 places, the length of the longest, so a name written over an earlier,
// longer choice leaves none of it behind.
constexpr std::string_view kFrequencyChosen[] = {"Always       ", "Sometimes    ", "Occassionally",
                                                 "Never        "};
// The window's inside runs from row 13 to 16, four rows for the four entries, and from column 27
// to 45.
constexpr Choice kFrequency{{13, 27, 16, 45, " Occurence "}, kFrequencies, kFrequencyNames, kFrequencyChosen};


// P2 and P3 work as a pair. P2 edits the path in a window over row 3, and Tab or Enter lead to
// kCheckFile. P3 edits the file name checkFile found, a value kept only while the form is open,
// and its help and shell both lead back to P2. P12 ends the form on Enter, while its Tab wraps
// round to P1, as P1's Shift-Tab wraps to P12.
constexpr Field kFields[] = {
    {.id = P1, .prompt = " Enter the application name.", .help = "ProgramName", .row = 2, .column = 21,
     .answer = 0, .width = 40, .tab = P2, .enter = P2, .shiftTab = P12},
    {.id = P2, .prompt = " Enter the drive\\directory and path of the executable that cotains the bug.",
     .help = "ProgramFN", .row = 3, .column = 5, .answer = 1, .width = 70, .classes = 7, .upper = true,
     .after = AfterEdit::TrimPath, .wholeWidth = true, .shell = true,
     .window = {3, 4, 3, 75, " Drive\\directory and path "}, .show = Show::Trimmed, .showRow = 3,
     .showColumn = 14, .tab = kCheckFile, .enter = kCheckFile, .shiftTab = P1},
    {.id = P3, .kind = Kind::Masked, .prompt = " Enter the executable file name that contains the bug.",
     .help = "ProgramFN1", .row = 3, .column = 14, .answer = kFileNameValue, .width = 12,
     .mask = "        .   ", .upper = true, .shell = true, .show = Show::Hidden, .tab = P4, .enter = P4,
     .shiftTab = kCheckFile, .afterHelp = P2, .afterShell = P2, .other = kCheckFile},
    {.id = P4, .prompt = " Enter the executable file name size in bytes.                   F6 - DOS Shell",
     .help = "ProgramSize", .row = 4, .column = 17, .answer = 2, .width = 10, .classes = 2, .shell = true,
     .tab = P5, .enter = P5, .shiftTab = P2},
    {.id = P5, .kind = Kind::Masked,
     .prompt = " Enter the executable file name creation date.                   F6 - DOS Shell",
     .help = "ProgramFCD", .row = 5, .column = 23, .answer = 3, .width = 8, .mask = "  /  /   ", .classes = 2,
     .shell = true, .tab = P6, .enter = P6, .shiftTab = P4},
    {.id = P6, .kind = Kind::Masked,
     .prompt = " Enter the executable file name creation time.                   F6 - DOS Shell",
     .help = "ProgramFCT", .row = 6, .column = 23, .answer = 4, .width = 5, .mask = "  :  ", .classes = 2,
     .shell = true, .tab = P7, .enter = P7, .shiftTab = P5},
    {.id = P7, .kind = Kind::Check,
     .prompt = " Did you use the application without the AUTOEXEC.BAT file? Use 'X'.", .help = "ProgramWOBAT",
     .row = 7, .column = 32, .answer = 5, .width = 1, .tab = P8, .enter = P8, .shiftTab = P6},
    {.id = P8, .kind = Kind::Check,
     .prompt = " Did you use the application without the CONFIG.SYS file? Use 'X'.", .help = "ProgramWOSYS",
     .row = 8, .column = 30, .answer = 6, .width = 1, .tab = P9, .enter = P9, .shiftTab = P7},
    {.id = P9, .kind = Kind::Check, .prompt = " Did the bug occur in the Windows environment? Use 'X'.",
     .help = "ProgramInWin", .row = 9, .column = 23, .answer = 7, .width = 1, .tab = P10, .enter = P10,
     .shiftTab = P8},
    {.id = P10, .kind = Kind::Check, .prompt = " Did the bug occur in the OS/2 environment? Use 'X'.",
     .help = "ProgramInOS2", .row = 10, .column = 20, .answer = 8, .width = 1, .tab = P11, .enter = P11,
     .shiftTab = P9},
    {.id = P11, .kind = Kind::Choice, .prompt = " How often does the bug appear. Select hilighted letter.",
     .help = "ProgramFreq", .row = 11, .column = 27, .answer = 9, .width = 1, .choice = &kFrequency,
     .show = Show::Named, .tab = P12, .enter = P12, .shiftTab = P10, .afterChoice = P12},
    {.id = P12, .prompt = " Provide a general description of the bug.", .help = "ProgramGP", .row = 14,
     .column = 2, .answer = 10, .width = 78, .tab = P1, .enter = kLeave, .shiftTab = P11},
};
// Holds each field's id equal to its index, so a Step of 0 to 11 picks its field out of kFields
// directly.
static_assert(InOrder(kFields));

// Each check label's brackets frame the place its field edits: "Tried Without AUTOEXEC.BAT : " is
// 29 characters from column 2, so "[" falls on column 31 and P7 edits column 32.
constexpr Label kLabels[] = {
    {2, 2, "Application Name :"},
    {3, 2, "File Name :"},
    {4, 2, "Program Size :            bytes"},
    {5, 2, "File Creation Date :"},
    {6, 2, "File Creation Time :"},
    {7, 2, "Tried Without AUTOEXEC.BAT : [ ] yes"},
    {8, 2, "Tried Without CONFIG.SYS : [ ] yes"},
    {9, 2, "Occurs In Windows : [ ] yes"},
    {10, 2, "Occurs In OS/2 : [ ] yes"},
    {11, 2, "Frequency Of Occurence :"},
    {13, 2, "General Problem Description :"},
};

constexpr FormDef kProgramForm{kFields, kLabels, {26, 54, "Program Information Report"}};

constexpr int kMessageTicks = 27;

// The executable named by the path: its size, name, date and time taken from
// the file; back to the path when there is no such file.
Step checkFile(FormRun& run, Step) {
  // Reached whenever a field step leads to kCheckFile, and its Step argument is unused. It fills
  // the answers from the file itself and sends the tester on to P3 to confirm the name, or back to
  // P2 on failure.
  App& app = run.app;
  auto& v = run.values;
  // The path answer is blank-padded to 70 places, so its trailing blanks are cut before the
  // lookup.
  const ExecutableFacts facts = ExamineExecutable(app.scr, Trimmed(v[1]));
  if (!facts.exists) {
    Notice(app, "ERROR: Invalid filename.", kMessageTicks);
    return P2;
  }
  // The size is stored before the name is checked, so it stays even when the second notice sends
  // the tester back.
  v[2] = facts.size;
  if (!facts.fileName) {
    Notice(app, "ERROR: Invalid drive\\path or filename.", kMessageTicks);
    return P2;
  }
  // The name goes into the extra value P3 edits, never into PROGRAM.DAT.
  v[static_cast<std::size_t>(kFileNameValue)] = *facts.fileName;
  v[3] = facts.date;
  v[4] = facts.time;
  const uint8_t shown = app.colors.ColorMainHilite;
  // The values go where P4, P5 and P6 edit them, with the size padded to P4's 10 places, because
  // the form is not drawn again.
  WriteAt(app.scr, Padded(v[2], 10), 4, 17, shown);
  WriteAt(app.scr, v[3], 5, 23, shown);
  WriteAt(app.scr, v[4], 6, 23, shown);
  return P3;
}

}  // namespace

void ProgramForm(App& app) {
  BeginForm(app);
  LoadProgramFile(app);
  FormRun run{app, kProgramForm, app.state.programAnswers, checkFile};
  // One more value than the file holds gives P3's file name a place. It starts empty and is
  // dropped again before the answers are saved.
  run.values.resize(kProgramAnswerCount + 1);
  DrawForm(run);
  RunFields(run, P1);
  run.values.resize(kProgramAnswerCount);
  app.state.programAnswers = run.values;
  // A failed save is only reported: EndForm still runs and the answers stay in app.state.
  if (const int error = SaveProgramFile(app)) TellUnwritten(app, "PROGRAM.DAT", error);
  EndForm(app);
}

}  // namespace travlex
