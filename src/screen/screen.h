// Screen, keyboard, timing and file primitives over the machine. Every
// screen of the program draws through these; coordinates are 1-based.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/machine.h"
#include "screen/edit_defaults.h"

namespace travlex {


// Ends the program from anywhere below the main loop (throws ProgramEnd).
[[noreturn]] void EndProgram(int code = 0);

// Screen-layer state kept between calls, beside the machine it draws on.
struct Screen {
  explicit Screen(Machine& machine) : pc(machine) {}
  Machine& pc;
  bool blinkState = false;  // as last set by SetBlink
  EditDefaults edit;        // field editor defaults (SetEditDefaults)
};

// ---- Screen ----
void WriteAt(Screen& s, std::string_view text, int row, int column, uint8_t attr, int page = 0);
uint8_t ColorAttr(int foreground, int background);
struct ColorPair {
  int foreground = 0;
  int background = 0;
};
ColorPair SplitAttr(const Screen& s, uint8_t attr);
void SetBlink(Screen& s, bool on);
void FillAttr(Screen& s, int top, int left, int bottom, int right, uint8_t attr, int page = 0);
int BoxCells(int top, int left, int bottom, int right);  // -1 when inverted
// A saved rectangle: one word per cell, low byte character, high byte attribute.
using CellBuffer = std::vector<uint16_t>;
CellBuffer SaveBox(Screen& s, int top, int left, int bottom, int right, int page = 0);
void RestoreBox(Screen& s, const CellBuffer& cells, int top, int left, int bottom, int right,
                int page = 0);
CellBuffer SavePage(Screen& s, int page);
void RestorePage(Screen& s, const CellBuffer& cells, int page);
void CopyPage(Screen& s, int from, int to);
bool IsColorDisplay(const Screen& s);
struct CursorSetting {
  std::optional<int> row, column;
  std::optional<bool> visible;
  std::optional<int> firstLine, lastLine;
};
void SetCursor(Screen& s, const CursorSetting& c);
struct CursorPlace {
  int row = 1, column = 1;
};
// Where the hardware cursor of the visible page stands, 1-based.
CursorPlace GetCursorPlace(const Screen& s);
// The BIOS video mode: 7 on a monochrome adapter, 3 on a colour one.
int VideoMode(const Screen& s);
// Reads one cell of a page (tests and save logic).
uint8_t CharAt(const Screen& s, int row, int column, int page = 0);
uint8_t AttrAt(const Screen& s, int row, int column, int page = 0);
// Clears the whole screen (page 0) to blanks in attr, cursor to row 1, column 1.
void ClearScreen(Screen& s, uint8_t attr);

// ---- Keyboard and time ----
void FlushKeys(Screen& s);
struct KeyRead {
  uint8_t ascii = 0;
  uint8_t scan = 0;
  int left = 0, middle = 0, right = 0;  // mouse presses; always 0 here
};
KeyRead ReadKey(Screen& s, bool mouse = false);
KeyRead PollKey(Screen& s, bool mouse = false);
// The form the text editor reads with, which also reports the middle button.
// The machine has no mouse driver, so every press count comes back 0.
KeyRead ReadKeyThreeButton(Screen& s, bool mouse = false);
struct LockKeys {
  bool insert = false, caps = false, num = false, scroll = false;
};
LockKeys GetLockKeys(const Screen& s);
void SetLockKeys(Screen& s, const LockKeys& keys);
// Waits for a key whose upper-cased character is in allowed and stores it in
// answer[0]; returns at once when answer is empty.
void GetKeyInSet(Screen& s, std::string_view allowed, std::string& answer);
void WaitTicks(Screen& s, int n);
void WaitSeconds(Screen& s, int n);
void Beep(Screen& s);
void Click(Screen& s);

// Character classes.
namespace charclass {
inline constexpr int kLetter = 1;
inline constexpr int kDigit = 2;
inline constexpr int kOther = 4;
inline constexpr int kControl = 8;
inline constexpr int kHigh = 16;
inline constexpr int kSpace = 32;
}  // namespace charclass
int CharClass(uint8_t c);

// ---- System ----
// The date and time as DOS reports them.
DateTime GetDateTime(Screen& s);
// Starts the command interpreter and waits for it; -1 when it cannot start.
int RunCommandInterpreter(Screen& s);

// ---- Files ----
// Results: 0 success, -1 short transfer, else a DOS or critical-error code.
bool FileExists(Screen& s, std::string_view name);
struct FileHandleResult {
  int handle = 0;
  int error = 0;
};
FileHandleResult FileOpen(Screen& s, std::string_view name, int access, int sharing);
FileHandleResult FileCreate(Screen& s, std::string_view name, int attribute = 0);
void FileSeek(Screen& s, int handle, int32_t position);  // 1-based
struct Transfer {
  int count = 0;
  int error = 0;
};
Transfer FileRead(Screen& s, int handle, std::string& buffer);  // reads buffer.size() bytes
// Up to `size` bytes straight into `data`, for readers that keep their own buffer.
Transfer FileReadInto(Screen& s, int handle, char* data, std::size_t size);
Transfer FileWrite(Screen& s, int handle, std::string_view buffer);
void FileClose(Screen& s, int handle);
struct FileDateResult {
  int month = -1, day = 0, year = 0;
};
FileDateResult FileDate(Screen& s, std::string_view name);
struct FileTimeResult {
  int hour = -1, minute = 0, second = 0;
};
FileTimeResult FileTime(Screen& s, std::string_view name);
[[nodiscard]] int FileRename(Screen& s, std::string_view from, std::string_view to);
int FileDelete(Screen& s, std::string_view name);
// Rewrites bytes of an existing file, all or nothing; 0 or an error code.
using FilePatch = Dos::Patch;
[[nodiscard]] int PatchFile(Screen& s, std::string_view name, const std::vector<FilePatch>& patches);
void GetDrive(Screen& s, std::string& drive);  // first character becomes the letter
// The current directory, without drive and leading backslash, in the first
// `length` characters of directory (which must hold 64 or more).
int GetDir(Screen& s, std::string& directory);
void ChangeDrive(Screen& s, std::string_view path);
int ChangeDir(Screen& s, std::string_view path);

// A whole file read through DOS: error is the code that stopped the open or
// a read (0 when the file was read to its end); bytes are empty on an error.
struct WholeFile {
  int error = 0;
  std::string bytes;
  bool cut = false;  // the file holds more than the limit let in
};
WholeFile ReadWholeFile(Screen& s, std::string_view name);
// The same, reading no more than `limit` bytes of the file.
WholeFile ReadWholeFile(Screen& s, std::string_view name, std::size_t limit);

// The first lines of a text file, read as SplitTextLines reads them, without
// ever holding or reading more than the caller can use: at most maxLines
// lines, each cut at maxWidth characters, and no more than budget bytes of
// the file looked at.
inline constexpr std::size_t kLeadingLinesBudget = 1 << 20;
struct LeadingLines {
  int error = 0;  // as WholeFile's; lines are empty on an error
  std::vector<std::string> lines;
  bool more = false;  // a further line, a longer line, or bytes past the budget
};
LeadingLines ReadLeadingLines(Screen& s, std::string_view name, std::size_t maxLines, std::size_t maxWidth,
                              std::size_t budget = kLeadingLinesBudget);

// Holds the write lock of a file's directory while it lives, so that reading
// a file and writing it back is one step for every other copy of TRAVLEX
// (Dos::lockFile). error() is 0, kLockViolation when another copy kept it
// too long, or the error of the name.
class FileLock {
 public:
  FileLock(Screen& s, std::string_view name);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  int error() const { return error_; }

