// The forms' .DAT files: one answer per line, exactly as held, CR LF.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"

namespace travlex {

inline constexpr std::size_t kProgramAnswerCount = 11;

// Lines 1..count of DataDrive:\ZEPT\<name> as stored, each cut at
// kDatLineWidth; lines the file lacks come back empty, lines past count are
// never read. nullopt when the file cannot
// be read.
std::optional<std::vector<std::string>> ReadDatFile(App& app, std::string_view name, std::size_t count);
// Tells the tester for a moment that DataDrive:\ZEPT\<name> could not be
// written and that the answers are still held.
void TellUnwritten(App& app, std::string_view name, int error);

// PROGRAM.DAT into app.state.programAnswers (always eleven afterwards). A
// missing file gives empty answers; answers that could not be written are
// kept instead of the older file.
void LoadProgramFile(App& app);
// PROGRAM.DAT written anew from app.state.programAnswers; 0 or an error code.
int SaveProgramFile(App& app);

}  // namespace travlex
