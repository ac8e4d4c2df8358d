// The screens list page's model: unique names on paste, drag indexes, the
// undo depth and New as an undo step of its own.

#include "controls/ListHelpers.h"
#include "designer/ScreensListModel.h"
#include "document/DesignDoc.h"
#include "platform/Services.h"
#include "screens/KLNLanguageFile.h"
#include "support/TestSupport.h"
#include "screens/KLNScreenBase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The model works through pointers to the list, document and clipboard held here. It is declared
// last so that it is destroyed before them.
struct ScreensPage {
    explicit ScreensPage(std::vector<std::string> names) : scope(&services) {
        doc.OnNewDocument();
        for (const auto& n : names) {
            auto s = CreateScreenByType(kScreenStaticText);
            s->Name = n;
            list.push_back(std::move(s));
        }
        // The list is filled before the model exists, so the starting rows are not undoable
        // changes.
        model = std::make_unique<CScreensListModel>(&list, &doc, &clip);
        // After this call row 0 is selected, as the remove test below checks.
        model->Initialize(-1);
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& s : list) names.push_back(s->Name);
        return names;
    }
    qv::platform::RecordingServices services;
    qv::platform::ScopedServices scope;
    CDesignDoc doc;
    CKLNScreenList list;
    CMemoryClipboard clip;
    std::unique_ptr<CScreensListModel> model;
};

} // namespace

TEST(ScreensListModel, PasteInsertsBeforeTheFocusedRowWithUniqueNames) {
    ScreensPage p({"Welcome", "License", "Finish"});
    p.model->SelectOnly(0);
    p.model->Copy();
    // Row 2 is Finish, so the copy goes in at index 2 and Finish moves down to 3. The pasted row
    // then becomes the selection.
    p.model->SelectOnly(2);
    p.model->Paste();
    EXPECT_EQ(p.Names(), (std::vector<std::string>{"Welcome", "License", "Welcome 01", "Finish"}));
    EXPECT_EQ(p.model->GetSelectedRows(), std::vector<int32_t>{2});
    // With no row selected there is nothing to insert before, so the paste goes to the end.
    // "Welcome 01" is taken by now, which gives 02.
    p.model->DeselectAll();
    p.model->Paste();  // appended
    EXPECT_EQ(p.Names().back(), "Welcome 02");

    // Letter case is ignored; a counted name counts on.
    EXPECT_EQ(p.model->MakeUniqueScreenName("WELCOME"), "WELCOME 03");
    EXPECT_EQ(p.model->MakeUniqueScreenName("Welcome 01"), "Welcome 03");
    EXPECT_EQ(p.model->MakeUniqueScreenName("Other"), "Other");

    // Another root or broken text: nothing, no snapshot.
    const size_t undo = p.model->GetUndoCount();
    // In turn: a different root element, text cut off before its closing tags, and well-formed
    // text with a screen type that can't be created. The list must keep its five rows, three from
    // the start and two pasted.
    for (const char* text : {"<KLN7_CB_BUTTONS/>", "<KLN7_CB_SCREENS><Screen>", "<KLN7_CB_SCREENS><Screen><Type>9999</Type></Screen></KLN7_CB_SCREENS>"}) {
        ASSERT_TRUE(CopyTextToClipboard(p.clip, text, true));
        p.model->Paste();
    }
    EXPECT_EQ(p.list.size(), 5u);
    EXPECT_LE(p.model->GetUndoCount(), undo + 1);  // the last one parses and adds nothing
}

