// Small text, record and system helpers shared by forms, editor and windows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "screen/screen.h"

namespace travlex {

void WaitRetraces(Screen& s, int32_t n);
int CoprocessorType();  // 0 none, 1 8087, 2 80287, 3 80387 or later
void ProperCase(std::string& text);
void ReverseText(std::string& text);
int FindLast(std::string_view text, std::string_view find);  // 1-based, 0 when absent
// mode bit 2 trims trailing, bit 1 leading characters of code 32 or less;
// leading trimming moves the kept characters to the front in place.
int TrimmedLength(std::string& text, int mode);
int FirstBadChar(std::string_view text, int classes);  // 1-based, 0 when none
void UpperInPlace(std::string& text);

// A block of equal-size records numbered from 1 (the editor's line store).
// `offset` is the byte offset of record 1 inside the block.
using RecordBlock = std::vector<uint8_t>;
void GetRecord(const RecordBlock& block, std::size_t offset, int n, std::string& buffer);
void PutRecord(RecordBlock& block, std::size_t offset, int n, std::string_view buffer);
void DeleteRecord(RecordBlock& block, std::size_t offset, int i, int size, int n);
void OpenRecordGap(RecordBlock& block, std::size_t offset, int i, int size, int n);

}  // namespace travlex
