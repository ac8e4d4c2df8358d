// The Resources sheet's primer files and plugins pages, and the Themes page
// of the Customize sheet.
#include "tests/ui/UiTestSupport.h"

#include "controls/ui/ReportListCtrl.h"
#include "controls/ui/UiHelpers.h"
#include "controls/ui/WxClipboard.h"
#include "document/DesignDoc.h"
#include "platform/HostFile.h"
#include "project/PreferencesData.h"
#include "project/PrimerFile.h"
#include "settings/ui/CustomizeThemePage.h"
#include "settings/ui/PluginsPage.h"
#include "settings/ui/PrimerFilesPage.h"
#include "shell/ui/CustomizeDialog.h"
#include "support/TestSupport.h"
#include "tests/document/DocumentTestSupport.h"

#include <wx/bookctrl.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

using namespace qvtest;
namespace pf = qv::platform;

namespace {

using List = std::vector<std::string>;

// Turns each row into one string, its first three columns joined by "|", so that a whole list can
// be compared at once. A freshly added file reads as its path followed by "|All|True"; an empty
// control gives an empty vector.
List Shown(CReportListCtrl* list) {
    List out;
    for (long i = 0; i < list->GetItemCount(); ++i)
        out.push_back(FromWx(list->GetItemText(i, 0)) + "|" + FromWx(list->GetItemText(i, 1)) + "|" +
                      FromWx(list->GetItemText(i, 2)));
    return out;
}

// Clears selection and focus on every row first, so that rows still marked from the step before
// take no part in the next command. With focus left at -1 no row is given the focus.
void SelectRows(CReportListCtrl* list, std::initializer_list<long> rows, long focus = -1) {
    for (long i = 0; i < list->GetItemCount(); ++i) list->SetItemState(i, 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    for (long row : rows) list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    if (focus >= 0) list->SetItemState(focus, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
}

// Builds the key event by hand and passes it to the window that holds the rows, so no real
// keyboard focus is needed. The handlers run inside ProcessWindowEvent; PumpUi then lets queued
// work finish before the caller looks at the result.
void Key(CReportListCtrl* list, int code, bool ctrl = false) {
    wxKeyEvent e(wxEVT_KEY_DOWN);
    e.m_keyCode = code;
    e.m_controlDown = ctrl;
    wxWindow* rows = list->GetRowsWindow();
    e.SetEventObject(rows);
    rows->ProcessWindowEvent(e);
    PumpUi();
}

class PrimerPageTest : public UiTest {
protected:
    PrimerPageTest() {
        for (const char* name : {"a/setup.ini", "b/SETUP.INI", "c/tool.dll"}) {
            // The directory is the first letter of the path, so "a/setup.ini" needs "a". The two
            // setup files sit in different directories and clash by name alone, ignoring case.
            doctest::MakeHostDirs(dir.hostPath(std::string(name).substr(0, 1)));
            WriteHostFile(dir.hostPath(name), "x");
        }
        frame = new wxFrame(nullptr, wxID_ANY, "primer", wxPoint(40, 40), wxSize(560, 360));
        page = new CPrimerFilesPage(frame, doc);
        page->SetClipboard(&clip);
        // The dialog answers with the path typed into it.
        page->RunDialog = [this](CPrimerFilePropsDlg& dlg) {
            dlg.Show();
            PumpUi();
            // With no path queued the dialog counts as cancelled, so a command cannot wait for
            // input that never comes.
            if (typed.empty()) return false;
            dynamic_cast<wxTextCtrl*>(dlg.FindWindow(CPrimerFilePropsDlg::IDC_FILENAME))->ChangeValue(typed.front());
            // Taken off before TryOk, so a refused path is used up as well and each opening of the
            // dialog needs its own entry.
            typed.erase(typed.begin());
            const bool ok = dlg.TryOk();
            dlg.Hide();
            return ok;
        };
        frame->Show();
        PumpUi();
    }
    // Destroy only marks a top-level window for deletion; pumping the events gets rid of the page
    // before the document and clipboard it was given are destroyed with the fixture.
    void TearDown() override {
        frame->Destroy();
        PumpUi();
        UiTest::TearDown();
    }
    std::string Win(const char* rel) { return dir.winPath(rel); }

    doctest::DocumentFolders folders{true};
    TempDir dir;
    CDesignDoc doc;
    CWxClipboard clip;
    wxFrame* frame = nullptr;
    CPrimerFilesPage* page = nullptr;
    List typed;
};

} // namespace

TEST_F(PrimerPageTest, AddReplaceEditAndRemove) {
    CReportListCtrl* list = page->GetList();
    EXPECT_TRUE(Shown(list).empty());
    EXPECT_FALSE(page->IsEnabled(CPrimerFilesPage::ID_UNDO));
    EXPECT_EQ(list->GetColumnWidth(0), 232);
    // One path for each opening of the dialog: the Insert key uses the first, the Add command the
    // second.
    typed = {Win("a\\setup.ini"), Win("c\\tool.dll")};
    Key(list, WXK_INSERT);
    page->RunCommand(CPrimerFilesPage::ID_ADD);
    EXPECT_EQ(Shown(list), (List{Win("a\\setup.ini") + "|All|True", Win("c\\tool.dll") + "|All|True"}));

    // The same file name in another case: asked, Yes replaces in place.
    folders.services.prompts.clear();
    // Answers are used in order, one for each question: No for the first attempt, Yes for the
    // second. The path is queued twice because the refused attempt uses one up.
    folders.services.answers = {pf::kIdNo, pf::kIdYes};
    typed = {Win("b\\SETUP.INI"), Win("b\\SETUP.INI")};
    page->RunCommand(CPrimerFilesPage::ID_ADD);  // No: the dialog stays (and is given up)
    EXPECT_EQ(doc.ProjectData.PrimerFiles.size(), 2u);
    page->RunCommand(CPrimerFilesPage::ID_ADD);
    // Asserted, since the next line indexes the vector. The count stays at 2 because the new path
    // takes over slot 0 instead of being appended.
    ASSERT_EQ(doc.ProjectData.PrimerFiles.size(), 2u);
    EXPECT_EQ(doc.ProjectData.PrimerFiles[0]->SourcePath, Win("b\\SETUP.INI"));
    ASSERT_GE(folders.services.prompts.size(), 1u);
    EXPECT_EQ(folders.services.prompts[0].caption, "File Already Exists");

    // A missing file is refused with the validator's text.
    folders.services.prompts.clear();
    typed = {Win("c\\gone.dll")};
    page->RunCommand(CPrimerFilesPage::ID_ADD);
    ASSERT_EQ(folders.services.prompts.size(), 1u);
    EXPECT_EQ(folders.services.prompts[0].text, "The file does not exist.");
    EXPECT_EQ(folders.services.prompts[0].caption, "Invalid Filename");

    // Edit entry 2 to entry 1's name, Yes: entry 1 goes.
    folders.services.answers.push_back(pf::kIdYes);
    SelectRows(list, {1}, 1);
    // The list now holds b\SETUP.INI and c\tool.dll. Renaming the second to a\setup.ini clashes
    // with the first by name, so after Yes one entry is left, the edited one.
    typed = {Win("a\\setup.ini")};
    Key(list, 'P', true);
    ASSERT_EQ(doc.ProjectData.PrimerFiles.size(), 1u);
    EXPECT_EQ(doc.ProjectData.PrimerFiles[0]->SourcePath, Win("a\\setup.ini"));

    SelectRows(list, {0}, 0);
    Key(list, WXK_DELETE);
    EXPECT_TRUE(doc.ProjectData.PrimerFiles.empty());
    Key(list, 'Z', true);
    EXPECT_EQ(doc.ProjectData.PrimerFiles.size(), 1u);
}

TEST_F(PrimerPageTest, CopyPasteAndTheDuplicateLeaveRefusal) {
    CReportListCtrl* list = page->GetList();
    typed = {Win("a\\setup.ini"), Win("c\\tool.dll")};
    page->RunCommand(CPrimerFilesPage::ID_ADD);
    page->RunCommand(CPrimerFilesPage::ID_ADD);
    SelectRows(list, {0}, 0);
    Key(list, 'C', true);
    std::string text;
    ASSERT_TRUE(clip.Open());
    clip.GetData(IClipboard::kTextFormat, text);
    clip.Close();
    EXPECT_NE(text.find("KLN7_CB_PRIMER_FILES"), std::string::npos);
    // Pasted before the focused row: a duplicate name, refused on leaving.
    SelectRows(list, {1}, 1);
    EXPECT_TRUE(page->IsEnabled(CPrimerFilesPage::ID_PASTE));
    // The focused row decides where the paste goes: before row 1, so the list setup, tool becomes
    // setup, setup, tool, and the copy is entry 1.
    Key(list, 'V', true);
    ASSERT_EQ(doc.ProjectData.PrimerFiles.size(), 3u);
    EXPECT_EQ(doc.ProjectData.PrimerFiles[1]->SourcePath, Win("a\\setup.ini"));
    folders.services.prompts.clear();
    wxWindow* field = nullptr;
    // A refusal returns false, points field at the control to go to and leaves the two rows with
    // the clashing name selected.
    EXPECT_FALSE(page->OnValidatePage(&field));
    EXPECT_EQ(field, list);
    EXPECT_EQ(list->GetSelectedItemCount(), 2);
    ASSERT_EQ(folders.services.prompts.size(), 1u);
    EXPECT_EQ(folders.services.prompts[0].caption, "Duplicate Filenames Are Not Allowed");
    // Cut one copy: the page may be left; Undo brings it back.
    SelectRows(list, {1}, 1);
    // Row 1 had to be selected on its own first, since the refusal left both copies selected and
    // the cut would have taken the two of them.
    Key(list, 'X', true);
    EXPECT_TRUE(page->OnValidatePage(&field));
    Key(list, 'Z', true);
    EXPECT_EQ(doc.ProjectData.PrimerFiles.size(), 3u);
    // The menu has no move items.
    for (const auto& item : page->MenuItems()) EXPECT_EQ(item.text.find("Move"), std::string::npos);
}

// ---------------------------------------------------------------- plugins and themes

TEST(PluginsPageEmpty, AnEmptyCatalogueDropsTheProjectsList) {
    doctest::DocumentFolders folders(false);
    CDesignDoc doc;
    doc.ActionPlugins.RemoveAll();
    doc.ProjectData.ActionPlugins = {"Gone\\gone.lmd"};
    auto* frame = new wxFrame(nullptr, wxID_ANY, "plugins");
    auto* page = new CPluginsPage(frame, doc);
    EXPECT_EQ(page->GetList()->GetCount(), 0u);
    EXPECT_TRUE(FromWx(dynamic_cast<wxTextCtrl*>(page->FindWindow(CPluginsPage::IDC_INFO))->GetValue()).empty());
    bool ran = false;
    page->RunDialog = [&](CPluginAboutDialog&) { ran = true; };
    page->OnAboutPlugin();  // no selection: nothing
    EXPECT_FALSE(ran);
    // OK writes the page's list back to the project; it has no rows, so the entry for the missing
    // plugin goes.
    page->OnPageOK();
    EXPECT_TRUE(doc.ProjectData.ActionPlugins.empty());
    frame->Destroy();
    PumpUi();
}

TEST(ThemesPage, EachChangeSavesAndApplies) {
    doctest::DocumentFolders folders(false);
    struct Host : doctest::RecordingHost {
        void ApplyThemes() override { ++applied; }
        int applied = 0;
    } host;
    CDesignDoc doc;
    doc.SetHost(&host);
    doc.Preferences.DockingPaneTheme = 2;
    // Save returns nonzero on success. Writing 2 first means that a 4 read back later can only
    // come from the change made on the page.
    ASSERT_NE(doc.Preferences.Save(), 0);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "themes");
    auto* page = new CCustomizeThemePage(frame, doc);
    page->OnFillPage();
    auto* docking = dynamic_cast<wxChoice*>(page->FindWindow(CCustomizeThemePage::IDC_DOCKING));
    ASSERT_TRUE(docking);
    EXPECT_EQ(docking->GetSelection(), 2);
    EXPECT_EQ(docking->GetCount(), 9u);
    // SetSelection sends no event, so the choice event a user would cause is made by hand below.
    docking->SetSelection(4);
    wxCommandEvent e(wxEVT_CHOICE, CCustomizeThemePage::IDC_DOCKING);
    e.SetEventObject(docking);
    docking->ProcessWindowEvent(e);
    EXPECT_EQ(doc.Preferences.DockingPaneTheme, 4);
    EXPECT_EQ(host.applied, 1);
    std::string bytes;
    ASSERT_TRUE(pf::ReadWholeFile(doc.Preferences.GetFilePath(), bytes));
    // A second object loads the file afresh, so the 4 is known to have reached the disk and not
    // just doc.
    PreferencesData reread;
    reread.Load();
    EXPECT_EQ(reread.DockingPaneTheme, 4);
    frame->Destroy();
    // The Customize dialog ends with the page, on the preferences as they are.
    auto* customize = new CCustomizeDialog(nullptr, CShortcutMap::Defaults());
    ASSERT_TRUE(customize->m_themes);
    auto* book = dynamic_cast<wxBookCtrlBase*>(customize->m_themes->GetParent());
    ASSERT_TRUE(book);
    EXPECT_EQ(book->GetPageText(book->GetPageCount() - 1), "Themes");
    // A sheet of two pages, the keyboard first, closed by its one button.
    EXPECT_EQ(book, customize->GetBookCtrl());
    ASSERT_EQ(book->GetPageCount(), 2u);
    EXPECT_EQ(book->GetPage(0), customize->m_keyboard);
    EXPECT_EQ(book->GetPageText(0), "Keyboard");
    EXPECT_TRUE(customize->m_keyboard->IsDescendant(customize->m_category));
    ASSERT_TRUE(customize->FindWindow(wxID_CANCEL));
    EXPECT_EQ(customize->FindWindow(wxID_CANCEL)->GetLabel(), "Close");
    EXPECT_FALSE(customize->FindWindow(wxID_OK));
    // The dialog was handed no document, yet it starts on the 4 chosen on the other page.
    EXPECT_EQ(dynamic_cast<wxChoice*>(customize->m_themes->FindWindow(CCustomizeThemePage::IDC_DOCKING))->GetSelection(), 4);
    customize->Destroy();
    PumpUi();
    // The document lets go of host before the two local objects are destroyed.
    doc.SetHost(nullptr);
}