TEST(ScreensListModel, DragReorderSelectsTheMovedRow) {
    // The new list follows from order alone: {0, 3, 1, 2} turns A B C D into A D B C. The
    // selection follows from insert and old: 2 is past old row 0 and gives 1, while 1 is not past
    // old row 3 and stays 1. The first two cases share an order but select different rows.
    const struct {
        std::vector<int32_t> order;  // old rows in their new order
        int32_t insert, old;
        std::vector<std::string> names;
        int32_t selected;
    } cases[] = {
        {{1, 0, 2, 3}, 2, 0, {"B", "A", "C", "D"}, 1},  // row 0 dropped on row 2
        {{1, 0, 2, 3}, 1, 0, {"B", "A", "C", "D"}, 0},  // an insertion index past the old row counts one less
        {{0, 3, 1, 2}, 1, 3, {"A", "D", "B", "C"}, 1},
    };
    for (const auto& c : cases) {
        ScreensPage p({"A", "B", "C", "D"});
        p.model->OnListReordered(c.order, c.insert, c.old);
        EXPECT_EQ(p.Names(), c.names);
        EXPECT_EQ(p.model->GetSelectedRows(), std::vector<int32_t>{c.selected});
    }
    ScreensPage bad({"A", "B"});
    // Row 0 appears twice and row 1 is missing, so this is no reordering. Applying it would lose
    // B, and the list has to stay as it was.
    bad.model->OnListReordered({0, 0}, 1, 0);
    EXPECT_EQ(bad.Names(), (std::vector<std::string>{"A", "B"}));
}

// Each change leaves a list of its own, so the steps show where they lead:
// back to the list after the fifth change, and forward again to the last.
TEST(ScreensListModel, ThirtyChangesUndoTwentyFiveSteps) {
    ScreensPage p({"A", "B"});
    p.model->SelectOnly(0);
    p.model->MoveDown();  // B A
    // The move above is the first change and these 29 make it 30. Two screens plus 29 new ones
    // give the 31 checked next.
    for (int k = 1; k < 30; ++k) ASSERT_TRUE(p.model->NewScreen(kScreenStaticText, "N" + std::to_string(k)));
    ASSERT_EQ(p.list.size(), 31u);
    int steps = 0;
    // Counts the steps by undoing until the model refuses, so the depth is measured and not
    // assumed.
    while (p.model->CanUndo()) {
        p.model->Undo();
        ++steps;
    }
    EXPECT_EQ(steps, 25);
    // Thirty changes less 25 undone leaves five: the move and N1 to N4.
    EXPECT_EQ(p.Names(), (std::vector<std::string>{"B", "A", "N1", "N2", "N3", "N4"}));
    // An undo with no steps left must do nothing, and must not disturb the redo steps used below.
    p.model->Undo();  // nothing further back
    EXPECT_EQ(p.list.size(), 6u);
    for (int k = 0; k < 25; ++k) p.model->Redo();
    EXPECT_FALSE(p.model->CanRedo());
    ASSERT_EQ(p.list.size(), 31u);
    EXPECT_EQ(p.Names()[0], "B");
    EXPECT_EQ(p.Names().back(), "N29");
}

TEST(ScreensListModel, UndoAfterNewTakesBackOnlyTheNewScreen) {
    ScreensPage p({"A", "B"});
    p.model->SelectOnly(0);
    // The move comes directly before New so that the two could be confused. If they shared one
    // step, the undo below would bring back A B instead of B A.
    p.model->MoveDown();  // B A
    ASSERT_TRUE(p.model->NewScreen(kScreenStaticText, "Fresh"));
    // A new screen comes with language files already in place.
    EXPECT_FALSE(p.list.back()->Languages.empty());
    p.model->Undo();
    EXPECT_EQ(p.Names(), (std::vector<std::string>{"B", "A"}));
    p.model->Redo();
    EXPECT_EQ(p.Names(), (std::vector<std::string>{"B", "A", "Fresh"}));
}

TEST(ScreensListModel, RemoveSelectsTheNextRowAndEnableRules) {
    ScreensPage p({"A", "B", "C"});
    EXPECT_EQ(p.model->GetSelectedRows(), std::vector<int32_t>{0});
    EXPECT_FALSE(p.model->CanMoveUp());
    EXPECT_TRUE(p.model->CanMoveDown());
    // Removing the last row leaves no row after it, so the selection falls back to the new last
    // row, index 1.
    p.model->SelectOnly(2);
    p.model->Remove();
    EXPECT_EQ(p.model->GetSelectedRows(), std::vector<int32_t>{1});
    EXPECT_TRUE(p.doc.IsModified());
    // Two rows are left and both get selected. Selecting all has nothing more to do then, and
    // editing is refused for more than one row.
    p.model->SelectAll();
    EXPECT_FALSE(p.model->CanSelectAll());
    EXPECT_FALSE(p.model->CanEdit());
    EXPECT_FALSE(p.model->CanPaste());
    // Nothing was copied earlier in this test, so this cut is what makes pasting possible. It also
    // empties the list, which is why A and B come back without a number.
    p.model->Cut();
    EXPECT_TRUE(p.list.empty());
    EXPECT_TRUE(p.model->CanPaste());
    p.model->Paste();
    EXPECT_EQ(p.Names(), (std::vector<std::string>{"A", "B"}));
}

