// The Screens sheet through its entry function over a small project (three
// screens before patching, one after, a progress screen) and a gallery
// folder that also holds files of other programs; the gallery dialog; the
// progress pages with their nested sheet; the frame's command.
#include "tests/ui/UiTestSupport.h"
#include "tests/ui/DialogDriving.h"
#include "tests/ui/DesignSessionFixture.h"

#include "controls/ListHelpers.h"
#include "controls/ui/DragReorderListCtrl.h"
#include "controls/ui/ImageButton.h"
#include "controls/ui/QXResizePropSheet.h"
#include "controls/ui/WxClipboard.h"
#include "core/SettingsStore.h"
#include "designer/ScreenGallery.h"
#include "designer/ui/ScreenGalleryDlg.h"
#include "designer/ui/ScreenProgressPages.h"
#include "designer/ui/ScreensManagerPage.h"
#include "designer/ui/ScreensSheet.h"
#include "document/DesignDoc.h"
#include "document/SheetTransaction.h"
#include "platform/WinPath.h"
#include "core/Archive.h"
#include "screens/KLNLanguageFile.h"
#include "screens/KLNMessageID.h"
#include "screens/KLNScreenBase.h"
#include "screens/ui/ScreenPreviewCtrl.h"
#include "settings/DuringInstallingScreenData.h"
#include "settings/ui/ProjectDialogs.h"
#include "shell/AppSettings.h"
#include "shell/CommandTable.h"
#include "shell/ui/DesignApp.h"
#include "shell/ui/MainFrame.h"
#include "shell/ui/SheetCommands.h"
#include "tests/document/DocumentTestSupport.h"

#include <wx/bookctrl.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <unistd.h>

using namespace qv::platform;
using namespace qvtest;

