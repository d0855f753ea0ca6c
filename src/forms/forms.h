// The data-entry forms behind F2, F3 and F8, and the developer's
// instruction-line editor of "\SETDEVELOPER".
#pragma once

#include "app/app.h"

namespace travlex {

void ProgramForm(App& app);        // F2: PROGRAM.DAT
void TesterForm(App& app);         // F3: TESTER.DAT with the submission counter
void DeveloperForm(App& app);      // F8: DEV.DAT
void InstructionEditor(App& app);  // "\SETDEVELOPER": the questions inside TRAVLEX.EXE

// Answers to the developer's questions held because DEV.DAT could not be
// written: are there any, and writing them again (0 or the error; held no
// longer once written).
bool DevAnswersUnsaved(const App& app);
[[nodiscard]] int SaveHeldDevAnswers(App& app);

}  // namespace travlex