TEST(ScreensListModel, AddToGalleryAndTheLanguageCommandsWantExactlyOneRow) {
    ScreensPage p({"Welcome", "License"});
    qvtest::TempDir dir;
    // The variable and both folders below point into the temporary directory, which keeps the
    // files of this test there.
    qvtest::ScopedEnv appData("QUORVANE_CSIDL_1A", dir.hostPath("appdata").c_str());
    p.doc.Paths.SharedScreensFolder = dir.winPath("user");
    p.doc.Preferences.ProjectsFolder = dir.winPath("projects");
    auto english = std::make_unique<CKLNLanguageFile>();
    english->Language.Name = "English";
    english->Language.Primary = 9;
    // With English as the only language, the exported names and the language file can be checked
    // exactly.
    p.list[1]->Languages.clear();
    p.list[1]->Languages.push_back(std::move(english));

    int dialogs = 0;
    GalleryTemplateRequest seen;
    // Stands in for the user. The request is copied before it is changed, so seen holds what the
    // model proposed, while the new name and the After flag go back to the model.
    auto dialog = [&](GalleryTemplateRequest& r) {
        ++dialogs;
        seen = r;
        r.Name = "My License";
        r.After = true;
        return true;
    };
    // With two rows selected each command has to refuse before it asks anything, so neither the
    // callback nor a file picker may be reached.
    p.model->SelectAll();
    EXPECT_FALSE(p.model->CanSaveToGallery());
    EXPECT_FALSE(p.model->SaveToGallery(dialog));
    EXPECT_TRUE(p.model->GetExportLanguageNames().empty());
    EXPECT_EQ(p.model->ExportLanguage(0), LanguageExportResult::NoLanguage);
    EXPECT_EQ(p.model->ImportLanguage(), LanguageImportResult::NotOpened);
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(p.services.pickers.empty());

    p.model->SelectOnly(1);
    const size_t undo = p.model->GetUndoCount();
    ASSERT_TRUE(p.model->SaveToGallery(dialog));
    // The proposal is built from the screen's own name: License gives the description "License
    // screen."
    EXPECT_EQ(seen.Name, "License");
    EXPECT_EQ(seen.Description, "License screen.");
    EXPECT_FALSE(seen.ProgressOnly);
    // Only the template name changes; no undo step.
    EXPECT_EQ(p.list[1]->Name, "License");
    EXPECT_EQ(p.list[1]->TemplateName, "My License");
    EXPECT_EQ(p.model->GetUndoCount(), undo);
    // The folder and the file take the template name chosen in the dialog. After was the only flag
    // set, which is stored as 2.
    const std::string file = qvtest::ReadHostFile(dir.hostPath("user/My License/My License.dat"));
    EXPECT_NE(file.find("<GalleryVisiblity>2</GalleryVisiblity>"), std::string::npos) << file;
    EXPECT_TRUE(qvtest::HostExists(dir.hostPath("user/My License/English.xml")));

    EXPECT_EQ(p.model->GetExportLanguageNames(), std::vector<std::string>{"English"});
    EXPECT_EQ(p.model->ExportLanguage(0), LanguageExportResult::Cancelled);  // nobody picks a file
    // No picker had opened before, so this one belongs to the export. It starts in a subfolder of
    // the projects folder set above.
    ASSERT_EQ(p.services.pickers.size(), 1u);
    EXPECT_EQ(p.services.pickers[0].initialFolder, dir.winPath("projects\\Exported Screen Strings"));
}