namespace {

using Names = std::vector<std::string>;

// Builds a screen whose title text carries its own name and language, so a test can tell from a
// title alone which screen and language it came from. Languages keeps a fixed order, English at
// index 0 as the default and German at index 1, and the export test relies on these positions.
std::unique_ptr<CKLNScreenBase> FixtureScreen(uint32_t type, const std::string& name) {
    auto screen = CreateScreenByType(type);
    screen->Name = name;
    screen->Languages.clear();
    for (auto [lang, primary] : {std::pair<const char*, int32_t>{"English", 9}, {"German", 7}}) {
        auto f = std::make_unique<CKLNLanguageFile>();
        f->Language.Name = lang;
        f->Language.Primary = primary;
        f->Language.Default = primary == 9;
        // FixtureScreen(100, "Welcome") gets "Welcome title English" and "Welcome title German".
        f->Messages.push_back(std::make_unique<CKLNMessageID>("IDS_SCREEN_TITLE", name + " title " + lang));
        screen->Languages.push_back(std::move(f));
    }
    // The store is handed the address of the screen's own list. The screen lives on the heap, so
    // that address stays good when the unique_ptr is returned and moved into a group.
    screen->MsgStore.SetLanguageList(&screen->Languages);
    return screen;
}

// Finds the title by primary language number, not by position. The two marker strings keep a
// failed comparison readable: one means the language is absent, the other that the language is
// there without the message.
std::string TitleIn(const CKLNScreenBase& screen, int32_t primary) {
    for (const auto& f : screen.Languages)
        if (f->Language.Primary == primary) {
            const CKLNMessageID* m = FindMessageById(f->Messages, "IDS_SCREEN_TITLE");
            return m ? m->Text : "<missing>";
        }
    return "<no language>";
}

// A path that cannot be converted gives an empty string, whatever WinToHostPath left in host.
std::string HostOf(const std::string& win) {
    std::string host;
    return WinToHostPath(win, host) ? host : std::string();
}

Names NamesOf(const CKLNScreenList& list) {
    Names names;
    for (const auto& s : list) names.push_back(s->Name);
    return names;
}

// The three groups as the sheet's Cancel archives them.
std::string GroupBytes(CDesignDoc& doc) {
    // Comparing these bytes from before and after a sheet run covers everything the groups
    // archive, not only the names. The document is only read here, and the second callback of each
    // part does nothing.
    CSheetCancelSnapshot snapshot;
    for (CKLNScreenList* list : {&doc.BeforeScreens, &doc.AfterScreens})
        snapshot.AddPart([list](CArchive& ar) {
            if (ar.IsStoring()) ar.WriteObjectList(*list);
        }, [] {});
    snapshot.AddPart([&doc](CArchive& ar) { doc.DuringScreens.Serialize(ar); }, [] {});
    // EXPECT rather than ASSERT, because a fatal GoogleTest assertion cannot be used in a function
    // that returns a value.
    EXPECT_TRUE(snapshot.Take());
    return snapshot.GetBytes();
}

// The menu item with a text (mnemonics and accelerators left out).
wxMenuItem* ItemNamed(wxMenu& menu, const std::string& label) {
    // Looks at the top level only, not into submenus. The label must match the stripped text
    // exactly, including dots as in "Add to Gallery...", because the callers use the result
    // without testing it for null.
    for (wxMenuItem* item : menu.GetMenuItems())
        if (!item->IsSeparator() && wxMenuItem::GetLabelText(item->GetItemLabelText()).utf8_string() == label)
            return item;
    return nullptr;
}

// Holds a document with known screens and a gallery on disk, and gives the scripts short ways to
// reach the open sheet, its pages and its rows.
class ScreensSheetTest : public UiTest {
protected:
    // The order matters: the paths are set before the gallery is written, since WriteGallery reads
    // the shared folder from the document, and the recorded prompts are cleared last so that each
    // test sees only its own.
    void SetUp() override {
        // The links make the built ui, Data and Themes folders appear below the temporary program
        // folder, which ProgramFolder names a few lines down.
        symlink((std::string(QV_BIN_DIR) + "/ui").c_str(), folders.tmp.hostPath("program/ui").c_str());
        symlink((std::string(QV_BIN_DIR) + "/Data").c_str(), folders.tmp.hostPath("program/Data").c_str());
        symlink((std::string(QV_BIN_DIR) + "/Themes").c_str(), folders.tmp.hostPath("program/Themes").c_str());
        doc = std::make_unique<CDesignDoc>();
        doc->OnNewDocument();
        doc->Paths.ProgramFolder = folders.tmp.winPath("program");
        doc->Paths.SharedScreensFolder = folders.tmp.winPath("allusers\\Zendrow\\Quorvane\\3.0\\Screens");
        doc->Preferences.ProjectsFolder = folders.tmp.winPath("docs");
        doc->ProjectLanguages.clear();
        // The same two languages as in FixtureScreen, with the same primary numbers, so each
        // project language has its match in each fixture screen.
        for (auto [name, primary] : {std::pair<const char*, int32_t>{"English", 9}, {"German", 7}}) {
            auto l = std::make_unique<CKLNLanguageMap>();
            l->Name = name;
            l->Primary = primary;
            l->Default = primary == 9;
            doc->ProjectLanguages.push_back(std::move(l));
        }
        // The groups are emptied after OnNewDocument, so the tests can count on exactly the
        // screens added here and their row numbers.
        doc->BeforeScreens.clear();
        doc->AfterScreens.clear();
        doc->DuringScreens.Reset();
        doc->BeforeScreens.push_back(FixtureScreen(100, "Welcome"));
        doc->BeforeScreens.push_back(FixtureScreen(150, "Options"));
        doc->BeforeScreens.push_back(FixtureScreen(105, "Readme"));
        doc->AfterScreens.push_back(FixtureScreen(100, "Finish"));
        doc->DuringScreens.Screens.push_back(FixtureScreen(130, "Progress"));
        // A second progress screen, so that replacing the group by one gallery screen and
        // restoring it are visible in the list of names.
        doc->DuringScreens.Screens.push_back(FixtureScreen(130, "Spare"));
        WriteGallery();
        rec.prompts.clear();
    }
    void TearDown() override {
        // Events still queued are handled while the document exists; the page and frame code
        // behind them could otherwise run after doc is gone.
        PumpUi();
        doc.reset();
        UiTest::TearDown();
    }
    // Templates for each group, and files of other programs beside them.
    void WriteGallery() {
        const std::string user = doc->Paths.SharedScreensFolder;
        // The bits decide which galleries offer a template. Two are written for the progress
        // group, so that the single-selection gallery has two rows to choose at once.
        for (auto [name, bits, type] : {std::tuple<const char*, int32_t, uint32_t>{"Plain", kGalleryBefore, 100},
                                        {"Closing", kGalleryAfter, 100},
                                        {"Bar", kGalleryWhile, 130},
                                        {"Bars Too", kGalleryWhile, 130}}) {
            auto screen = FixtureScreen(type, name);
            ASSERT_EQ(WriteGalleryTemplate(*screen, user, name, std::string(name) + " screen.", bits),
                      GalleryWriteResult::Written);
        }
        const std::string host = folders.AllUsersHost("Screens");
        // Three kinds of files the gallery has to pass over: one that is no XML, one with another
        // root element, and one with a description and a visibility but no name.
        ASSERT_TRUE(WriteHostFile(host + "/junk.dat", "not xml at all \x01\x02"));
        doctest::MakeHostDirs(host + "/Other");
        ASSERT_TRUE(WriteHostFile(host + "/Other/Other.dat", "<Settings><Name>Other</Name></Settings>"));
        doctest::MakeHostDirs(host + "/NoName");
        ASSERT_TRUE(WriteHostFile(host + "/NoName/NoName.dat",
                                  "<KLN7ScreenData><Description>x</Description><GalleryVisiblity>15</GalleryVisiblity>"
                                  "</KLN7ScreenData>"));
    }
    // Looks the sheet up anew at each call, so it is meant for use inside a script while the sheet
    // is open. With a nested sheet of the same class also open it cannot say which is meant, so
    // the nested script searches by title.
    static CQXResizePropSheet* Sheet() { return FindShown<CQXResizePropSheet>(); }
    template <class T>
    static T* PageOf(int index) {
        // Index 0 is the page before patching, 1 the progress page, 2 the page after patching.
        // Asking for the wrong page class gives null.
        return dynamic_cast<T*>(Sheet()->GetBookCtrl()->GetPage(static_cast<size_t>(index)));
    }
    // Runs the sheet with the script; the script ends it.
    int32_t RunSheet(int32_t start, std::function<void()> script) {
        // The sheet call blocks in its modal loop while the script drives it, so a script that
        // neither presses OK nor Cancel nor sends Escape leaves the call waiting. The result is
        // the page number the sheet returns.
        return WhileModal(std::move(script), [&] { return RunScreensSheet(nullptr, *doc, start); });
    }
    static void SelectRows(CScreensManagerPage* page, std::initializer_list<long> rows) {
        // Replaces the whole selection: selection and focus are first taken from every row, then
        // the given rows are selected. The buttons are refreshed directly at the end, so a check
        // right after the call does not depend on list events.
        CDragReorderListCtrl* list = page->GetList();
        for (long r = 0; r < list->GetItemCount(); ++r) list->SetItemState(r, 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        for (long r : rows) list->SetItemState(r, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        // The focus goes to the row named first, so {0, 2} focuses row 0. An empty list leaves no
        // row focused.
        if (rows.size() > 0) list->SetItemState(*rows.begin(), wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
        page->UpdateButtons();
    }
    static Names RowTexts(CScreensManagerPage* page) {
        Names rows;
        // Reads the first column as displayed. Tests set this beside NamesOf, which reads the
        // document, to see that list and group agree.
        for (long r = 0; r < page->GetList()->GetItemCount(); ++r) rows.push_back(page->GetList()->GetItemText(r).utf8_string());
        return rows;
    }
    std::string GalleryFile(const std::string& name) const {
        // "Plain" gives the shared folder followed by \Plain\Plain.dat, a template in a folder of
        // its own name.
        return doc->Paths.SharedScreensFolder + "\\" + name + "\\" + name + ".dat";
    }

    // Must stay declared before rec, which is a reference into it. Members are destroyed in
    // reverse order, so the document also goes before the folders.
    doctest::DocumentFolders folders{false};
    RecordingServices& rec = folders.services;
    std::unique_ptr<CDesignDoc> doc;
};

} // namespace

TEST_F(ScreensSheetTest, TheSheetShowsThreePagesOverTheGroups) {
    // Seven lies beyond the three pages, so this run also checks how a bad start page is handled.
    RunSheet(7, [&] {
        CQXResizePropSheet* sheet = Sheet();
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->GetTitle(), "Screens");
        EXPECT_EQ(sheet->GetBookCtrl()->GetSelection(), 0);  // a start page out of range is the first
        ASSERT_EQ(sheet->GetBookCtrl()->GetPageCount(), 3u);
        const char* titles[] = {"Before Patching", "Progress", "After Patching"};
        const char* topics[] = {"BEFORE_PATCHING", "PROGRESS", "AFTER_PATCHING"};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(sheet->GetBookCtrl()->GetPageText(static_cast<size_t>(i)), titles[i]);
            EXPECT_EQ(PageOf<CQVPage>(i)->GetHelpTopic(), topics[i]);
        }
        // Passes both when the sheet has no Apply button and when it has one that is hidden.
        EXPECT_FALSE(sheet->FindWindow(wxID_APPLY) && sheet->FindWindow(wxID_APPLY)->IsShown());
        EXPECT_TRUE(sheet->FindWindow(wxID_HELP));
        auto* before = PageOf<CScreensManagerPage>(0);
        EXPECT_EQ(RowTexts(before), (Names{"Welcome", "Options", "Readme"}));
        // Row 1 is "Options", created with type 150; the second column shows the name of that
        // type.
        EXPECT_EQ(before->GetList()->GetItemText(1, 1), "Check Boxes");
        for (int c = 0; c < 2; ++c) {
            wxListItem column;
            column.SetMask(wxLIST_MASK_TEXT);
            ASSERT_TRUE(before->GetList()->GetColumn(c, column));
            EXPECT_EQ(column.GetText(), c == 0 ? "Screen ID" : "Screen Type");
        }
        // The first row selected at first display; Edit, Remove and Dn for it, Up not.
        EXPECT_EQ(before->Model().GetSelectedRows(), (std::vector<int32_t>{0}));
        EXPECT_TRUE(before->GetButton(CScreensManagerPage::IDC_EDIT)->IsEnabled());
        EXPECT_TRUE(before->GetButton(CScreensManagerPage::IDC_DOWN)->IsEnabled());
        EXPECT_FALSE(before->GetButton(CScreensManagerPage::IDC_UP)->IsEnabled());
        // Polled instead of read once, since the preview need not be filled by the time the script
        // starts.
        EXPECT_TRUE(WaitFor([&] { return before->GetPreview()->Current() != nullptr; }));
        Shot(sheet, "screens-before");
        EXPECT_TRUE(sheet->SetActivePage(1));
        Shot(sheet, "screens-progress");
        EXPECT_TRUE(sheet->SetActivePage(2));
        Shot(sheet, "screens-after");
        Press(sheet, wxID_CANCEL);
    });
}

TEST_F(ScreensSheetTest, TheMenusFollowTheSelection) {
    RunSheet(0, [&] {
        auto* page = PageOf<CScreensManagerPage>(0);
        // The middle one of three rows, so that both Move Up and Move Down have somewhere to go.
        SelectRows(page, {1});
        std::unique_ptr<wxMenu> menu = page->BuildContextMenu();
        // Guards the lookup at position 15 that follows; with fewer items FindItemByPosition would
        // have nothing to return.
        ASSERT_GT(menu->GetMenuItemCount(), 15u);
        wxMenuItem* advanced = menu->FindItemByPosition(15);
        EXPECT_EQ(advanced->GetItemLabel(), "Ad&vanced");
        ASSERT_TRUE(advanced->GetSubMenu());
        wxMenuItem* exportItem = advanced->GetSubMenu()->FindItemByPosition(1);
        EXPECT_EQ(exportItem->GetItemLabelText(), "Export Language");
        ASSERT_TRUE(exportItem->GetSubMenu());
        // The language commands count up from 8800 in list order: English is 8800 and German 8801,
        // the number the export test runs.
        EXPECT_EQ(exportItem->GetSubMenu()->FindItemByPosition(0)->GetId(), 8800);
        EXPECT_EQ(exportItem->GetSubMenu()->FindItemByPosition(1)->GetItemLabelText(), "German");
        // Nothing has been changed in this sheet yet, so there is no step to take back.
        EXPECT_FALSE(ItemNamed(*menu, "Undo")->IsEnabled());
        EXPECT_TRUE(ItemNamed(*menu, "Move Up")->IsEnabled());
        EXPECT_TRUE(ItemNamed(*menu, "Move Down")->IsEnabled());

        // Two rows: no language menu, and no single-screen commands.
        SelectRows(page, {0, 2});
        // This builds the advanced menu by itself, so the export item is again at position 1, now
        // directly in the menu.
        menu = page->BuildAdvancedMenu();
        exportItem = menu->FindItemByPosition(1);
        EXPECT_FALSE(exportItem->GetSubMenu());
        EXPECT_FALSE(exportItem->IsEnabled());
        EXPECT_FALSE(ItemNamed(*menu, "Add to Gallery...")->IsEnabled());
        menu = page->BuildContextMenu();
        EXPECT_FALSE(ItemNamed(*menu, "Properties")->IsEnabled());
        EXPECT_FALSE(ItemNamed(*menu, "Move Up")->IsEnabled());
        // Remove works on several rows and stays enabled, unlike the commands around it.
        EXPECT_TRUE(ItemNamed(*menu, "Remove")->IsEnabled());
        EXPECT_FALSE(page->GetButton(CScreensManagerPage::IDC_EDIT)->IsEnabled());
        Press(Sheet(), wxID_CANCEL);
    });
}

TEST_F(ScreensSheetTest, AddNewPasteAndRemoveThenCancelLeavesTheGroupsAsTheyWere) {
    // Taken before the sheet opens; the comparison after Cancel needs the state without any of the
    // sheet's edits.
    const std::string before = GroupBytes(*doc);
    const int32_t page = RunSheet(0, [&] {
        auto* p = PageOf<CScreensManagerPage>(0);
        // Add: the gallery of the screens before patching offers Plain only;
        // the other programs' files and the template without a name are not listed.
        Names offered;
        wxTEST_DIALOG(Press(p, CScreensManagerPage::IDC_ADD),
                      ExpectModalRun<CScreenGalleryDlg>([&](CScreenGalleryDlg* g) {
                          for (unsigned i = 0; i < g->GetList()->GetCount(); ++i)
                              offered.push_back(g->GetList()->GetString(i).utf8_string());
                          EXPECT_EQ(g->m_nVisibilityMask, kGalleryBefore);
                          // The value returned from the hook stands in for the button, so TryOk is
                          // called first to do the work of OK and collect the selection.
                          EXPECT_TRUE(g->TryOk());
                          return static_cast<int>(wxID_OK);
                      }));
        EXPECT_EQ(offered, (Names{"Plain"}));
        EXPECT_EQ(RowTexts(p), (Names{"Welcome", "Options", "Readme", "Plain"}));
        // The added screen goes to the end and becomes the only selected row: three screens
        // before, so its index is 3.
        EXPECT_EQ(p->Model().GetSelectedRows(), (std::vector<int32_t>{3}));
        EXPECT_EQ(TitleIn(*doc->BeforeScreens[3], 7), "Plain title German");

        // New (Ctrl+F9): the dialog starts from "Screen ID" and knows the names.
        wxTEST_DIALOG(p->RunCommand(CScreensManagerPage::ID_NEW_SCREEN),
                      ExpectModalRun<CNewScreenDlg>([&](CNewScreenDlg* d) {
                          EXPECT_EQ(d->Name, "Screen ID");
                          // The list already holds "Plain", added a moment ago, so the names come
                          // from the group as edited and not as it was when the sheet opened.
                          EXPECT_EQ(d->ExistingNames, (Names{"Welcome", "Options", "Readme", "Plain"}));
                          auto* name = dynamic_cast<wxTextCtrl*>(d->FindWindow(CNewScreenDlg::IDC_NAME));
                          EXPECT_EQ(name->GetValue(), "Screen ID");
                          // ChangeValue sends no text event, and neither does SetStringSelection
                          // on the type list. The new values therefore have to be read from the
                          // controls when TryOk runs.
                          name->ChangeValue("Fresh");
                          d->GetTypeCombo()->SetStringSelection("Edit Fields");
                          EXPECT_TRUE(d->TryOk());
                          return static_cast<int>(wxID_OK);
                      }));
        EXPECT_EQ(RowTexts(p).back(), "Fresh");
        EXPECT_EQ(doc->BeforeScreens.back()->GetTypeName(), "Edit Fields");

        // Another program's text on the clipboard: nothing to paste.
        ASSERT_TRUE(CopyTextToClipboard(GetWxClipboard(), "<html><body>hello</body></html>", true));
        EXPECT_FALSE(p->RunCommand(CScreensManagerPage::ID_PASTE));
        // This text names a screen, but its root is never closed and its type is 999. Only the row
        // count is checked: three original screens, Plain and Fresh make five.
        ASSERT_TRUE(CopyTextToClipboard(GetWxClipboard(), "<KLN7_CB_SCREENS><Screen><Type>999</Type></Screen>", true));
        p->RunCommand(CScreensManagerPage::ID_PASTE);
        EXPECT_EQ(RowTexts(p).size(), 5u);

        // Copy Welcome, paste it twice before the third row.
        SelectRows(p, {0});
        EXPECT_TRUE(p->RunCommand(CScreensManagerPage::ID_COPY));
        SelectRows(p, {2});
        EXPECT_TRUE(p->RunCommand(CScreensManagerPage::ID_PASTE));
        // The first paste put "Welcome 01" at row 2. Pasting at row 2 again inserts "Welcome 02"
        // in front of it, which is why 02 stands before 01 in the expected names.
        SelectRows(p, {2});
        EXPECT_TRUE(p->RunCommand(CScreensManagerPage::ID_PASTE));
        EXPECT_EQ(RowTexts(p), (Names{"Welcome", "Options", "Welcome 02", "Welcome 01", "Readme", "Plain", "Fresh"}));
        // Only the screen's name gets a number; the messages of the copy keep the original text.
        EXPECT_EQ(TitleIn(*doc->BeforeScreens[2], 7), "Welcome title German");

        // Undo takes the last paste back; Remove of the last row selects the new last.
        EXPECT_TRUE(p->RunCommand(CScreensManagerPage::ID_UNDO));
        // Seven rows become six, so "Fresh" is now row 5. Removing it leaves "Plain" at row 4,
        // which takes the selection.
        EXPECT_EQ(RowTexts(p).size(), 6u);
        SelectRows(p, {5});
        Press(p, CScreensManagerPage::IDC_REMOVE);
        EXPECT_EQ(RowTexts(p).back(), "Plain");
        EXPECT_EQ(p->Model().GetSelectedRows(), (std::vector<int32_t>{4}));

        // The progress page and the other list change too.
        Sheet()->SetActivePage(1);
        auto* progress = PageOf<CScreenProgressPage>(1);
        progress->GetRadio(0)->SetValue(true);
        // SetValue on a radio button sends no event, so the click is built and sent by hand for
        // the page's handler to store the choice.
        wxCommandEvent click(wxEVT_RADIOBUTTON, CScreenProgressPage::IDC_NONE);
        click.SetEventObject(progress->GetRadio(0));
        progress->GetRadio(0)->GetEventHandler()->ProcessEvent(click);
        EXPECT_EQ(doc->DuringScreens.Progresstype, 0);
        Sheet()->SetActivePage(2);
        auto* after = PageOf<CScreensManagerPage>(2);
        SelectRows(after, {0});
        after->RunCommand(CScreensManagerPage::ID_REMOVE);
        // The group had only "Finish", so this also covers an empty list, where Edit has nothing
        // to work on.
        EXPECT_TRUE(doc->AfterScreens.empty());
        EXPECT_FALSE(after->GetButton(CScreensManagerPage::IDC_EDIT)->IsEnabled());
        Press(Sheet(), wxID_CANCEL);
    });
    // The sheet stood on page 2 when it was cancelled, yet the start page 0 comes back. After OK
    // on page 2 the drag test gets 2.
    EXPECT_EQ(page, 0);
    EXPECT_EQ(GroupBytes(*doc), before);
    EXPECT_EQ(NamesOf(doc->BeforeScreens), (Names{"Welcome", "Options", "Readme"}));
    EXPECT_EQ(doc->DuringScreens.Progresstype, 2);
}

TEST_F(ScreensSheetTest, ADraggedRowMovesTheScreenAndOkTakesOneSnapshot) {
    // An empty history and a cleared flag make sure that the extra undo step and the modified mark
    // checked at the end come from this run of the sheet.
    doc->ResetUndoHistory();
    doc->SetModifiedFlag(false);
    const size_t undo = doc->GetUndoCount();
    const int32_t page = RunSheet(0, [&] {
        auto* p = PageOf<CScreensManagerPage>(0);
        CDragReorderListCtrl* list = p->GetList();
        // The mouse simulator works on real screen positions, so the list has to be on screen
        // before row positions are measured.
        ASSERT_TRUE(WaitFor([&] { return list->IsShownOnScreen(); }));
        PumpUi();
        // Gives a point 30 pixels inside the row's left edge at half its height, converted to
        // screen coordinates because the simulator expects them.
        auto rowPoint = [&](int row) {
            wxRect r;
            list->GetItemRect(row, r);
            return list->ClientToScreen(wxPoint(r.x + 30, r.y + r.height / 2));
        };
        // Row 0 dropped on row 2 lands between the screens of rows 1 and 2.
        wxUIActionSimulator sim;
        // Both points are taken before the mouse moves, so nothing the drag does to the list can
        // shift the target.
        const wxPoint from = rowPoint(0), to = rowPoint(2);
        sim.MouseMove(from);
        PumpUi();
        sim.MouseDown();
        PumpUi();
        for (int i = 1; i <= 8; ++i) {
            // Eight small moves give the list a run of motion events, as a hand would, instead of
            // one jump. Multiplying before dividing makes step 4 the halfway point and step 8
            // exactly the target.
            sim.MouseMove(from + (to - from) * i / 8);
            PumpUi();
        }
        // The button is released only after the list reports a drag; an earlier release would be
        // no more than a click.
        EXPECT_TRUE(WaitFor([&] { return list->IsDragging(); }));
        sim.MouseUp();
        EXPECT_TRUE(WaitFor([&] { return NamesOf(doc->BeforeScreens).front() == "Options"; }));
        EXPECT_EQ(RowTexts(p), (Names{"Options", "Welcome", "Readme"}));
        // The selection follows the moved screen to its new row, not the row number it had.
        EXPECT_EQ(p->Model().GetSelectedRows(), (std::vector<int32_t>{1}));
        // The page keeps an undo of its own while the sheet is open; the document's history grows
        // by just one step, counted after OK.
        EXPECT_TRUE(p->Model().CanUndo());
        EXPECT_TRUE(Sheet()->SetActivePage(2));
        Press(Sheet(), wxID_OK);
    });
    EXPECT_EQ(page, 2);
    EXPECT_EQ(NamesOf(doc->BeforeScreens), (Names{"Options", "Welcome", "Readme"}));
    EXPECT_EQ(doc->GetUndoCount(), undo + 1);
    EXPECT_TRUE(doc->IsModified());
    // The default of -1 tells a missing key from a stored width.
    EXPECT_GT(GetSettingsStore().GetProfileInt("ScreenManager", "Col0", -1), 0);
    EXPECT_FALSE(GetSettingsStore().GetProfileString("WindowPlacements", "ScreenManager").empty());
    // Reads the settings file itself, so the values must have reached the disk and not only the
    // store in memory.
    const std::string ini = ReadHostFile(HostOf(GetSettingsStore().GetPath()));
    for (const char* part : {"[ScreenManager]", "Col0=", "Col1=", "ScreenManager="})
        EXPECT_NE(ini.find(part), std::string::npos) << part;

    // Reopened on the remembered rows: Welcome (row 1) before, Finish after.
    RunSheet(page, [&] {
        EXPECT_EQ(Sheet()->GetBookCtrl()->GetSelection(), 2);
        EXPECT_EQ(PageOf<CScreensManagerPage>(0)->Model().GetSelectedRows(), (std::vector<int32_t>{1}));
        EXPECT_EQ(PageOf<CScreensManagerPage>(2)->Model().GetSelectedRows(), (std::vector<int32_t>{0}));
        Press(Sheet(), wxID_CANCEL);
    });
    // The second run ended with Cancel and adds no undo step.
    EXPECT_EQ(doc->GetUndoCount(), undo + 1);
}

// Move Up and Remove mark the project modified at once; Cancel, by a real
// Escape, puts the screens back and the project's mark as it was before.
TEST_F(ScreensSheetTest, CancelLeavesTheProjectMarkedAsItWasBefore) {
    // Both starting states are needed: Cancel that always cleared the mark would pass with an
    // unmodified project, and one that left it set would pass with a modified one.
    for (const bool modifiedBefore : {false, true}) {
        SCOPED_TRACE(modifiedBefore ? "modified before" : "unmodified before");
        doc->SetModifiedFlag(modifiedBefore);
        const std::string before = GroupBytes(*doc);
        bool markedInside = false;
        RunSheet(0, [&] {
            auto* p = PageOf<CScreensManagerPage>(0);
            ASSERT_TRUE(WaitFor([&] { return p->GetList()->IsShownOnScreen(); }));
            PumpUi();
            const auto click = [&](int id) {
                wxWindow* button = p->GetButton(id);
                ClickAt(button, button->GetSize().x / 2, button->GetSize().y / 2);
            };
            // Moving row 1 up gives Options, Welcome, Readme. Row 2 is then Readme, and removing
            // it leaves two screens.
            SelectRows(p, {1});
            click(CScreensManagerPage::IDC_UP);
            // The clicks are real mouse input and take effect only when their events are handled,
            // so each result is waited for before the next step.
            EXPECT_TRUE(WaitFor([&] { return NamesOf(doc->BeforeScreens).front() == "Options"; }));
            SelectRows(p, {2});
            click(CScreensManagerPage::IDC_REMOVE);
            EXPECT_TRUE(WaitFor([&] { return doc->BeforeScreens.size() == 2; }));
            // Read before Escape, while the edits still stand. The pass that starts unmodified is
            // the one in which this shows that the edits set the mark.
            markedInside = doc->IsModified();
            // The simulated key goes to the window with the focus, so the list must have it before
            // Escape is sent.
            FocusForKeys(p->GetList());
            wxUIActionSimulator().Char(WXK_ESCAPE);
        });
        EXPECT_TRUE(markedInside);
        EXPECT_EQ(GroupBytes(*doc), before);
        EXPECT_EQ(NamesOf(doc->BeforeScreens), (Names{"Welcome", "Options", "Readme"}));
        EXPECT_EQ(doc->IsModified(), modifiedBefore);
    }
}

// Without a stored width the Screen ID column shows its longest name
// whole in the list's font; a stored width stays as the user left it.
TEST_F(ScreensSheetTest, TheScreenIdColumnShowsItsNamesUnlessAWidthIsStored) {
    doc->BeforeScreens[1]->Name = "Cannot Locate Software";
    // With no stored width the sheet has to work one out from the names.
    GetSettingsStore().DeleteProfileKey("ScreenManager", "Col0");
    int fitted = 0, needed = 0;
    RunSheet(0, [&] {
        wxListCtrl* list = PageOf<CScreensManagerPage>(0)->GetList();
        fitted = list->GetColumnWidth(0);
        // Measured with the list's own font, plus 8 pixels so that the text does not end right at
        // the column's edge.
        needed = list->GetTextExtent("Cannot Locate Software").x + 8;
        Press(Sheet(), wxID_CANCEL);
    });
    EXPECT_GE(fitted, needed);
    // Stands in for a width the user set. The long name is still in the list, so a width fitted to
    // it would show up as a value other than 120.
    GetSettingsStore().WriteProfileInt("ScreenManager", "Col0", 120);
    int stored = 0;
    RunSheet(0, [&] {
        stored = PageOf<CScreensManagerPage>(0)->GetList()->GetColumnWidth(0);
        Press(Sheet(), wxID_CANCEL);
    });
    EXPECT_EQ(stored, 120);
}

TEST_F(ScreensSheetTest, ExportAndImportGoThroughThePickers) {
    const std::string before = GroupBytes(*doc);
    const std::string file = folders.tmp.winPath("docs\\german.xml");
    RunSheet(0, [&] {
        auto* p = PageOf<CScreensManagerPage>(0);
        SelectRows(p, {1});
        CKLNScreenBase& options = *doc->BeforeScreens[1];
        // One answer for each file picker, used in order: the export, the import of that same
        // file, the import of a gallery template, and the import into another screen.
        rec.pickerAnswers = {PickerAnswer(false, file), PickerAnswer(false, file),
                             PickerAnswer(false, GalleryFile("Plain")), PickerAnswer(false, file)};
        EXPECT_TRUE(p->RunCommand(8801));
        ASSERT_EQ(rec.pickers.size(), 1u);
        EXPECT_NE(ReadHostFile(folders.tmp.hostPath("docs/german.xml")).find("<ExportedScreenData>"), std::string::npos);

        // Both languages are altered after the export. The file holds German only, so the import
        // has to bring back the German title and leave the altered English one.
        options.Languages[1]->Messages[0]->Text = "changed";
        options.Languages[0]->Messages[0]->Text = "english changed";
        EXPECT_TRUE(p->RunCommand(CScreensManagerPage::ID_IMPORT_LANGUAGE));
        EXPECT_EQ(TitleIn(options, 7), "Options title German");
        EXPECT_EQ(TitleIn(options, 9), "english changed");

        // A file of another root, and a file of another screen type with No.
        options.Languages[1]->Messages[0]->Text = "changed";
        // The command returns true although the file is refused: the result says that the command
        // ran, not that messages were imported. The title staying "changed" shows the refusal.
        EXPECT_TRUE(p->RunCommand(CScreensManagerPage::ID_IMPORT_LANGUAGE));
        SelectRows(p, {0});
        // The file came from "Options", type 150, while the selected "Welcome" is type 100, so the
        // sheet asks first. With No the titles stay as they were.
        rec.answers = {kIdNo};
        EXPECT_TRUE(p->RunCommand(CScreensManagerPage::ID_IMPORT_LANGUAGE));
        EXPECT_EQ(TitleIn(options, 7), "changed");
        EXPECT_EQ(TitleIn(*doc->BeforeScreens[0], 7), "Welcome title German");
        EXPECT_FALSE(p->RunCommand(8802));  // no third language
        Press(Sheet(), wxID_CANCEL);
    });
    // The texts in the order they appear: export, good import, file with another root, question
    // about the screen type.
    EXPECT_EQ(folders.PromptTexts(),
              (Names{"Messages exported successfully.", "Messages imported successfully.",
                     "Failed to load language file: " + GalleryFile("Plain"),
                     "The strings that you are importing were originally exported from a different screen type.  Are "
                     "you sure that you want to import these strings?"}));
    // Cancel also takes back the texts that the script wrote straight into the document's screens.
    EXPECT_EQ(GroupBytes(*doc), before);
}

TEST_F(ScreensSheetTest, ProgressChangeIsUndoneByTheNestedSheetsCancel) {
    // Three screens in the group make it plain that choosing one from the gallery replaces the
    // whole list and that the nested Cancel brings all of them back.
    doc->DuringScreens.Screens.push_back(FixtureScreen(130, "Third"));
    RunSheet(1, [&] {
        auto* progress = PageOf<CScreenProgressPage>(1);
        ASSERT_TRUE(progress);
        EXPECT_TRUE(progress->GetRadio(2)->GetValue());
        EXPECT_TRUE(progress->GetSettingsButton()->IsEnabled());
        struct Radio {
            int value;
            bool settings;
        } radios[] = {{1, false}, {0, false}, {2, true}};
        // The order ends with 2, the one choice that enables Settings, which leaves the page ready
        // for the nested sheet below.
        for (const Radio& r : radios) {
            progress->GetRadio(r.value)->SetValue(true);
            wxCommandEvent click(wxEVT_RADIOBUTTON, progress->GetRadio(r.value)->GetId());
            click.SetEventObject(progress->GetRadio(r.value));
            progress->GetRadio(r.value)->GetEventHandler()->ProcessEvent(click);
            EXPECT_EQ(doc->DuringScreens.Progresstype, r.value);
            EXPECT_EQ(progress->GetSettingsButton()->IsEnabled(), r.settings) << r.value;
        }

        // A second modal loop inside the script of the first: the inner script drives the nested
        // sheet while EditProgressScreen waits for it.
        int nested = WhileModal([&] {
            CQXResizePropSheet* nestedSheet = nullptr;
            CScreensWhileInstallingPage* page = nullptr;
            // The outer sheet is of the same class and is still open, so the nested one is picked
            // out by its title.
            for (wxWindow* w : wxTopLevelWindows)
                if (auto* s = dynamic_cast<CQXResizePropSheet*>(w); s && s->GetTitle() == "Progress Screens Properties")
                    nestedSheet = s;
            ASSERT_TRUE(nestedSheet);
            page = dynamic_cast<CScreensWhileInstallingPage*>(nestedSheet->GetBookCtrl()->GetPage(0));
            ASSERT_TRUE(page);
            EXPECT_EQ(page->GetTypeField()->GetValue(), "Progress");
            Shot(nestedSheet, "progress-screens-properties");
            // Two templates chosen in the single-selection gallery: the notice; then one.
            rec.answers = {kIdOk, kIdOk};  // the notice, then the overwrite question
            wxTEST_DIALOG(Press(page, CScreensWhileInstallingPage::IDC_CHANGE),
                          ExpectModalRun<CScreenGalleryDlg>([&](CScreenGalleryDlg* g) {
                              EXPECT_EQ(g->m_nVisibilityMask, kGalleryWhile);
                              EXPECT_EQ(g->m_bSingleSelection, 1);
                              EXPECT_EQ(g->GetList()->GetCount(), 2u);
                              g->GetList()->SetSelection(0);
                              g->GetList()->SetSelection(1);
                              // The refused OK leaves the gallery open, so the selection can be
                              // corrected in the same dialog.
                              EXPECT_FALSE(g->TryOk());
                              g->GetList()->DeselectAll();
                              g->GetList()->SetSelection(0);
                              EXPECT_TRUE(g->TryOk());
                              return static_cast<int>(wxID_OK);
                          }));
            // The change is made in the document at once, while the nested sheet is still open;
            // its Cancel therefore has something to undo.
            EXPECT_EQ(NamesOf(doc->DuringScreens.Screens), (Names{"Bar"}));
            EXPECT_EQ(page->GetTypeField()->GetValue(), "Bar");
            Press(nestedSheet, wxID_CANCEL);
        }, [&] { return progress->EditProgressScreen(); });
        EXPECT_EQ(nested, wxID_CANCEL);
        // Checked before the outer sheet closes, and that sheet then ends with OK, so the restored
        // screens can only be the work of the nested Cancel.
        EXPECT_EQ(NamesOf(doc->DuringScreens.Screens), (Names{"Progress", "Spare", "Third"}));
        EXPECT_EQ(TitleIn(*doc->DuringScreens.Screens[0], 7), "Progress title German");
        EXPECT_FALSE(GetSettingsStore().GetProfileString("WindowPlacements", "ProgressScreensProperties").empty());
        Press(Sheet(), wxID_OK);
    });
    EXPECT_EQ(folders.PromptTexts(),
              (Names{"Select only one screen.",
                     "Warning: Selecting a different screen from the gallery will overwrite your current screen with its "
                     "settings."}));
    EXPECT_EQ(doc->DuringScreens.Progresstype, 2);
}

TEST_F(ScreensSheetTest, TheGalleryAnswersItsSelectionWithItsNotices) {
    // Each case opens the gallery afresh with a mask and a selection mode, chooses rows and
    // presses OK. The rows count in the offered order, which is by name and not the order of
    // writing: in the last case row 2 is "Closing". kGalleryAll leaves the progress templates out.
    struct Case {
        int32_t mask;
        int32_t single;
        std::vector<int> rows;
        Names offered;
        const char* notice;  // "" when OK ends the dialog
        Names chosen;
    } cases[] = {
        {kGalleryAll, 0, {}, {"Closing", "Plain"}, "Select a screen to add.", {}},
        {kGalleryAll, 0, {0, 1}, {"Closing", "Plain"}, "", {"Closing", "Plain"}},
        {kGalleryWhile, 1, {0, 1}, {"Bar", "Bars Too"}, "Select only one screen.", {}},
        {kGalleryWhile, 1, {1}, {"Bar", "Bars Too"}, "", {"Bars Too"}},
        {kGalleryAfter | kGalleryWhile, 0, {2}, {"Bar", "Bars Too", "Closing"}, "", {"Closing"}},
    };
    for (const Case& c : cases) {
        // The prompts pile up in the shared recorder, so they are cleared for each case to compare
        // with that case's notice alone.
        rec.prompts.clear();
        Names offered, chosen;
        std::string description;
        const int code = WhileModal([&] {
            auto* g = FindShown<CScreenGalleryDlg>();
            ASSERT_TRUE(g);
            for (unsigned i = 0; i < g->GetList()->GetCount(); ++i) offered.push_back(g->GetList()->GetString(i).utf8_string());
            // The first row is chosen at first; its description shows.
            EXPECT_EQ(g->GetDescription(), offered.front() + " screen.");
            if (c.mask == kGalleryAll) Shot(g, "screen-gallery");
            // The dialog opens with its first row chosen; without this it would count among the
            // rows of the case.
            g->GetList()->DeselectAll();
            for (int r : c.rows) g->GetList()->SetSelection(r);
            if (!c.rows.empty()) {
                // Selecting rows from code sends no event, so the list event is sent by hand to
                // make the dialog renew its description.
                wxCommandEvent e(wxEVT_LISTBOX, CScreenGalleryDlg::IDC_LIST);
                e.SetEventObject(g->GetList());
                g->GetList()->GetEventHandler()->ProcessEvent(e);
                description = g->GetDescription();
            }
            Press(g, wxID_OK);
            // When OK is refused with a notice the dialog is still shown, and Cancel has to end
            // it. That is why cases with a notice expect wxID_CANCEL.
            if (g->IsShown()) Press(g, wxID_CANCEL);
        }, [&] {
            CScreenGalleryDlg gallery(nullptr, *doc);
            gallery.m_nVisibilityMask = c.mask;
            gallery.m_bSingleSelection = c.single;
            const int result = gallery.ShowModal();
            // Keeps the part after the last backslash, so a path ending in \Plain\Plain.dat gives
            // "Plain.dat". The paths are read here because the dialog object ends with this
            // function.
            for (const std::string& path : gallery.m_result) chosen.push_back(path.substr(path.rfind('\\') + 1));
            return result;
        });
        EXPECT_EQ(offered, c.offered) << c.mask;
        // The first character of the notice is tested; for "" that is the terminating zero, so the
        // case expects OK and no prompt.
        EXPECT_EQ(code, *c.notice ? wxID_CANCEL : wxID_OK) << c.mask;
        EXPECT_EQ(folders.PromptTexts(), *c.notice ? Names{c.notice} : Names{}) << c.mask;
        Names files;
        for (const std::string& n : c.chosen) files.push_back(n + ".dat");
        EXPECT_EQ(chosen, files) << c.mask;
        if (!c.rows.empty()) {
            // With several rows chosen the description is that of the first: rows 0 and 1 of the
            // first mask give "Closing screen."
            EXPECT_EQ(description, c.offered[static_cast<size_t>(c.rows.front())] + " screen.");
        }
    }
    EXPECT_FALSE(GetSettingsStore().GetProfileString("WindowPlacements", "ScreensGallery").empty());
    const std::string ini = ReadHostFile(HostOf(GetSettingsStore().GetPath()));
    EXPECT_NE(ini.find("ScreensGallery="), std::string::npos);
}

// Through the main window: the frame gives the start page and keeps the last.
class ScreensCommandTest : public DesignSessionTest {};

TEST_F(ScreensCommandTest, TheFrameReopensTheSheetOnItsLastPageAndNotWhileBuilding) {
    EXPECT_TRUE(CSheetCommands::Standard().Has(cmd::Screens));
    // No page has this number, so a hook that never ran cannot pass for one that saw page 0.
    int seen = -1;
    wxTEST_DIALOG(frame->RunCommand(cmd::Screens), ExpectModalRun<CQXResizePropSheet>([&](CQXResizePropSheet* s) {
                      seen = s->GetBookCtrl()->GetSelection();
                      EXPECT_EQ(s->GetParent(), frame);
                      EXPECT_EQ(s->GetTitle(), "Screens");
                      EXPECT_TRUE(s->SetActivePage(2));
                      return static_cast<int>(wxID_OK);
                  }));
    EXPECT_EQ(seen, 0);
    // The index 2 is this sheet's place in the frame's array; the value 2 is the page that was
    // active at OK.
    EXPECT_EQ(frame->m_lastPages[2], 2);
    wxTEST_DIALOG(frame->RunCommand(cmd::Screens), ExpectModalRun<CQXResizePropSheet>([&](CQXResizePropSheet* s) {
                      seen = s->GetBookCtrl()->GetSelection();
                      return static_cast<int>(wxID_CANCEL);
                  }));
    // The second opening starts on the page kept from the first, which the frame passes on as the
    // start page.
    EXPECT_EQ(seen, 2);
    // While a build runs the command opens nothing.
    session->Document().IsBuilding.store(1);
    // Run without a dialog hook, since no dialog may open here.
    frame->RunCommand(cmd::Screens);
    EXPECT_FALSE(FindShown<CQXResizePropSheet>());
    // Neither the cancelled run nor the refused command has changed the remembered page.
    EXPECT_EQ(frame->m_lastPages[2], 2);
}
