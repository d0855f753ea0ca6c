// ZEPT.MD beside ZEPT.RPT: the report just stored, as Markdown with the
// facts TRAVLEX collects, the previous ZEPT.MD kept under the previous
// report's number.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "app/app.h"

namespace travlex {

// The 8.3 name an earlier ZEPT.MD is kept under: "ZEP" and the report's
// number in five digits ("ZEP00007.MD"); a negative number as "ZE-00007.MD".
std::string MarkdownArchiveName(int number);

// The largest ZEPT.RPT read back for its twin; a larger one (system files of
// many megabytes) gets no twin, and that is told.
inline constexpr std::size_t kLargestTwinSource = 32u << 20;

// After the report flow stored a new ZEPT.RPT: moves an existing ZEPT.MD to
// the archive name of `previousNumber` (the number the previous ZEPT.RPT was
// archived under; without one, the number before the new report's) and
// writes the new ZEPT.MD, atomically. ZEPT.RPT is only read. A failure is
// told on row 18, naming the file; an empty report (the builder had no data)
// makes no twin.
void StoreMarkdownTwin(App& app, std::optional<int> previousNumber);

}  // namespace travlex
