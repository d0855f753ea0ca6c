/*
 * Holds the usage text and decides when the command line asks for it or for the version instead of
 * starting the program.
 */
#include "core/usage.h"

namespace travlex {

namespace {

// A raw literal, so the backslashes of the setup switches are written once and printed as they
// stand.
constexpr std::string_view kUsage = R"(Usage: TRAVLEX.EXE [/R | \SETCOMPANY | \SETCOLOR | \SETDEVELOPER | \SETHOTKEY]
       TRAVLEX.EXE --help | -h | --version

TRAVLEX writes problem reports for the developer of a program under test:
forms about the program and the test machine, the developer's questions and
three free texts, assembled into one report file, ZEPT.RPT.

Run modes (the whole command tail counts; lower-case letters do too):
  (none)          the main menu: F1 help, F10 creates the report, F9 ends
  /R              resident: your shell comes back and TRAVLEX comes up over
                  whatever runs there when you press the hotkey
  anything else   the main menu, as with none

Setup switches, for the developer who hands TRAVLEX out (each writes its
setting into TRAVLEX.EXE itself, then ends; quote the backslash in a shell):
  \SETCOMPANY     company name, address and phone on the main menu
  \SETCOLOR       screen colours
  \SETDEVELOPER   the developer's questions
  \SETHOTKEY      the resident hotkey

Resident hotkey: Ctrl+] unless TRAVLEX_FALLBACK_HOTKEY names another control
key (Ctrl+G, C-g or ^G). Terminals that report every key press and release
(the kitty keyboard protocol) also take the hotkey set with \SETHOTKEY, at
first Both SHIFT keys and SPACE BAR.

Drives: TRAVLEX_DRIVE_<LETTER>=DIR makes DIR the drive <LETTER>:. By default
C: is the parent of the directory holding TRAVLEX.EXE, and Z: is /.

Data: start TRAVLEX.EXE in its own directory, C:\ZEPT. The forms' files
(TESTER.DAT, PROGRAM.DAT, DEV.DAT), the free texts (*.TMP) and the report
ZEPT.RPT with its earlier copies ZEPT.<number> are kept there, beside
TRAVLEX.EXE and its help file TRAVLEX.HLP; C:\AUTOEXEC.BAT and C:\CONFIG.SYS
go into the report.
)";

}  // namespace

// The view points into a constant with static storage, so it stays valid for the whole run.
std::string_view UsageText() { return kUsage; }

// Matching is exact and case-sensitive, so "--HELP" is not recognised.
std::optional<std::string> InformationAsked(const std::vector<std::string_view>& args,
                                            std::string_view version) {
  // Only a single argument is answered; "--help -h", or no argument at all, gives nullopt.
  if (args.size() != 1) return std::nullopt;
  if (args[0] == "--help" || args[0] == "-h") return std::string(kUsage);
  // The version line ends in a newline, as the usage text does.
  if (args[0] == "--version") return "TRAVLEX " + std::string(version) + "\n";
  return std::nullopt;
}

}  // namespace travlex
