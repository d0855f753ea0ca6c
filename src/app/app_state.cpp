/*
 * Turns the application's state record into bytes and back: a header of magic text, a 16-bit
 * version, the payload's length and its CRC-32, then the payload written field by field,
 * little-endian. put and get walk AppState in one order, and Reader turns any short read into a
 * failure flag that stays set instead of reading past the end. ParseAppState checks header,
 * length, checksum, full consumption and value ranges before returning a state. SaveAppState and
 * LoadAppState move the screen's blink state and edit defaults into and out of the record around
 * the file write and read.
 */
#include "app/app_state.h"

#include "app/app.h"

namespace travlex {
namespace {

constexpr std::string_view kMagic = "TRAVLEX STATE\x1A";
constexpr uint16_t kVersion = 3;
// 14 bytes of magic, 2 of version, 4 of payload length and 4 of checksum: 24 bytes.
constexpr std::size_t kHeaderSize = kMagic.size() + 2 + 4 + 4;
// Nothing the application keeps comes near this; a larger length is damage.
constexpr uint32_t kMaxPayload = 1u << 20;

struct Writer {
  std::string out;
  void u8(uint8_t v) { out += static_cast<char>(v); }
  // Low byte first: 0x1234 is written as 0x34, then 0x12.
  void u16(uint16_t v) { u8(v & 0xFF), u8(v >> 8); }
  void u32(uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); }
  void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
  void flag(bool v) { u8(v ? 1 : 0); }
  void bytes(std::string_view s) { u32(static_cast<uint32_t>(s.size())), out += s; }
};

struct Reader {
  std::string_view in;
  bool ok = true;
  // Once a read runs short, ok stays false and every later take returns nothing, so a damaged
  // record fails once and all later fields read as zero or empty.
  std::string_view take(std::size_t n) {
    if (!ok || in.size() < n) {
      ok = false;
      return {};
    }
    std::string_view head = in.substr(0, n);
    in.remove_prefix(n);
    return head;
  }
  uint8_t u8() {
    const auto b = take(1);
    return ok ? static_cast<uint8_t>(b[0]) : 0;
  }
  // The low byte is read in its own statement because the order of two calls inside one expression
  // would be unspecified.
  uint16_t u16() { const uint16_t lo = u8(); return static_cast<uint16_t>(lo | (u8() << 8)); }
  uint32_t u32() { const uint32_t lo = u16(); return lo | (static_cast<uint32_t>(u16()) << 16); }
  int32_t i32() { return static_cast<int32_t>(u32()); }
  bool flag() {
    const uint8_t v = u8();
    // Any byte but 0 or 1 marks the record as damaged.
    if (v > 1) ok = false;
    return v == 1;
  }
  std::string bytes() { return std::string(take(u32())); }
};


// put and get walk the fields in one order: keep them side by side.
void put(Writer& w, const AppState& s) {
  w.flag(s.ResidentMode), w.u8(static_cast<uint8_t>(s.DataDrive)), w.bytes(s.StartDir);
  w.i32(s.SubmissionCounter), w.i32(s.editMaxChars), w.i32(s.editMaxLines);
  w.flag(s.firstPopDown), w.flag(s.kernelSetUp);
  const PopUpScreen& p = s.popUp;
  for (int v : {p.cursorRow, p.cursorColumn, p.cursorStart, p.cursorEnd, p.page, p.videoMode}) w.i32(v);
  w.u8(s.hotkeyShift), w.u8(s.hotkeyScan), w.flag(s.blinkState);
  const EditDefaults& e = s.edit;
  w.u8(e.fill), w.flag(e.extendedKeysLeave), w.flag(e.beepOnInvalid), w.flag(e.beepWhenFull);
  w.i32(e.startPosition), w.flag(e.leaveWhenFull), w.flag(e.upperCase), w.flag(e.tabLeaves);
  w.flag(s.testerFileFound), w.flag(s.programFileFound);
  w.flag(s.testerUnsaved), w.flag(s.programUnsaved);
  w.bytes(std::string_view(reinterpret_cast<const char*>(s.lineStore.data()), s.lineStore.size()));
  w.i32(s.lineCount), w.bytes(s.unsavedText), w.flag(s.unsavedTextCut);
  // Tester and developer answers carry no count: get reads as many as a default AppState holds, so
  // both sides must agree on those sizes; program answers vary, so their count goes first.
  for (const std::string& a : s.tester.answers) w.bytes(a);
  w.u32(static_cast<uint32_t>(s.programAnswers.size()));
  for (const std::string& a : s.programAnswers) w.bytes(a);
  for (const std::string& a : s.devAnswers) w.bytes(a);
}

void get(Reader& r, AppState& s) {
  s.ResidentMode = r.flag(), s.DataDrive = static_cast<char>(r.u8()), s.StartDir = r.bytes();
  // Written as 32 bits, kept as 16.
  s.SubmissionCounter = static_cast<int16_t>(r.i32());
  s.editMaxChars = r.i32(), s.editMaxLines = r.i32();
  s.firstPopDown = r.flag(), s.kernelSetUp = r.flag();
  PopUpScreen& p = s.popUp;
  for (int* v : {&p.cursorRow, &p.cursorColumn, &p.cursorStart, &p.cursorEnd, &p.page, &p.videoMode}) *v = r.i32();
  s.hotkeyShift = r.u8(), s.hotkeyScan = r.u8(), s.blinkState = r.flag();
  EditDefaults& e = s.edit;
  e.fill = r.u8(), e.extendedKeysLeave = r.flag(), e.beepOnInvalid = r.flag(), e.beepWhenFull = r.flag();
  e.startPosition = r.i32(), e.leaveWhenFull = r.flag(), e.upperCase = r.flag(), e.tabLeaves = r.flag();
  s.testerFileFound = r.flag(), s.programFileFound = r.flag();
  s.testerUnsaved = r.flag(), s.programUnsaved = r.flag();
  const std::string store = r.bytes();
  s.lineStore.assign(store.begin(), store.end());
  s.lineCount = r.i32(), s.unsavedText = r.bytes(), s.unsavedTextCut = r.flag();
  for (std::string& a : s.tester.answers) a = r.bytes();
  const uint32_t programCount = r.u32();
  s.programAnswers.clear();
  // Stops at the first failed read, so a damaged count cannot drive a long loop.
  for (uint32_t i = 0; r.ok && i < programCount; ++i) s.programAnswers.push_back(r.bytes());
  for (std::string& a : s.devAnswers) a = r.bytes();
}

// What a loaded record must hold before any screen may rely on it.
std::string checkValues(const AppState& s) {
  if (s.DataDrive < 'A' || s.DataDrive > 'Z') return "its data drive is not a drive letter";
  if (s.lineStore.size() != static_cast<std::size_t>(kLineStoreWords) * 2) return "its line store has the wrong size";
  if (s.editMaxChars < 1 || s.editMaxChars > kEditMaxChars || s.editMaxLines < 1 ||
      s.editMaxLines > kEditMaxLines) {
    return "its editor limits are out of range";
  }
  if (s.lineCount < 0 || s.lineCount > s.editMaxLines) return "its text line count is out of range";
  return "";
}

}  // namespace

