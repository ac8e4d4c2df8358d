/*
 * Checks the start dialog's rules without a window or an archive: the order its pictures are read
 * in, the stop at a failed read, the dialog's place over the main window, and the buttons with
 * their choices. ReadPictures gets each picture through a callback, which lets a test fail a
 * chosen entry and count the reads. Placement works on plain rectangles. The tests share no state
 * and need no order.
 */
#include "settings/StartDialogLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace start_dialog;

TEST(StartDialogLayout, PicturesAreReadBackgroundFirstThenEachButtonsFourStates) {
    // One background and four states for each of four buttons make 17 entries. Restore alone has a
    // picture of its own for the last state; the other buttons repeat their first one.
    const std::vector<std::string> expected{
        "bg.png",
        "button_create_trans.png", "button_create.png", "button_create.png", "button_create_trans.png",
        "button_open_trans.png", "button_open.png", "button_open.png", "button_open_trans.png",
        "button_restore_trans.png", "button_restore.png", "button_restore.png", "button_restore_disabled.png",
        "button_exit_trans.png", "button_exit.png", "button_exit.png", "button_exit_trans.png"};
    EXPECT_EQ(PictureEntries(), expected);
}

TEST(StartDialogLayout, ReadingStopsAtTheFirstFailureAndNamesIt) {
    struct Case {
        std::string failingEntry;
        PictureFailure failure;
        // The failing read is counted too: "button_open.png" follows the background, four create
        // pictures and one open picture, so it is read seventh. Its second occurrence is never
        // reached.
        size_t readsExpected;
        const char* message;
    };
    const Case cases[] = {
        {"bg.png", PictureFailure::OpenArchive, 1, "Failed to init archive image: bg.png"},
        {"button_open.png", PictureFailure::FindEntry, 7, "Failed to find image: button_open.png"},
        {"button_restore_disabled.png", PictureFailure::Extract, 13,
         "Failed to extract image: button_restore_disabled.png"},
        {"button_exit_trans.png", PictureFailure::LoadPicture, 14,
         "Failed to initialize (load) image: button_exit_trans.png"},
        {"", PictureFailure::None, 17, ""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> reads;
        const LoadResult r = ReadPictures([&](const std::string& entry) {
            reads.push_back(entry);
            return entry == c.failingEntry ? c.failure : PictureFailure::None;
        });
        EXPECT_EQ(reads.size(), c.readsExpected) << c.failingEntry;
        EXPECT_EQ(r.failure, c.failure) << c.failingEntry;
        EXPECT_EQ(r.entry, c.failingEntry);
        EXPECT_EQ(FailureMessage(r.failure, r.entry), c.message);
    }
}

TEST(StartDialogLayout, CentredOverTheMainWindowNeverLeftOfOrAboveIt) {
    struct Case {
        Rect main;
        int width, height;
        Rect expected;
    };
    const Case cases[] = {
        // Half the difference each way.
        {{100, 50, 800, 600}, 420, 300, {290, 200, 420, 300}},
        // An odd difference is truncated toward zero.
        {{0, 0, 421, 301}, 420, 300, {0, 0, 420, 300}},
        {{10, 10, 425, 303}, 420, 300, {12, 11, 420, 300}},
        // A main window narrower than the picture: still its own edge when
        // the result would be off the screen...
        {{0, 0, 300, 200}, 420, 300, {0, 0, 420, 300}},
        {{-40, 20, 300, 200}, 420, 300, {-40, 20, 420, 300}},
        // ...but a narrower window further in gets a dialog sticking out
        // on both sides; -61 truncates to -30, not -31.
        {{200, 100, 359, 240}, 420, 300, {170, 70, 420, 300}},
    };
    for (const Case& c : cases) {
        // The offset is half the size difference, added to the main window's corner. For 425 over
        // 420 that is 5 / 2 = 2, so x is 10 + 2 = 12. For -40 with width 300 it would be -40 - 60
        // = -100, and the window's own -40 is used.
        const Rect r = PlaceOverMainWindow(c.main, c.width, c.height);
        EXPECT_EQ(r, c.expected) << c.main.x << "," << c.main.y << " " << c.main.width << "x" << c.main.height
                                 << " -> " << r.x << "," << r.y;
    }
}

TEST(StartDialogLayout, ButtonsChoicesAndPlaces) {
    struct Case {
        int id;
        int choice;
        int y;
    };
    const Case cases[] = {{kCreate, 0, 37}, {kOpen, 1, 98}, {kRestore, 2, 158}, {kExit, 3, 217}};
    for (const Case& c : cases) {
        const StartButton* b = FindButton(c.id);
        // Fatal, because the pointer is read right below; an unknown id gives null.
        ASSERT_NE(b, nullptr) << c.id;
        EXPECT_EQ(b->choice, c.choice);
        EXPECT_EQ(b->yPixels, c.y);
    }
    EXPECT_EQ(FindButton(1), nullptr);
    // Compares addresses: FindButton must return the table's own element, not a copy.
    EXPECT_EQ(&kButtons[kRestoreIndex], FindButton(kRestore));
}

TEST(StartDialogLayout, RestoreIsDisabledWithoutARecentProjectAndShowsItsPathOtherwise) {
    const RestoreLook none = RestoreFor("");
    EXPECT_TRUE(none.disabled);
    EXPECT_EQ(none.tooltip, "");
    const RestoreLook one = RestoreFor("C:\\Projects\\Big Patch.qv2");
    EXPECT_FALSE(one.disabled);
    EXPECT_EQ(one.tooltip, "C:\\Projects\\Big Patch.qv2");
}
