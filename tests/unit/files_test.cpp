/*
 * Tests the DOS-style file services the program calls through a Screen: handle transfers at
 * 1-based positions, DOS error codes for open, create, rename and delete, time stamps, per-drive
 * current directories, case-insensitive names and CRLF text files. Each test gets a fresh TestPc
 * whose drive C: maps to a temporary host directory, current directory C:\ZEPT. Files are seeded
 * and checked on the host through t and driven through the free functions on s. Within a case a
 * handle is opened, positioned with FileSeek, used and closed in that order.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "support/test_pc.h"

namespace travlex {
namespace {
namespace fs = std::filesystem;

// t is declared before s, so the PC exists when s binds to its screen.
class Files : public ::testing::Test {
 protected:
  test::TestPc t;
  Screen& s = t.scr;

  // Access 0 is read only, 1 write only, 2 both, as the tests below show; on failure the error is
  // recorded and the handle returned anyway.
  int openOk(std::string_view name, int access = 2) {
    const FileHandleResult f = FileOpen(s, name, access, 4);
    EXPECT_EQ(f.error, 0) << name;
    return f.handle;
  }
  // Maps drive D: to a host directory that does not exist.
  void mapMissingDrive(char letter) { s.pc.dos.mapDrive(letter, t.drive.path() / "absent"); }
};

// ---- Reads and writes ----

TEST_F(Files, ReadsMoveExactlyTheBufferLengthFromA1BasedPosition) {
  struct Case {
    int position;
    std::string buffer;
    int count, error;
    std::string after;
  };
  // The file has 16 bytes: from 13 only "CDEF" remain, filling four places and leaving the rest of
  // the buffer as it was, with error -1; 17 is past the end and reads nothing; an empty buffer
  // reads nothing without error.
  const Case cases[] = {
      {1, "......", 6, 0, "012345"},
      {11, "......", 6, 0, "ABCDEF"},
      {13, "abcdefghij", 4, -1, "CDEFefghij"},  // 4 bytes before the end
      {17, "xyz", 0, -1, "xyz"},                // at the end
      {5, "", 0, 0, ""},
  };
  t.writeFile("DATA.BIN", "0123456789ABCDEF");
  for (const Case& c : cases) {
    const int h = openOk("DATA.BIN", 0);
    FileSeek(s, h, c.position);
    std::string buffer = c.buffer;
    // The buffer's length sets how many bytes are asked for.
    const Transfer r = FileRead(s, h, buffer);
    EXPECT_EQ(r.count, c.count) << c.position;
    EXPECT_EQ(r.error, c.error) << c.position;
    EXPECT_EQ(buffer, c.after) << c.position;
    FileClose(s, h);
  }
}

TEST_F(Files, WritesMoveExactlyTheBufferAtThePosition) {
  const FileHandleResult f = FileCreate(s, "OUT.BIN");
  ASSERT_EQ(f.error, 0);
  // The NUL byte shows writes go by length, not by C string.
  const std::string bytes("abc\0def\r\n", 9);
  Transfer w = FileWrite(s, f.handle, bytes);
  EXPECT_EQ(w.count, 9);
  EXPECT_EQ(w.error, 0);
  w = FileWrite(s, f.handle, "");
  EXPECT_EQ(w.count, 0);
  EXPECT_EQ(w.error, 0);
  // Position 2 is the second byte, so "XY" replaces "bc" and gives "aXY".
  FileSeek(s, f.handle, 2);
  EXPECT_EQ(FileWrite(s, f.handle, "XY").count, 2);
  FileClose(s, f.handle);
  EXPECT_EQ(t.readFile("OUT.BIN"), std::string("aXY\0def\r\n", 9));
}

TEST_F(Files, FieldRewriteInPlaceKeepsTheRestOfTheFile) {
  t.writeFile("TRAVLEX.EXE", std::string(100, 'z'));
  const int h = openOk("TRAVLEX.EXE", 2);
  // Position 41 is the forty-first byte: 40 bytes stay before HELLO and 55 after it.
  FileSeek(s, h, 41);
  std::string field(5, ' ');
  EXPECT_EQ(FileRead(s, h, field).count, 5);
  FileSeek(s, h, 41);
  EXPECT_EQ(FileWrite(s, h, "HELLO").error, 0);
  FileClose(s, h);
  EXPECT_EQ(t.readFile("TRAVLEX.EXE"), std::string(40, 'z') + "HELLO" + std::string(55, 'z'));
}

TEST_F(Files, TransfersAgainstTheWrongAccessOrAClosedHandleFail) {
  t.writeFile("R.TXT", "data");
  const int h = openOk("R.TXT", 0);
  const Transfer w = FileWrite(s, h, "xx");
  EXPECT_EQ(w.count, 0);
  EXPECT_EQ(w.error, doserr::kAccessDenied);
  FileClose(s, h);
  std::string buffer = "..";
  // A closed handle fails with invalid handle and leaves the buffer as it was.
  EXPECT_EQ(FileRead(s, h, buffer).error, doserr::kInvalidHandle);
  EXPECT_EQ(buffer, "..");
  EXPECT_EQ(t.readFile("R.TXT"), "data");

  const int wo = openOk("R.TXT", 1);
  EXPECT_EQ(FileRead(s, wo, buffer).error, doserr::kAccessDenied);
  FileClose(s, wo);
}

TEST_F(Files, CreateTruncatesAnExistingFile) {
  t.writeFile("OLD.TMP", "a long old content");
  // The lower-case name reaches the existing OLD.TMP and empties it before the write.
  const FileHandleResult f = FileCreate(s, "old.tmp");
  ASSERT_EQ(f.error, 0);
  FileWrite(s, f.handle, "new");
  FileClose(s, f.handle);
  EXPECT_EQ(t.readFile("OLD.TMP"), "new");
}

// ---- Names and errors ----

TEST_F(Files, NamesLongerThan79CharactersAreCut) {
  // 8 characters of prefix plus 71 N's make exactly 79; "TAIL" beyond that is cut off, so the
  // lookup still finds the file.
  const std::string prefix = "C:\\ZEPT\\";
  const std::string file(79 - prefix.size(), 'N');
  t.writeFile(file, "long");
  EXPECT_TRUE(FileExists(s, prefix + file + "TAIL"));
  // Cut to 79 characters, the trailing "X" is lost and the file is made as "...M".
  const FileHandleResult f = FileCreate(s, prefix + file.substr(1) + "MX");  // 80 chars
  ASSERT_EQ(f.error, 0);
  FileClose(s, f.handle);
  EXPECT_TRUE(t.exists(file.substr(1) + "M"));
  EXPECT_FALSE(t.exists(file.substr(1) + "MX"));
}

TEST_F(Files, EmptyNameFailsWithPathNotFoundWithoutTouchingTheDisk) {
  // On a drive whose directory is missing any disk access would say "not ready".
  mapMissingDrive('D');
  // Switching to a drive with no host directory still succeeds; the open of X shows disk access
  // there gives not ready, so the path-not-found results below mean empty names are refused before
  // any access.
  ChangeDrive(s, "D");
  ASSERT_EQ(s.pc.dos.currentDrive(), 'D');
  EXPECT_EQ(FileOpen(s, "X", 0, 4).error, doserr::kDriveNotReady);

  EXPECT_EQ(FileOpen(s, "", 0, 4).error, doserr::kPathNotFound);
  const FileHandleResult c = FileCreate(s, "");
  EXPECT_EQ(c.error, doserr::kPathNotFound);
  // On failure the handle field carries the same error code.
  EXPECT_EQ(c.handle, doserr::kPathNotFound);
  EXPECT_EQ(FileDelete(s, ""), doserr::kPathNotFound);
  EXPECT_EQ(FileRename(s, "", "A"), doserr::kPathNotFound);
  EXPECT_EQ(ChangeDir(s, ""), doserr::kPathNotFound);
  EXPECT_FALSE(FileExists(s, ""));
  // Month and hour of -1 mark a failed lookup.
  EXPECT_EQ(FileDate(s, "").month, -1);
  EXPECT_EQ(FileTime(s, "").hour, -1);
}

TEST_F(Files, OpenFailuresGiveDosErrorCodes) {
  t.writeFile("TESTER.DAT", "x");
  mapMissingDrive('D');
  struct Case {
    const char* name;
    int error;
  };
  // A file used as a directory gives path not found, a directory opened as a file access denied,
  // an unmapped drive invalid drive, and a mapped drive with no host directory not ready.
  const Case cases[] = {
      {"MISSING.DAT", doserr::kFileNotFound},
      {"C:\\NODIR\\TESTER.DAT", doserr::kPathNotFound},
      {"C:\\ZEPT\\TESTER.DAT\\X", doserr::kPathNotFound},  // a file used as a directory
      {"Q:\\TESTER.DAT", doserr::kInvalidDrive},
      {"D:\\TESTER.DAT", doserr::kDriveNotReady},
      {"C:\\ZEPT", doserr::kAccessDenied},
  };
  for (const Case& c : cases) {
    const FileHandleResult f = FileOpen(s, c.name, 0, 4);
    EXPECT_EQ(f.error, c.error) << c.name;
  }
  EXPECT_EQ(FileCreate(s, "C:\\NODIR\\NEW.DAT").error, doserr::kPathNotFound);
  EXPECT_EQ(FileCreate(s, "D:\\NEW.DAT").error, doserr::kDriveNotReady);
}

TEST_F(Files, FileExistsOnlyForFilesThatOpen) {
  t.writeFile("TESTER.DAT", "x");
  t.writeFile("RO.DAT", "x");
  fs::permissions(t.zept / "RO.DAT", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::create_directories(t.zept / "SUB");
  struct Case {
    const char* name;
    bool exists;
  };
  // Read-only files count, since they open for reading; directories, the root and unknown drives
  // never do.
  const Case cases[] = {
      {"TESTER.DAT", true},  {"c:\\zept\\tester.dat", true}, {"RO.DAT", true},
      {"SUB", false},        {"C:\\ZEPT", false},            {"C:\\", false},
      {"", false},           {"NOPE.DAT", false},            {"Q:\\TESTER.DAT", false},
  };
  for (const Case& c : cases) EXPECT_EQ(FileExists(s, c.name), c.exists) << c.name;
}

// A read-only file keeps its content whoever runs the program.
TEST_F(Files, ReadOnlyFilesCannotBeWrittenRecreatedOrDeleted) {
  t.writeFile("RO.DAT", "keep");
  fs::permissions(t.zept / "RO.DAT", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // Write and read-write opens, create and delete are all refused, while the read-only open below
  // works.
  EXPECT_EQ(FileOpen(s, "RO.DAT", 1, 4).error, doserr::kAccessDenied);
  EXPECT_EQ(FileOpen(s, "RO.DAT", 2, 4).error, doserr::kAccessDenied);
  EXPECT_EQ(FileCreate(s, "RO.DAT").error, doserr::kAccessDenied);
  EXPECT_EQ(FileDelete(s, "RO.DAT"), doserr::kAccessDenied);
  EXPECT_EQ(t.readFile("RO.DAT"), "keep");
  const int h = openOk("RO.DAT", 0);
  std::string buffer(4, ' ');
  EXPECT_EQ(FileRead(s, h, buffer).error, 0);
  EXPECT_EQ(buffer, "keep");
  FileClose(s, h);
}

// ---- Time stamps ----

std::time_t localTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // -1 lets mktime decide daylight saving itself, so the local fields come back as given.
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

void setModified(const fs::path& file, std::time_t t) {
  using namespace std::chrono;
  // The time goes through system_clock because the filesystem clock may have another epoch.
  fs::last_write_time(file, file_clock::from_sys(system_clock::from_time_t(t)));
}

TEST_F(Files, DateAndTimeComeFromTheModificationTimeInLocalTime) {
  struct Case {
    int year, month, day, hour, minute, second;
    int dosSecond;  // DOS keeps two-second steps
  };
  // Seconds round down to even: 59 gives 58 and 1 gives 0; 2040-02-29 checks a leap day.
  const Case cases[] = {
      {2023, 7, 14, 13, 45, 36, 36}, {1995, 12, 31, 23, 59, 59, 58},
      {1980, 1, 1, 0, 0, 1, 0},      {2040, 2, 29, 6, 7, 8, 8},
  };
  t.writeFile("PROG.EXE", "MZ");
  for (const Case& c : cases) {
    setModified(t.zept / "PROG.EXE", localTime(c.year, c.month, c.day, c.hour, c.minute, c.second));
    const FileDateResult d = FileDate(s, "prog.exe");
    EXPECT_EQ(d.month, c.month) << c.year;
    EXPECT_EQ(d.day, c.day) << c.year;
    EXPECT_EQ(d.year, c.year);
    const FileTimeResult tm = FileTime(s, "C:\\ZEPT\\PROG.EXE");
    EXPECT_EQ(tm.hour, c.hour) << c.year;
    EXPECT_EQ(tm.minute, c.minute) << c.year;
    EXPECT_EQ(tm.second, c.dosSecond) << c.year;
  }
}

TEST_F(Files, DateAndTimeOfWhatCannotBeOpenedAreFlagged) {
  fs::create_directories(t.zept / "SUB");
  // Directories and unmapped drives are flagged like missing files.
  for (const char* name : {"MISSING.EXE", "C:\\NODIR\\A.EXE", "SUB", "Q:\\A.EXE"}) {
    EXPECT_EQ(FileDate(s, name).month, -1) << name;
    EXPECT_EQ(FileTime(s, name).hour, -1) << name;
  }
}

// ---- Rename and delete ----

TEST_F(Files, RenameMovesWithinTheDriveAndNeverReplaces) {
  t.writeFile("ZEPT.RPT", "report 1");
  t.writeFile("ZEPT.1", "older");
  fs::create_directories(t.zept / "OLD");

  // Renaming onto an existing file is refused as access denied and both files stay as they were.
  EXPECT_EQ(FileRename(s, "ZEPT.RPT", "ZEPT.1"), doserr::kAccessDenied);
  EXPECT_EQ(t.readFile("ZEPT.RPT"), "report 1");
  EXPECT_EQ(t.readFile("ZEPT.1"), "older");

  EXPECT_EQ(FileRename(s, "zept.rpt", "zept.2"), 0);
  EXPECT_FALSE(t.exists("ZEPT.RPT"));
  EXPECT_EQ(t.readFile("ZEPT.2"), "report 1");

  // A target directory spelled in another case on the host is still found, and the file moves into
  // it.
  EXPECT_EQ(FileRename(s, "ZEPT.2", "C:\\ZEPT\\old\\KEPT.2"), 0);
  EXPECT_EQ(t.readFile("OLD/KEPT.2"), "report 1");

  EXPECT_EQ(FileRename(s, "NONE.RPT", "X.RPT"), doserr::kFileNotFound);
  EXPECT_EQ(FileRename(s, "ZEPT.1", "C:\\NODIR\\X"), doserr::kPathNotFound);
  s.pc.dos.mapDrive('D', t.drive.path());
  // D: maps to the same host directory but counts as another drive, so the rename is refused.
  EXPECT_EQ(FileRename(s, "ZEPT.1", "D:\\ZEPT\\ZEPT.9"), doserr::kNotSameDevice);
  EXPECT_EQ(t.readFile("ZEPT.1"), "older");
}

TEST_F(Files, DeleteRemovesFilesOnly) {
  t.writeFile("PROBLEM.TMP", "text");
  fs::create_directories(t.zept / "SUB");
  EXPECT_EQ(FileDelete(s, "problem.tmp"), 0);
  EXPECT_FALSE(t.exists("PROBLEM.TMP"));
  EXPECT_EQ(FileDelete(s, "PROBLEM.TMP"), doserr::kFileNotFound);
  // A directory is refused as access denied and stays in place.
  EXPECT_EQ(FileDelete(s, "SUB"), doserr::kAccessDenied);
  EXPECT_TRUE(fs::is_directory(t.zept / "SUB"));
  EXPECT_EQ(FileDelete(s, "C:\\NODIR\\A"), doserr::kPathNotFound);
}

// ---- Drives and directories ----

TEST_F(Files, GetDriveWritesTheLetterIntoTheFirstCharacter) {
  struct Case {
    std::string before, after;
  };
  // Only the first character is overwritten; an empty string stays empty.
  const Case cases[] = {{"x", "C"}, {"", ""}, {"abc", "Cbc"}, {" ", "C"}};
  for (const Case& c : cases) {
    std::string drive = c.before;
    GetDrive(s, drive);
    EXPECT_EQ(drive, c.after) << c.before;
  }
}

TEST_F(Files, GetDirNeedsRoomFor64Characters) {
  fs::create_directories(t.zept / "SUB");
  struct Case {
    const char* dir;  // changed to first
    std::size_t size;
    std::string text;  // first `length` characters; empty means length 0
  };
  // The path comes back without drive or leading backslash; a buffer of under 64 characters
  // receives nothing and length 0, the root gives length 0, and unused room keeps its '#'.
  const Case cases[] = {
      {"\\ZEPT", 10, ""},         {"\\ZEPT", 63, ""},      {"\\ZEPT", 64, "ZEPT"},
      {"\\zept\\sub", 80, "ZEPT\\SUB"}, {"\\", 64, ""},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(ChangeDir(s, c.dir), 0) << c.dir;
    std::string directory(c.size, '#');
    const int length = GetDir(s, directory);
    EXPECT_EQ(length, static_cast<int>(c.text.size())) << c.dir << " " << c.size;
    EXPECT_EQ(directory.size(), c.size);
    EXPECT_EQ(directory.substr(0, c.text.size()), c.text);
    EXPECT_EQ(directory.substr(c.text.size()), std::string(c.size - c.text.size(), '#'));
  }
}

TEST_F(Files, GetDirReportsUpperCaseNamesForAnyHostSpelling) {
  // The host spells these directories in mixed case; GetDir must still answer in upper case.
  fs::create_directories(t.drive.path() / "Work" / "sub");
  ASSERT_EQ(ChangeDir(s, "C:\\WORK\\SUB"), 0);
  std::string directory(64, ' ');
  const int length = GetDir(s, directory);
  EXPECT_EQ(directory.substr(0, static_cast<std::size_t>(length)), "WORK\\SUB");
  // ... while files are still found in the host directory.
  test::WriteHostFile(t.drive.path() / "Work" / "sub" / "F.TXT", "f");
  EXPECT_TRUE(FileExists(s, "F.TXT"));
}

TEST_F(Files, ChangeDirFollowsDosPathRules) {
  fs::create_directories(t.zept / "SUB" / "DEEP");
  t.writeFile("TESTER.DAT", "x");
  struct Case {
    const char* path;
    int error;
    std::string dir;  // current directory afterwards
  };
  // Each case starts in C:\ZEPT.
  const Case cases[] = {
      {"SUB", 0, "ZEPT\\SUB"},
      {"sub\\deep", 0, "ZEPT\\SUB\\DEEP"},
      {"..", 0, ""},
      {"\\", 0, ""},
      {"C:\\..\\..\\ZEPT\\.\\SUB", 0, "ZEPT\\SUB"},
      {"..\\..\\..", 0, ""},
      {"NOPE", doserr::kPathNotFound, "ZEPT"},
      {"TESTER.DAT", doserr::kPathNotFound, "ZEPT"},
      {"Q:\\", doserr::kInvalidDrive, "ZEPT"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(ChangeDir(s, "C:\\ZEPT"), 0);
    EXPECT_EQ(ChangeDir(s, c.path), c.error) << c.path;
    std::string directory(64, ' ');
    const int length = GetDir(s, directory);
    EXPECT_EQ(directory.substr(0, static_cast<std::size_t>(length)), c.dir) << c.path;
  }
}

TEST_F(Files, ChangeDriveTakesTheLetterOfThePathAnyCase) {
  test::TempDir other;
  fs::create_directories(other.path() / "A1");
  s.pc.dos.mapDrive('A', other.path());
  ASSERT_EQ(ChangeDir(s, "A:\\A1"), 0);
  // A path with a drive letter sets that drive's directory but keeps the current drive.
  EXPECT_EQ(s.pc.dos.currentDrive(), 'C');  // changing a directory keeps the drive

  struct Case {
    const char* path;
    char drive;
  };
  // Only the first character counts, in either case: starting at C, "a" gives A, "q:\\", "" and
  // "@" leave the drive unchanged, and "c:\\zept" or "C" return to C.
  const Case cases[] = {{"a", 'A'}, {"c:\\zept", 'C'}, {"A:", 'A'}, {"q:\\", 'A'},
                        {"", 'A'},  {"C", 'C'},        {"@", 'C'}};
  for (const Case& c : cases) {
    ChangeDrive(s, c.path);
    EXPECT_EQ(s.pc.dos.currentDrive(), c.drive) << c.path;
  }
  // Each drive kept its own directory.
  std::string directory(64, ' ');
  // After the switches C still holds ZEPT and A holds A1.
  EXPECT_EQ(directory.substr(0, static_cast<std::size_t>(GetDir(s, directory))), "ZEPT");
  ChangeDrive(s, "A");
  EXPECT_EQ(directory.substr(0, static_cast<std::size_t>(GetDir(s, directory))), "A1");
  std::string drive = " ";
  GetDrive(s, drive);
  EXPECT_EQ(drive, "A");
}

TEST_F(Files, NamesResolveCaseInsensitivelyAndNewFilesGetUpperCaseNames) {
  test::WriteHostFile(t.drive.path() / "Data" / "report.txt", "mixed");
  t.writeFile("TESTER.DAT", "upper");
  struct Case {
    const char* name;
    std::string content;
  };
  // Resolved from the root, with "." and ".." inside paths and a drive letter followed by a
  // relative path.
  const Case cases[] = {
      {"zept\\tester.dat", "upper"},       {"C:\\zept\\Tester.Dat", "upper"},
      {"\\DATA\\REPORT.TXT", "mixed"},     {"c:\\data\\report.txt", "mixed"},
      {"C:..\\Data\\.\\REPORT.txt", "mixed"},
  };
  ASSERT_EQ(ChangeDir(s, "\\"), 0);
  for (const Case& c : cases) {
    const FileHandleResult f = FileOpen(s, c.name, 0, 4);
    ASSERT_EQ(f.error, 0) << c.name;
    std::string buffer(c.content.size(), ' ');
    FileRead(s, f.handle, buffer);
    FileClose(s, f.handle);
    EXPECT_EQ(buffer, c.content) << c.name;
  }

  // New names are upper-cased on the host and their spaces kept.
  const FileHandleResult f = FileCreate(s, "c:\\data\\new file.tmp");
  ASSERT_EQ(f.error, 0);
  FileClose(s, f.handle);
  EXPECT_TRUE(fs::exists(t.drive.path() / "Data" / "NEW FILE.TMP"));
  EXPECT_FALSE(fs::exists(t.drive.path() / "Data" / "new file.tmp"));
}

TEST_F(Files, DotDotNeverLeavesTheDrive) {
  // ".." above the root stays at the drive's root, so the file lands there and not in the host
  // parent directory.
  const FileHandleResult f = FileCreate(s, "C:\\..\\..\\X.TXT");
  ASSERT_EQ(f.error, 0);
  FileWrite(s, f.handle, "inside");
  FileClose(s, f.handle);
  EXPECT_EQ(test::ReadHostFile(t.drive.path() / "X.TXT"), "inside");
  EXPECT_FALSE(fs::exists(t.drive.path().parent_path() / "X.TXT"));
  EXPECT_TRUE(FileExists(s, "..\\..\\..\\..\\X.TXT"));
}

// ---- Text files ----

TEST_F(Files, ReadTextLinesAcceptsEveryLineEnd) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  };
  // CRLF, LF and CR all end lines and a last unended line is kept; "\x1A\x1A" gives one line
  // "\x1A", since only the last Ctrl-Z is dropped; an empty file has no lines, "\r\n" one empty
  // line, and a 5000-character line is read whole.
  const Case cases[] = {
      {"one\r\ntwo\r\n", {"one", "two"}},
      {"one\ntwo\n", {"one", "two"}},
      {"one\rtwo\r", {"one", "two"}},
      {"one\r\ntwo", {"one", "two"}},
      {"one\r\n\r\n\r\nfour\r\n", {"one", "", "", "four"}},
      // Only a last Ctrl-Z ends the text; one inside is a character.
      {"one\r\ntwo\r\n\x1A", {"one", "two"}},
      {"one\r\ntwo\x1A", {"one", "two"}},
      {"one\r\ntwo\r\n\x1A" "more\r\n", {"one", "two", "\x1A" "more"}},
      {"one\r\ntw\x1Ao\r\n", {"one", "tw\x1Ao"}},
      {"\x1A\x1A", {"\x1A"}},
      {"", {}},
      {"\r\n", {""}},
      {std::string(5000, 'a') + "\r\nb", {std::string(5000, 'a'), "b"}},
  };
  for (const Case& c : cases) {
    t.writeFile("LINES.TXT", c.bytes);
    const auto lines = ReadTextLines(s, "lines.txt");
    ASSERT_TRUE(lines) << c.bytes;
    EXPECT_EQ(*lines, c.lines) << c.bytes;
  }
  // A missing file or a directory gives no value.
  EXPECT_FALSE(ReadTextLines(s, "MISSING.TXT"));
  EXPECT_FALSE(ReadTextLines(s, "C:\\ZEPT"));
}

TEST_F(Files, WriteTextLinesEndsEveryLineWithCrLf) {
  // The 200 bytes already there show that the old content is replaced, not overwritten in place.
  t.writeFile("OUT.DAT", std::string(200, 'o'));
  EXPECT_EQ(WriteTextLines(s, "out.dat", {"first", "", "  third  "}), 0);
  EXPECT_EQ(t.readFile("OUT.DAT"), "first\r\n\r\n  third  \r\n");
  // An empty list still creates an empty file.
  EXPECT_EQ(WriteTextLines(s, "EMPTY.DAT", {}), 0);
  EXPECT_TRUE(t.exists("EMPTY.DAT"));
  EXPECT_EQ(t.readFile("EMPTY.DAT"), "");
  EXPECT_EQ(WriteTextLines(s, "C:\\NODIR\\X.DAT", {"x"}), doserr::kPathNotFound);
  EXPECT_EQ(*ReadTextLines(s, "OUT.DAT"), (std::vector<std::string>{"first", "", "  third  "}));
}

}  // namespace
}  // namespace travlex