 private:
  Screen& s_;
  std::string name_;
  int error_;
};

// Splits DOS text into lines: CR LF, LF or CR end a line; a Ctrl-Z as the last
// byte is the end-of-file mark and dropped, one inside stays in its line.
std::vector<std::string_view> SplitTextLines(std::string_view bytes);
// Reads a whole text file as lines (CR LF, LF or CR ends); nullopt when it
// cannot be opened. The .DAT readers and the report builder share it.
std::optional<std::vector<std::string>> ReadTextLines(Screen& s, std::string_view name);
// Replaces a file whole and atomically (a new file, flushed, renamed over the
// old one): after a failure the old file is untouched. 0 or an error code.
[[nodiscard]] int ReplaceFile(Screen& s, std::string_view name, const std::string& bytes);
// The same replacement written piece by piece with FileWrite, for a file
// too large to hold: nothing changes at `name` until CommitReplacement puts
// the flushed new file in place; DropReplacement (or a failed commit)
// removes it. 0 or an error code.
[[nodiscard]] int BeginReplacement(Screen& s, std::string_view name, int& handle);
[[nodiscard]] int CommitReplacement(Screen& s, int handle);
void DropReplacement(Screen& s, int handle);
// The names in a directory as the host spells them; 0 or the DOS error.
int DirectoryNames(Screen& s, std::string_view directory, std::vector<std::string>& names);
// Writes lines each followed by CR LF, atomically; returns 0 or the error code.
[[nodiscard]] int WriteTextLines(Screen& s, std::string_view name, const std::vector<std::string>& lines);

}  // namespace travlex
