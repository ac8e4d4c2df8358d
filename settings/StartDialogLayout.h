#pragma once
// The start dialog's rules without a window: its picture entries and their
// reading order, the failure messages, the buttons' places and choices, the
// placement over the main window and Restore's state.

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace start_dialog {

inline constexpr int kDialogId = 276;
// The resource size, in dialog units, used when the pictures did not load.
inline constexpr int kDialogWidthDlu = 280, kDialogHeightDlu = 193;
// Every button of the resource: x 9, 209 by 20 dialog units.
inline constexpr int kButtonXDlu = 9, kButtonWidthDlu = 209, kButtonHeightDlu = 20;
// Where the buttons go once the dialog is up, in pixels.
inline constexpr int kButtonXPixels = 29;

// The archive beside the program and its password's setting.
inline constexpr const char* kArchiveName = "\\Data\\intro.izp";
inline constexpr const char* kPasswordSection = "Settings";
inline constexpr const char* kPasswordKey = "IntroPassword";
// The word the build makes the archive with (data/ui/make_intro.py).
inline constexpr const char* kDefaultPassword = "welcome";

inline constexpr const char* kBackgroundEntry = "bg.png";

enum ButtonState { kNormal = 0, kHover = 1, kPressed = 2, kDisabled = 3 };

struct StartButton {
    int id;
    const char* text;   // the resource's text
    int yDlu;           // resource place
    int yPixels;        // place once the dialog is up
    int choice;         // what the dialog answers for it
    std::array<const char*, 4> pictures;  // normal, hover, pressed, disabled
};

// Create, Open, Restore, Exit.
extern const std::array<StartButton, 4> kButtons;
inline constexpr int kCreate = 1018, kOpen = 1169, kRestore = 1170, kExit = 1171;
inline constexpr int kRestoreIndex = 2;

// The button of that id, or null.
const StartButton* FindButton(int id);

// Every entry in reading order: the background, then each button's four
// pictures in the order normal, hover, pressed, disabled.
std::vector<std::string> PictureEntries();

enum class PictureFailure { None, OpenArchive, FindEntry, Extract, LoadPicture };
// The message shown for a failure to read that entry; empty for None.
std::string FailureMessage(PictureFailure failure, const std::string& entry);

// Reads every picture in order through read (entry name -> failure) and
// stops at the first failure, which it returns with its entry.
struct LoadResult {
    PictureFailure failure = PictureFailure::None;
    std::string entry;
    bool ok() const { return failure == PictureFailure::None; }
};
LoadResult ReadPictures(const std::function<PictureFailure(const std::string&)>& read);

// One edge of the dialog centred over the main window: the main window's
// edge plus half the difference of the extents, truncated toward zero; the
// main window's edge when that is negative.
int CenteredEdge(int mainEdge, int mainExtent, int pictureExtent);

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
};
// The dialog's rectangle for a picture of that size over the main window.
Rect PlaceOverMainWindow(const Rect& mainWindow, int pictureWidth, int pictureHeight);

// Restore is disabled without a recent project; with one its path is the
// button's tooltip.
struct RestoreLook {
    bool disabled = true;
    std::string tooltip;
};
RestoreLook RestoreFor(const std::string& lastProject);

} // namespace start_dialog
