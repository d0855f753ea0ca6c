// A stored report read back into its fields: what ZEPT.RPT says, value by
// value, as the report builder wrote it (trailing blanks of padded answers
// kept; a line written as "." reads back as empty).
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace travlex {

// One labelled value of the tester or program section, by the stable name
// the exports use.
struct ReportFieldName {
  std::string_view key;    // JSON and database name
  std::string_view title;  // Markdown row title
};

inline constexpr std::array<ReportFieldName, 34> kTesterFieldNames = {{
    {"name", "Name"},
    {"address", "Address"},
    {"cityStateZip", "City, state and ZIP"},
    {"homePhone", "Home phone"},
    {"homePhoneCanCall", "Home phone: may be called"},
    {"workPhone", "Work phone"},
    {"workPhoneCanCall", "Work phone: may be called"},
    {"faxPhone", "Fax phone"},
    {"systemType", "System type"},
    {"systemMake", "System make"},
    {"systemBios", "System BIOS"},
    {"systemBiosDate", "System BIOS date"},
    {"mathCoprocessor", "Math coprocessor"},
    {"systemMemoryMeg", "System memory (MB)"},
    {"memoryManager", "Memory manager"},
    {"floppyA", "Floppy drive A:"},
    {"floppyB", "Floppy drive B:"},
    {"harddriveSizeMeg", "Hard drive size (MB)"},
    {"harddriveType", "Hard drive type"},
    {"monitorType", "Monitor type"},
    {"monitorMaker", "Monitor maker"},
    {"monitorCardMaker", "Monitor card maker"},
    {"operatingSystem", "Operating system"},
    {"fileCompression", "File compression"},
    {"modem", "Modem"},
    {"modemType", "Modem type"},
    {"mouse", "Mouse"},
    {"mouseType", "Mouse type"},
    {"fax", "Fax"},
    {"faxType", "Fax type"},
    {"scanner", "Scanner"},
    {"scannerType", "Scanner type"},
    {"other", "Other device"},
    {"otherType", "Other device type"},
}};

inline constexpr std::array<ReportFieldName, 11> kProgramFieldNames = {{
    {"applicationName", "Application"},
    {"programName", "Executable"},
    {"fileSizeBytes", "Size (bytes)"},
    {"fileDate", "File date"},
    {"fileTime", "File time"},
    {"triedWithoutAutoexec", "Tried without AUTOEXEC.BAT"},
    {"triedWithoutConfigSys", "Tried without CONFIG.SYS"},
    {"occursInWindows", "Occurs in Windows"},
    {"occursInOs2", "Occurs in OS/2"},
    {"occurs", "How often"},
    {"description", "Problem in one line"},
}};

enum ProgramField : std::size_t { kApplicationName, kProgramName, kProgramDescription = 10 };

struct DeveloperAnswer {
  std::string question;
  std::string answer;
};

// Whether DEV.DAT took part: absent, present without a section (empty file
// or no questions set), or the section with its answers.
enum class DeveloperSection { Absent, Empty, Written };

struct ReportRecord {
  std::string notice;   // the copyright line, as written
  std::string company;
  std::string date;     // mm-dd-yyyy
  std::string time;     // hh:mm:ss
  int number = 0;
  std::array<std::string, kTesterFieldNames.size()> tester;
  std::array<std::string, kProgramFieldNames.size()> program;
  DeveloperSection developerSection = DeveloperSection::Absent;
  std::vector<DeveloperAnswer> answers;
  std::vector<std::string> problem;
  std::vector<std::string> correctiveAction;
  std::vector<std::string> recommendation;
  std::vector<std::string> autoexecBat;
  std::optional<std::vector<std::string>> configSys;  // nullopt: the machine had none
};

}  // namespace travlex