uint32_t AppStateChecksum(std::string_view bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char c : bytes) {
    crc ^= c;
    // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the reversed
    // polynomial 0xEDB88320 is applied without a branch; start and final values are all ones, as
    // in the usual CRC-32.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

bool operator==(const AppState& a, const AppState& b) {
  // Compares the serialized records, so only the fields put writes count.
  return SerializeAppState(a) == SerializeAppState(b);
}

std::string SerializeAppState(const AppState& state) {
  Writer payload;
  put(payload, state);
  Writer head;
  head.out += kMagic;
  head.u16(kVersion);
  head.u32(static_cast<uint32_t>(payload.out.size()));
  head.u32(AppStateChecksum(payload.out));
  return head.out + payload.out;
}

AppStateLoad ParseAppState(std::string_view bytes) {
  if (bytes.size() < kHeaderSize) return {std::nullopt, "the state record is too short"};
  if (bytes.substr(0, kMagic.size()) != kMagic) return {std::nullopt, "this is not a state record"};
  Reader head{bytes.substr(kMagic.size())};
  const uint16_t version = head.u16();
  const uint32_t length = head.u32();
  const uint32_t crc = head.u32();
  if (version != kVersion) return {std::nullopt, "the state record has another version"};
  // The length must match the bytes left exactly: a truncated record and one with trailing bytes
  // are both refused.
  if (length > kMaxPayload || head.in.size() != length) return {std::nullopt, "the state record has the wrong length"};
  if (AppStateChecksum(head.in) != crc) return {std::nullopt, "the state record is damaged"};
  Reader r{head.in};
  AppState state;
  get(r, state);
  // Every payload byte must be consumed; leftovers count as damage.
  if (!r.ok || !r.in.empty()) return {std::nullopt, "the state record is damaged"};
  if (std::string why = checkValues(state); !why.empty()) return {std::nullopt, "the state record is damaged: " + why};
  return {std::move(state), ""};
}

int SaveAppState(App& app, std::string_view fileName) {
  // The screen's blink state and edit defaults are copied into the record first so the saved
  // record carries their current values.
  app.state.blinkState = app.scr.blinkState;
  app.state.edit = app.scr.edit;
  return ReplaceFile(app.scr, fileName, SerializeAppState(app.state));
}

std::string LoadAppState(App& app, std::string_view fileName) {
  // One byte past the largest record shows a record too long.
  const WholeFile file = ReadWholeFile(app.scr, fileName, kHeaderSize + kMaxPayload + 1);
  if (file.error) return "the state record cannot be read";
  AppStateLoad load = ParseAppState(file.bytes);
  if (!load.state) return load.error;
  // app.state and the screen change only after the whole record has passed every check; on any
  // failure both stay as they were.
  app.state = std::move(*load.state);
  app.scr.blinkState = app.state.blinkState;
  app.scr.edit = app.state.edit;
  return "";
}

}  // namespace travlex
