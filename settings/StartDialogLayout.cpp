/*
 * Supplies the start dialog's fixed button table and the small calculations made from it or from
 * the main window's rectangle, keeping no changing state. PictureEntries lists the table's file
 * names behind the background, ReadPictures passes them one by one to the caller's reader, and
 * FailureMessage words the failure that comes back. Placement and Restore's look are worked out
 * from their arguments alone.
 */
#include "settings/StartDialogLayout.h"

namespace start_dialog {

// The pictures are placed by ButtonState, and Restore must stay at kRestoreIndex.
const std::array<StartButton, 4> kButtons{{
    {kCreate, "Create...", 48, 37, 0,
     {"button_create_trans.png", "button_create.png", "button_create.png", "button_create_trans.png"}},
    {kOpen, "Open...", 81, 98, 1,
     {"button_open_trans.png", "button_open.png", "button_open.png", "button_open_trans.png"}},
    {kRestore, "Restore...", 114, 158, 2,
     {"button_restore_trans.png", "button_restore.png", "button_restore.png", "button_restore_disabled.png"}},
    {kExit, "Exit...", 147, 217, 3,
     {"button_exit_trans.png", "button_exit.png", "button_exit.png", "button_exit_trans.png"}},
}};

const StartButton* FindButton(int id) {
    for (const StartButton& b : kButtons)
        if (b.id == id) return &b;
    return nullptr;
}

std::vector<std::string> PictureEntries() {
    std::vector<std::string> entries{kBackgroundEntry};
    // A file name used for two states is listed twice, so a picture's place is 1 + 4 * button +
    // state: Restore disabled is 1 + 4 * 2 + 3 = 12, counting from 0.
    for (const StartButton& b : kButtons)
        for (const char* p : b.pictures) entries.emplace_back(p);
    return entries;
}

std::string FailureMessage(PictureFailure failure, const std::string& entry) {
    switch (failure) {
    case PictureFailure::None: return {};
    case PictureFailure::OpenArchive: return "Failed to init archive image: " + entry;
    case PictureFailure::FindEntry: return "Failed to find image: " + entry;
    case PictureFailure::Extract: return "Failed to extract image: " + entry;
    case PictureFailure::LoadPicture: return "Failed to initialize (load) image: " + entry;
    }
    return {};
}

LoadResult ReadPictures(const std::function<PictureFailure(const std::string&)>& read) {
    LoadResult result;
    for (const std::string& entry : PictureEntries()) {
        const PictureFailure failure = read(entry);
        if (failure != PictureFailure::None) {
            result.failure = failure;
            result.entry = entry;
            break;
        }
    }
    return result;
}

int CenteredEdge(int mainEdge, int mainExtent, int pictureExtent) {
    // C++ division truncates toward zero, as the rule wants.
    const int edge = mainEdge + (mainExtent - pictureExtent) / 2;
    // With the main edge at 0 and extents of 400 and 600, edge is -100 and the result is 0.
    return edge < 0 ? mainEdge : edge;
}

Rect PlaceOverMainWindow(const Rect& mainWindow, int pictureWidth, int pictureHeight) {
    return Rect{CenteredEdge(mainWindow.x, mainWindow.width, pictureWidth),
                CenteredEdge(mainWindow.y, mainWindow.height, pictureHeight), pictureWidth, pictureHeight};
}

RestoreLook RestoreFor(const std::string& lastProject) {
    RestoreLook look;
    look.disabled = lastProject.empty();
    if (!look.disabled) look.tooltip = lastProject;
    return look;
}

} // namespace start_dialog
