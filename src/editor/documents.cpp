#include "editor/documents.h"

#include <string>

#include "app/frame.h"
#include "app/prompts.h"
#include "editor/text_edit_window.h"
#include "editor/text_files.h"
#include "screen/window.h"

namespace travlex {
namespace {

constexpr std::string_view kEscLine =
    "          Press 'ESC' to exit.                                                  ";
constexpr std::string_view kNoteLine =
    "          NOTE: REPORT MUST BE ONE BLOCK OF TEXT WITH NO BLANK LINES            ";

// Centred on column 40; a half column goes to the even neighbour.
int titleColumn(std::string_view title) {
  const int n = static_cast<int>(title.size());
  int half = n / 2;
  if (n % 2 == 1 && half % 2 == 1) ++half;
  return 40 - half;
}

void drawScreen(App& app, std::string_view title) {
  Screen& s = app.scr;
  const ColorRoles& c = app.colors;
  MainFrame(app);
  const ColorPair hilite = SplitAttr(s, c.ColorWindowHilite);
  WindowArgs box{.frame = 1, .foreground = hilite.foreground, .background = hilite.background,
                 .shadow = -3};
  WINDOW(s, 3, 19, 3, 61, box);
  WriteAt(s, title, 3, titleColumn(title), c.ColorWindow);
  WriteAt(s, kEscLine, 24, 1, c.ColorStatus);
  WriteAt(s, kNoteLine, 25, 1, c.ColorStatus);
}

void edit(App& app) {
  const ColorRoles& c = app.colors;
  TextWindow w{.top = 8, .left = 10, .bottom = 19, .right = 69,
               .frame = 1,
               .frameAttr = c.ColorWindowHilite,
               .textAttr = c.ColorWindow,
               .shadow = -3,
               .titleColor = SplitAttr(app.scr, c.ColorWindow).foreground,
               .maxLines = app.state.editMaxLines,
               .width = app.state.editMaxChars};
  bool wrap = true;
  TextEditWindow(app.scr, w, app.state.lineStore, app.state.lineCount, wrap);
}

// The lines of the text as they stand, to tell whether the tester changed it.
std::string textImage(const AppState& st) {
  const auto bytes = static_cast<std::size_t>(st.lineCount) * static_cast<std::size_t>(st.editMaxChars);
  return std::string(st.lineStore.begin(), st.lineStore.begin() + static_cast<std::ptrdiff_t>(bytes));
}

enum class Outcome { Saved, Unchanged, Declined, Failed };
struct SaveResult {
  Outcome outcome;
  int error = 0;
};

// A file cut at loading is rewritten only when the tester changed the text
// and agrees to lose the lines that did not fit.
SaveResult save(App& app, std::string_view fileName, bool cut, bool changed) {
  AppState& st = app.state;
  if (cut) {
    if (!changed) return {Outcome::Unchanged};
    const std::string question = "The file had more than " + std::to_string(st.editMaxLines) +
                                 " lines. Save only these? 'Y'es or 'N'o";
    if (!AskYesNo(app, question)) return {Outcome::Declined};
  }
  const int error = SAVEED2(app.scr, fileName, st.lineStore, st.lineCount, st.editMaxChars);
  return {error == 0 ? Outcome::Saved : Outcome::Failed, error};
}

}  // namespace

int SaveKeptText(App& app) {
  AppState& st = app.state;
  if (st.unsavedText.empty()) return 0;
  const SaveResult r = save(app, st.unsavedText, st.unsavedTextCut, true);
  if (r.outcome == Outcome::Declined) return -1;
  if (r.outcome == Outcome::Failed) return r.error;
  st.unsavedText.clear();
  st.unsavedTextCut = false;
  return 0;
}

void DocumentScreen(App& app, std::string_view fileName, std::string_view title) {
  Screen& s = app.scr;
  AppState& st = app.state;
  ClickSound(app);
  CopyPage(s, 0, 2);

  // A text whose save failed is still in the store: it comes back as it was.
  const bool wasKept = st.unsavedText == fileName;
  bool cut = wasKept && st.unsavedTextCut;
  if (!wasKept) {
    st.lineCount = 0;
    if (FileExists(s, fileName)) {
      const LoadedText loaded = LOADED2(s, fileName, st.lineStore, st.editMaxLines,
                                        st.editMaxChars, true, true);
      if (loaded.error) {
        // Editing an empty text would overwrite what could not be read.
        Notice(app, "The text in " + std::string(fileName) + " could not be read.");
        CopyPage(s, 2, 0);
        return;
      }
      st.lineCount = loaded.count;
      cut = loaded.full;
    }
  }
  st.unsavedText.clear();
  st.unsavedTextCut = false;
  const std::string loaded = textImage(st);

  drawScreen(app, title);
  for (;;) {
    edit(app);
    // A kept text is newer than its file, whatever was typed this time.
    const SaveResult r = save(app, fileName, cut, wasKept || textImage(st) != loaded);
    if (r.outcome == Outcome::Saved || r.outcome == Outcome::Unchanged) break;
    if (r.outcome == Outcome::Failed) {
      TellWhyUnwritten(app, fileName, r.error);
      Notice(app, "The text could not be saved in " + std::string(fileName) + ".");
    }
    if (AskYesNo(app, "Go back to the text? 'Y'es or 'N'o")) continue;
    st.unsavedText = std::string(fileName);
    st.unsavedTextCut = cut;
    Notice(app, "Not saved: the text is kept until another text is opened.");
    break;
  }
  CopyPage(s, 2, 0);
}

}  // namespace travlex
