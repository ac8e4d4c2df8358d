// The property sheets of one entry and of several, the Edit Multiple Values
// dialogs and the file Details window, on a small version's list.
#include "tests/ui/UiTestSupport.h"

#include "controls/ui/ContextMenuEdit.h"
#include "controls/ui/ImageButton.h"
#include "core/ui/FileReferenceDlg.h"
#include "document/DesignDoc.h"
#include "document/DesignViewModel.h"
#include "document/DocumentHost.h"
#include "platform/Services.h"
#include "project/ui/OSConditionTreeWnd.h"
#include "shell/ui/EditMultipleValuesDlg.h"
#include "shell/ui/FileInfoDlg.h"
#include "shell/ui/FilePropertyPages.h"
#include "shell/ui/MultiPropertySheets.h"
#include "support/OneVersionDoc.h"
#include "tests/document/DocumentTestSupport.h"

#include <wx/bookctrl.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <cstdlib>
#include <functional>
#include <thread>

using namespace qvtest;
using qv::platform::PickerAnswer;

namespace {

// Presses OK the way the button does; true when the window accepted it
// (and so hid itself). A window that a test answers is shown first.
bool PressOK(wxDialog* dlg) {
    // Without this, a window that had not been shown yet would count as accepted, because the
    // result is read from whether the window is hidden.
    if (!dlg->IsShown()) dlg->Show();
    wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
    ok.SetEventObject(dlg->FindWindow(wxID_OK));
    // ProcessEvent runs the handler before it returns, so validation, any prompt and the hiding
    // are over when the next line reads the state. A refused OK leaves the window shown and gives
    // false.
    dlg->GetEventHandler()->ProcessEvent(ok);
    return !dlg->IsShown();
}

// Stands in for the document's host. It notes each path that Details asks for instead of opening a
// window, and hands out the fixture's view model so that code working through the host reaches the
// same list.
class Host : public doctest::RecordingHost {
public:
    bool ShowFileProperties(const std::string& path) override {
        details.push_back(path);
        return true;
    }
    CDesignViewModel* GetFileListModel(const std::string& version) override {
        // Another version's name, or a request made before the fixture has set the model, yields
        // null instead of a list that belongs to a different version.
        return model && model->GetVersionName() == version ? model : nullptr;
    }
    std::vector<std::string> details;
    // Borrowed from the fixture, which owns it through a unique_ptr.
    CDesignViewModel* model = nullptr;
};

// Gives each test a document with the single version "1.0", a view model over that version and
// services that record prompts, pickers and help requests. The members at the end are declared so
// that they are destroyed in the order model, document, host, folders: the model refers to the
// document, and the document holds a pointer to the host.
class FilePropsUi : public UiTest {
protected:
    FilePropsUi() : folders(false) {
        doc = MakeOneVersionDoc();
        model = std::make_unique<CDesignViewModel>(*doc, "1.0");
        // The empty program folder's notices are not these tests' business.
        folders.services.prompts.clear();
        host.model = model.get();
        doc->SetHost(&host);
    }
    // The destructor's body runs before the members are destroyed, so the document lets go of its
    // host while both still exist.
    ~FilePropsUi() override { doc->SetHost(nullptr); }

    // Appends one entry and reloads the list so that the entry has a row that Select and SelectAll
    // can reach. Files holds its entries through smart pointers, so the returned reference stays
    // good when later calls add more. The extension is set to "txt" whatever the name is, for
    // references too; fields that a test sets on the result come after the reload.
    CSetupFileData& Add(const std::string& folder, const std::string& name, bool reference = false) {
        CSetupFileData& e = AddOneVersionEntry(*doc, folder, name, reference);
        e.Ext = "txt";
        model->ReloadList(false);
        return e;
    }
    // Plain pointers in the order of the version's Files, which is the order of the Add calls. The
    // document keeps ownership. Call it again after an Undo instead of keeping an earlier result.
    std::vector<CSetupFileData*> Entries() const {
        std::vector<CSetupFileData*> out;
        for (auto& e : doc->Versions[0]->Files) out.push_back(e.get());
        return out;
    }
    qv::platform::RecordingServices& rec() { return folders.services; }
    // Queues one accepted answer for a folder picker. It has to be called before the Browse that
    // uses it, once for each Browse.
    void AnswerFolder(const std::string& path) {
        PickerAnswer a;
        a.cancelled = false;
        a.path = path;
        rec().pickerAnswers.push_back(a);
    }

    doctest::DocumentFolders folders;
    Host host;
    std::unique_ptr<CDesignDoc> doc;
    std::unique_ptr<CDesignViewModel> model;
};

std::string Text(wxTextCtrl* t) { return t->GetValue().utf8_string(); }

} // namespace

// ---------------------------------------------------------------- one file

TEST_F(FilePropsUi, TheFileSheetShowsTheEntryAndWritesBackOnOK) {
    CSetupFileData& e = Add("C:\\App", "a.txt");
    e.Key = 1;
    e.RTCond = "x == 1";
    e.Notes = "first\r\nsecond";
    e.Dest = "%AppFolder%\\Docs";
    {
        // The sheet is modal, so the lambda plays the user while EditFileProperties is still
        // running. The value it returns becomes the result of the modal run, which the outer check
        // then compares. The entry's own fields are checked after this block, once the sheet is
        // gone.
        wxTEST_DIALOG(EXPECT_EQ(EditFileProperties(nullptr, *doc, "1.0", &e), qv::platform::kIdOk),
                      ExpectModalRun<CFilePropertiesSheet>([](CFilePropertiesSheet* sheet) {
                          EXPECT_EQ(sheet->GetTitle(), "a.txt Properties");
                          EXPECT_FALSE(sheet->FindWindow(wxID_APPLY)->IsShown());
                          EXPECT_EQ(sheet->GetBookCtrl()->GetPageCount(), 3u);
                          CFilePropInfo* g = sheet->General;
                          EXPECT_EQ(Text(g->FileNameEdit()), "a.txt");
                          EXPECT_EQ(Text(g->LocalFolderEdit()), "C:\\App");
                          EXPECT_EQ(Text(g->InstallToEdit()), "%AppFolder%\\Docs");
                          EXPECT_TRUE(g->KeyFileCheck()->GetValue());
                          EXPECT_FALSE(g->ForceInstallCheck()->GetValue());
                          EXPECT_EQ(Text(sheet->Conditions->ScriptConditionEdit()), "x == 1");
                          // The entry stores CR LF between lines while the text control works with
                          // LF alone, so the shown text differs from the stored one by that CR.
                          EXPECT_EQ(Text(sheet->Notes->NotesEdit()), "first\nsecond");
                          // The edits' context menus.
                          EXPECT_EQ(g->FileNameMenu().m_bVariable, 0);
                          EXPECT_EQ(g->FileNameMenu().m_bFolderPath, 0);
                          EXPECT_EQ(g->InstallToMenu().m_bVariable, 1);
                          EXPECT_EQ(g->InstallToMenu().m_bFolderPath, 1);
                          EXPECT_EQ(g->InstallToMenu().m_bFilePath, 0);
                          EXPECT_EQ(g->LocalFolderMenu().m_bFileReference, 0);

                          g->FileNameEdit()->ChangeValue("B.Doc");
                          // The text is C:\Other followed by two backslashes. Both must go on OK:
                          // Source becomes C:\Other, and FullName gets exactly one separator
                          // before the name, C:\Other\B.Doc.
                          g->LocalFolderEdit()->ChangeValue("C:\\Other\\\\");
                          g->ForceInstallCheck()->SetValue(true);
                          sheet->Notes->NotesEdit()->ChangeValue("changed");
                          // A refused OK is turned into Cancel, so that the outer check for kIdOk
                          // fails instead of the test passing over a sheet that wrote nothing.
                          return PressOK(sheet) ? wxID_OK : wxID_CANCEL;
                      }));
    }
    EXPECT_EQ(e.FileName, "B.Doc");
    EXPECT_EQ(e.Source, "C:\\Other");
    EXPECT_EQ(e.FullName, "C:\\Other\\B.Doc");
    // The extension is taken again from the new name and put in lower case, replacing the "txt"
    // from Add, while FileName keeps the capitals as typed.
    EXPECT_EQ(e.Ext, "doc");
    EXPECT_EQ(e.ForceInstall, 1);
    EXPECT_EQ(e.Notes, "changed");
    EXPECT_TRUE(rec().prompts.empty());

    // Cancel changes nothing.
    {
        wxTEST_DIALOG(EXPECT_EQ(EditFileProperties(nullptr, *doc, "1.0", &e), qv::platform::kIdCancel),
                      ExpectModalRun<CFilePropertiesSheet>([](CFilePropertiesSheet* sheet) {
                          sheet->General->FileNameEdit()->ChangeValue("zzz");
                          return wxID_CANCEL;
                      }));
    }
    EXPECT_EQ(e.FileName, "B.Doc");
    // No entry: reported, nothing opened.
    EXPECT_EQ(EditFileProperties(nullptr, *doc, "1.0", nullptr), qv::platform::kIdCancel);
    ASSERT_EQ(rec().prompts.size(), 1u);
    EXPECT_EQ(rec().prompts[0].text, "Error accessing file properties.");
    EXPECT_EQ(rec().prompts[0].caption, "EditFileProperties");
}

// The Source group's border runs around its rows, never through them: on
// the file sheet and on the folder reference sheet, at the default size,
// every control of the group lies inside its box, clear of the bottom line.
TEST_F(FilePropsUi, TheSourceGroupsBorderRunsAroundItsFieldsAndButtons) {
    Add("C:\\App", "a.txt");
    Add("C:\\Refs", "*.txt", true);
    // The same checks run for both kinds of entry, the plain file and the folder reference, since
    // each has its own General page as page 0.
    for (CSetupFileData* entry : Entries()) {
        SCOPED_TRACE(entry->FileName);
        auto* sheet = new CFilePropertiesSheet(nullptr, *doc, "1.0", *entry);
        sheet->Show();
        // Screen rectangles mean something only once the sheet is on screen and laid out, so the
        // test waits for that and then lets pending events run before it measures.
        ASSERT_TRUE(WaitFor([&] { return sheet->IsShownOnScreen(); }));
        PumpUi();
        wxWindow* page = sheet->GetBookCtrl()->GetPage(0);
        wxWindow* group = page->FindWindow(fileprops::kSourceGroup);
        ASSERT_TRUE(group);
        // Screen coordinates are used for the box and the controls alike, so the comparison holds
        // whichever window is the parent of which.
        const wxRect box = group->GetScreenRect();
        for (int id : {fileprops::kLocalFolderEdit, fileprops::kBrowseButton}) {
            wxWindow* control = page->FindWindow(id);
            ASSERT_TRUE(control) << id;
            const wxRect r = control->GetScreenRect();
            EXPECT_TRUE(box.Contains(r)) << id << ": " << r.y << "+" << r.height << " in " << box.y << "+"
                                         << box.height;
            // The bottom line is drawn on the box's last rows.
            EXPECT_LT(r.GetBottom(), box.GetBottom() - 2) << id;
        }
        sheet->Destroy();
        PumpUi();
    }
}

// Both ways of leaving the page, switching to another one and pressing OK, have to pass the page's
// validation. "C:" has two characters and is refused; "C:\" has three, the least that is allowed,
// and passes.
TEST_F(FilePropsUi, AnInvalidInstallToKeepsThePageWithTheFocusOnIt) {
    CSetupFileData& e = Add("C:\\App", "a.txt");
    auto* sheet = new CFilePropertiesSheet(nullptr, *doc, "1.0", e);
    sheet->Show();
    PumpUi();
    CFilePropInfo* g = sheet->General;
    g->InstallToEdit()->ChangeValue("C:");
    // The focus is put on another field first. Otherwise the later focus check could pass without
    // the validation having moved anything.
    g->FileNameEdit()->SetFocus();
    EXPECT_FALSE(sheet->SetActivePage(1));
    EXPECT_EQ(sheet->GetBookCtrl()->GetSelection(), 0);
    // Counted before PressOK is tried below, so the single prompt belongs to the page change.
    ASSERT_EQ(rec().prompts.size(), 1u);
    EXPECT_EQ(rec().prompts[0].text, "Destination path must be at least three characters.");
    EXPECT_EQ(rec().prompts[0].caption, "Notice");
    EXPECT_EQ(rec().prompts[0].icon, qv::platform::PromptIcon::Warning);
    EXPECT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == g->InstallToEdit(); }));
    EXPECT_FALSE(PressOK(sheet));

    g->InstallToEdit()->ChangeValue("C:\\");
    EXPECT_TRUE(sheet->SetActivePage(1));
    sheet->Destroy();
    PumpUi();
}

// Two entries share the name a.txt in different folders, so moving the second into the first one's
// folder would list the same path twice. Browse checks for this at once, before any OK, and a
// refused folder leaves the edit as it was.
TEST_F(FilePropsUi, BrowseRefusesAListedNameAndDetailsNamesTheEditedFolder) {
    Add("C:\\Other", "a.txt");
    CSetupFileData& e = Add("C:\\App", "a.txt");
    auto* sheet = new CFilePropertiesSheet(nullptr, *doc, "1.0", e);
    sheet->Show();
    PumpUi();
    CFilePropInfo* g = sheet->General;

    AnswerFolder("C:\\Other");
    g->OnBrowse();
    ASSERT_EQ(rec().pickers.size(), 1u);
    EXPECT_EQ(rec().pickers[0].title, "Select Folder");
    EXPECT_EQ(rec().pickers[0].initialFolder, "C:\\App");
    ASSERT_EQ(rec().prompts.size(), 1u);
    EXPECT_EQ(rec().prompts[0].text, "A file already exists in the project with the same path:\r\nC:\\Other\\a.txt");
    EXPECT_EQ(rec().prompts[0].icon, qv::platform::PromptIcon::Error);
    EXPECT_EQ(Text(g->LocalFolderEdit()), "C:\\App");

    // No entry is listed as C:\New\a.txt, so this folder is taken over. The prompt count staying
    // at 1 shows that nothing further was reported.
    AnswerFolder("C:\\New");
    g->OnBrowse();
    EXPECT_EQ(Text(g->LocalFolderEdit()), "C:\\New");
    EXPECT_EQ(rec().prompts.size(), 1u);

    // Details on the folder as typed, by a click on the button.
    g->LocalFolderEdit()->ChangeValue("C:\\Edited\\");
    wxCommandEvent click(wxEVT_BUTTON, fileprops::kDetailsButton);
    click.SetEventObject(g->FindWindow(fileprops::kDetailsButton));
    g->FindWindow(fileprops::kDetailsButton)->GetEventHandler()->ProcessEvent(click);
    // The path comes from the edit and not from the entry, whose folder is still C:\App because OK
    // was not pressed. The backslash typed at the end does not lead to a doubled separator.
    EXPECT_EQ(host.details, (std::vector<std::string>{"C:\\Edited\\a.txt"}));
    // Without a host nothing is shown.
    doc->SetHost(nullptr);
    g->OnDetails();
    EXPECT_EQ(host.details.size(), 1u);
    doc->SetHost(&host);
    sheet->Destroy();
    PumpUi();
}

// Each page names its own help topic, and the entry's folder reference flag chooses between the
// FILE_PROP and FOLDER_REF_PROP families. The first part reads the names from the pages; the
// second sends a Help event and checks which topic is really requested.
TEST_F(FilePropsUi, HelpTopicsFollowThePageAndTheFolderReferenceFlag) {
    ScopedHelpTopics topics({"FILE_PROP_GENERAL", "FOLDER_REF_PROP_NOTES"});
    CSetupFileData& file = Add("C:\\App", "a.txt");
    CSetupFileData& ref = Add("C:\\Refs", "*.*", true);
    struct Case {
        CSetupFileData* entry;
        std::vector<std::string> topics;
    } cases[] = {
        {&file, {"FILE_PROP_GENERAL", "FILE_PROP_CONDITIONS", "FILE_PROP_NOTES"}},
        {&ref, {"FOLDER_REF_PROP_GENERAL", "FOLDER_REF_PROP_CONDITIONS", "FOLDER_REF_PROP_NOTES"}},
    };
    for (const Case& c : cases) {
        // This sheet and the one below live on the stack, so they end with their scope and need no
        // Destroy, unlike the sheets made with new in other tests.
        CFilePropertiesSheet sheet(nullptr, *doc, "1.0", *c.entry);
        std::vector<std::string> seen;
        for (size_t i = 0; i < sheet.GetBookCtrl()->GetPageCount(); ++i)
            seen.push_back(static_cast<CQVPage*>(sheet.GetBookCtrl()->GetPage(i))->GetHelpTopic());
        EXPECT_EQ(seen, c.topics);
    }
    // The Help button shows the active page's topic.
    CFilePropertiesSheet sheet(nullptr, *doc, "1.0", ref);
    sheet.Show();
    PumpUi();
    // Page 2 is Notes, the last of General, Conditions and Notes. Moving away from page 0 matters:
    // a Help button that stayed with the first page would ask for FOLDER_REF_PROP_GENERAL instead.
    ASSERT_TRUE(sheet.SetActivePage(2));
    wxCommandEvent help(wxEVT_BUTTON, wxID_HELP);
    sheet.GetEventHandler()->ProcessEvent(help);
    ASSERT_EQ(rec().helpRequests.size(), 1u);
    EXPECT_EQ(rec().helpRequests[0].displayText, ScopedHelpTopics::DisplayTextOf("FOLDER_REF_PROP_NOTES"));
}

// The open and closed branches of the OS tree are kept in the document, not in the entry: OK
// stores them, and the next sheet on the same document starts from them.
TEST_F(FilePropsUi, TheConditionsPageKeepsTheOSTreeBranchesForTheRun) {
    CSetupFileData& e = Add("C:\\App", "a.txt");
    std::vector<uint8_t> state;
    {
        CFilePropertiesSheet sheet(nullptr, *doc, "1.0", e);
        COSConditionTreeWnd* tree = sheet.Conditions->OSTree();
        // Every branch the other way round from how the tree starts.
        for (TreeItem item : tree->Tree().GetPreOrder())
            if (tree->Tree().HasChildren(item)) tree->Tree().Expand(item, !tree->Tree().IsExpanded(item));
        tree->SaveExpandedState(state);
        // The state is stored on OK. The scope then ends the first sheet before the second is
        // built, so the two share nothing but the document.
        ASSERT_TRUE(PressOK(&sheet));
    }
    EXPECT_EQ(doc->OSTreeExpandedState, state);
    CFilePropertiesSheet again(nullptr, *doc, "1.0", e);
    std::vector<uint8_t> restored;
    again.Conditions->OSTree()->SaveExpandedState(restored);
    EXPECT_EQ(restored, state);
}

// The fields are filled with values no normal entry has: an empty name, 20000 characters of notes,
// a mask of 5000 asterisks, match mode 200, an empty OS condition. The sheet has to open on them,
// and showing them must not tidy them up in the entry.
TEST_F(FilePropsUi, OddEntriesOpenAndCloseAndCancelChangesNothing) {
    CSetupFileData& file = Add("", "");
    file.FullName.clear();
    file.Dest.clear();
    file.Notes = std::string(20000, 'n');
    file.OSCond = OSConditionMask(300, 0xFFFF);
    file.BuildConfigs = {"Nowhere", "All"};
    CSetupFileData& ref = Add("C:\\Refs", std::string(5000, '*'), true);
    ref.MatchMode = 200;
    ref.OSCond.clear();
    for (CSetupFileData* e : {&file, &ref}) {
        const bool isRef = e->FldRef != 0;
        // Each kind of entry has its own function to open the sheet, though both end in the same
        // sheet class. The lambda lets one expectation serve both.
        const auto run = [&] {
            return isRef ? EditFolderReferenceProperties(nullptr, *doc, "1.0", e)
                         : EditFileProperties(nullptr, *doc, "1.0", e);
        };
        // Copies taken before the sheet opens, since comparing the entry with itself afterwards
        // would prove nothing.
        const std::string notes = e->Notes;
        const OSConditionMask mask = e->OSCond;
        wxTEST_DIALOG(EXPECT_EQ(run(), qv::platform::kIdCancel),
                      ExpectModalRun<CFilePropertiesSheet>([](CFilePropertiesSheet* sheet) {
                          // An empty file page is refused, the folder page's long mask too.
                          EXPECT_FALSE(PressOK(sheet));
                          return wxID_CANCEL;
                      }));
        EXPECT_EQ(e->Notes, notes);
        EXPECT_EQ(e->OSCond, mask);
    }
    EXPECT_EQ(file.BuildConfigs, (ConfigNameSet{"Nowhere", "All"}));
    // The odd mode outlives a Cancel. An accepted OK behaves differently: it writes back what the
    // radio button shows, as the next test has it with mode 5 turning into 1.
    EXPECT_EQ(ref.MatchMode, 200);
}

// ---------------------------------------------------------------- one folder reference

TEST_F(FilePropsUi, TheFolderSheetShowsAnyMatchModeAsNotMatchingAndBrowsesItsInstallTo) {
    CSetupFileData& e = Add("C:\\App\\Data", "*.txt|*.doc", true);
    // Neither 0 nor 1. The page shows such a value as "not matching", and since OK writes the
    // radio's state, the entry ends up with 1.
    e.MatchMode = 5;
    e.Recurse = 0;
    {
        wxTEST_DIALOG(EXPECT_EQ(EditFolderReferenceProperties(nullptr, *doc, "1.0", &e), qv::platform::kIdOk),
                      ExpectModalRun<CFilePropertiesSheet>([&](CFilePropertiesSheet* sheet) {
                          EXPECT_EQ(sheet->GetTitle(), "Folder Reference Properties");
                          CFolderPropInfo* g = sheet->FolderGeneral;
                          EXPECT_TRUE(g->NotMatchRadio()->GetValue());
                          EXPECT_FALSE(g->RecurseCheck()->GetValue());
                          EXPECT_EQ(Text(g->FileMaskEdit()), "*.txt|*.doc");
                          AnswerFolder("C:\\App\\Sub\\Deeper");
                          g->OnBrowse();
                          EXPECT_EQ(Text(g->LocalFolderEdit()), "C:\\App\\Sub\\Deeper");
                          // The picked folder lies under C:\App, which corresponds to %AppFolder%,
                          // so the rest of the path is carried over: C:\App\Sub\Deeper gives
                          // %AppFolder%\Sub\Deeper.
                          EXPECT_EQ(Text(g->InstallToEdit()), "%AppFolder%\\Sub\\Deeper");
                          // A bad mask is refused with its own caption.
                          g->FileMaskEdit()->ChangeValue("*.txt|");
                          // A refused OK leaves the sheet open with its fields intact. That is why
                          // the second PressOK below can succeed with the folder picked earlier.
                          EXPECT_FALSE(PressOK(sheet));
                          EXPECT_EQ(rec().prompts.back().caption, "Invalid File Mask");
                          g->FileMaskEdit()->ChangeValue("*.log");
                          g->RecurseCheck()->SetValue(true);
                          return PressOK(sheet) ? wxID_OK : wxID_CANCEL;
                      }));
    }
    EXPECT_EQ(e.MatchMode, 1);
    EXPECT_EQ(e.Recurse, 1);
    // For a folder reference, the full name is the folder joined with the file mask, so both the
    // Browse and the new mask show up in it.
    EXPECT_EQ(e.FullName, "C:\\App\\Sub\\Deeper\\*.log");
    EXPECT_EQ(e.Dest, "%AppFolder%\\Sub\\Deeper");
}

// Tests the command and not just the sheet: OnEditProperties works on the selected row, and it
// takes an undo checkpoint and marks the document modified when the sheet ends with OK.
TEST_F(FilePropsUi, OnePropertiesCommandTakesACheckpointAfterOKOnly) {
    Add("C:\\App", "a.txt");
    // Adding the entry may have left its mark on the history. After the reset the count is 1, the
    // starting state, so a count of 2 later means exactly one checkpoint.
    doc->ResetUndoHistory();
    model->Select(0, true);
    {
        wxTEST_DIALOG(OnEditProperties(nullptr, nullptr, *model),
                      ExpectModalRun<CFilePropertiesSheet>([](CFilePropertiesSheet*) { return wxID_CANCEL; }));
    }
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->GetUndoCount(), 1u);
    {
        wxTEST_DIALOG(OnEditProperties(nullptr, nullptr, *model),
                      ExpectModalRun<CFilePropertiesSheet>([](CFilePropertiesSheet* sheet) {
                          sheet->General->KeyFileCheck()->SetValue(true);
                          return PressOK(sheet) ? wxID_OK : wxID_CANCEL;
                      }));
    }
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->GetUndoCount(), 2u);
    EXPECT_EQ(Entries()[0]->Key, 1);
    // The row was read again: the file is not on disk.
    EXPECT_EQ(Entries()[0]->Missing, 1u);
    // Nothing selected: nothing opens.
    model->DeselectAll();
    // No dialog expectation is set up here, so a sheet that opened would have nobody to answer it.
    OnEditProperties(nullptr, nullptr, *model);
}

// ---------------------------------------------------------------- several entries

TEST_F(FilePropsUi, AMixedSelectionAsksAndEditingFilesLeavesTheReferenceAlone) {
    Add("C:\\App", "a.txt");
    Add("C:\\App", "b.txt");
    CSetupFileData& ref = Add("C:\\Refs", "*.*", true);
    // Two files and one folder reference are selected. The two kinds have different sheets, so Run
    // must first ask which of them to edit.
    model->SelectAll();
    MultiItemPropertiesEditor editor(nullptr, model.get());
    {
        wxTEST_DIALOG(EXPECT_TRUE(editor.Run()),
                      ExpectModalRun<CFileReferenceDlg>([](CFileReferenceDlg* dlg) {
                          // Selection 0 stands for the files, as the title and the FileGeneral
                          // page of the sheet that follows show. The expectations are listed in
                          // the order in which the windows open.
                          dlg->m_nSelection = 0;
                          return wxID_OK;
                      }),
                      ExpectModalRun<CMultiPropertiesSheet>([](CMultiPropertiesSheet* sheet) {
                          EXPECT_EQ(sheet->GetTitle(), "Multiple File Properties");
                          EXPECT_NE(sheet->FileGeneral, nullptr);
                          // The record is filled directly, without the Edit Multiple Values
                          // dialog. Mode 1 replaces every selected value with Text, so on OK both
                          // files get the same destination.
                          sheet->Records.InstallTo.Mode = 1;
                          sheet->Records.InstallTo.Text = "%AppFolder%\\New";
                          return PressOK(sheet) ? wxID_OK : wxID_CANCEL;
                      }));
    }
    const auto entries = Entries();
    EXPECT_EQ(entries[0]->Dest, "%AppFolder%\\New");
    EXPECT_EQ(entries[1]->Dest, "%AppFolder%\\New");
    EXPECT_EQ(ref.Dest, "%AppFolder%");
    EXPECT_EQ(ref.FullName, "C:\\Refs\\*.*");
    // Cancel on the question opens no sheet.
    {
        // Run answers true even though the user cancelled. Its result therefore does not tell
        // whether anything was changed; the last check, an editor without a model, gives false.
        wxTEST_DIALOG(EXPECT_TRUE(editor.Run()),
                      ExpectModalRun<CFileReferenceDlg>([](CFileReferenceDlg*) { return wxID_CANCEL; }));
    }
    EXPECT_FALSE(MultiItemPropertiesEditor(nullptr, nullptr).Run());
}

// Values that differ among the entries must survive an OK that did not touch them. Key is 1, 0, 1,
// so its box opens undetermined and writes nothing; ForceInstall is 1 throughout, so its box is a
// plain one and clearing it writes 0 to all three.
TEST_F(FilePropsUi, AnIndeterminateKeyBoxKeepsEachFlag) {
    Add("C:\\App", "a.txt").Key = 1;
    Add("C:\\App", "b.txt").Key = 0;
    Add("C:\\App", "c.txt").Key = 1;
    for (auto& e : doc->Versions[0]->Files) e->ForceInstall = 1;
    model->SelectAll();
    MultiItemPropertiesEditor editor(nullptr, model.get());
    {
        // EditFiles opens the files sheet directly, with no question first, and returns the
        // sheet's result, where Run returns a bool.
        wxTEST_DIALOG(EXPECT_EQ(editor.EditFiles(), qv::platform::kIdOk),
                      ExpectModalRun<CMultiPropertiesSheet>([](CMultiPropertiesSheet* sheet) {
                          wxCheckBox* key = sheet->FileGeneral->KeyFileCheck();
                          wxCheckBox* force = sheet->FileGeneral->ForceInstallCheck();
                          EXPECT_TRUE(key->Is3State());
                          EXPECT_TRUE(key->Is3rdStateAllowedForUser());
                          EXPECT_EQ(key->Get3StateValue(), wxCHK_UNDETERMINED);
                          EXPECT_FALSE(force->Is3State());  // all alike: two states
                          EXPECT_TRUE(force->GetValue());
                          force->SetValue(false);
                          return PressOK(sheet) ? wxID_OK : wxID_CANCEL;
                      }));
    }
    const auto entries = Entries();
    EXPECT_EQ(entries[0]->Key, 1);
    EXPECT_EQ(entries[1]->Key, 0);
    EXPECT_EQ(entries[2]->Key, 1);
    for (CSetupFileData* e : entries) EXPECT_EQ(e->ForceInstall, 0);
}

// Follows one edit through both windows: the sheet's "more" button opens the values dialog, whose
// accepted record goes back to the sheet, and the sheet's OK applies it to the entries. Three
// entries change but one checkpoint is taken, so a single Undo restores them all.
TEST_F(FilePropsUi, AppendThroughTheDialogOnThreeEntriesIsUndoneInOneStep) {
    Add("C:\\App", "a.txt");
    Add("C:\\App", "b.txt");
    Add("C:\\App", "a.txt");
    doc->ResetUndoHistory();
    model->SelectAll();
    MultiItemPropertiesEditor editor(nullptr, model.get());
    // Cancel first: nothing changes, the undo list stays.
    {
        wxTEST_DIALOG(EXPECT_EQ(editor.EditFiles(), qv::platform::kIdCancel),
                      ExpectModalRun<CMultiPropertiesSheet>([](CMultiPropertiesSheet* sheet) {
                          sheet->Records.FileName.Mode = 1;
                          sheet->Records.FileName.Text = "x";
                          return wxID_CANCEL;
                      }));
    }
    EXPECT_EQ(Entries()[0]->FileName, "a.txt");
    EXPECT_EQ(doc->GetUndoCount(), 1u);
    EXPECT_EQ(doc->GetRedoCount(), 0u);
    EXPECT_FALSE(doc->IsModified());
    {
        wxTEST_DIALOG(EXPECT_EQ(editor.EditFiles(), qv::platform::kIdOk),
                      ExpectModalRun<CMultiPropertiesSheet>([](CMultiPropertiesSheet* sheet) {
                          const MultiTextField& name = sheet->FileGeneral->FileName();
                          EXPECT_EQ(Text(name.edit), "Use original values");
                          // The selection has three names but a.txt occurs twice, so the record
                          // keeps two distinct values. The dialog's results list below is built
                          // from these and has two lines as well.
                          EXPECT_EQ(name.record->OriginalValues, (std::vector<std::string>{"a.txt", "b.txt"}));
                          wxCommandEvent click(wxEVT_BUTTON, fileprops::kFileNameMore);
                          click.SetEventObject(name.more);
                          // The click runs the values dialog to its end inside this call, answered
                          // by the second expectation below. The field's new text can therefore be
                          // checked on the very next line.
                          name.more->GetEventHandler()->ProcessEvent(click);
                          EXPECT_EQ(Text(name.edit), "Append <.bak> to all");
                          return PressOK(sheet) ? wxID_OK : wxID_CANCEL;
                      }),
                      ExpectModalRun<EditMultipleValuesDlg>([](EditMultipleValuesDlg* dlg) {
                          // Mode 2 appends for text values. Setting the selection from code sends
                          // no event, so OnModeChanged has to be called by hand to relabel and
                          // show the fields.
                          dlg->ModeList()->SetSelection(2);
                          dlg->OnModeChanged();
                          EXPECT_EQ(dlg->TextLabel()->GetLabel(), "&Text to append:");
                          EXPECT_FALSE(dlg->ReplaceEdit()->IsShown());
                          dlg->TextEdit()->ChangeValue(".bak");
                          // Refreshes at once instead of waiting for the dialog's timer to notice
                          // the new text.
                          dlg->RefreshResults();
                          EXPECT_EQ(Text(dlg->ResultsEdit()), "a.txt.bak\nb.txt.bak\n");
                          return PressOK(dlg) ? wxID_OK : wxID_CANCEL;
                      }));
    }
    std::vector<std::string> names, fullNames;
    for (CSetupFileData* e : Entries()) {
        names.push_back(e->FileName);
        fullNames.push_back(e->FullName);
    }
    // Each entry's own name gets the suffix, the repeated a.txt included, so two distinct values
    // in the record lead to three changed entries.
    EXPECT_EQ(names, (std::vector<std::string>{"a.txt.bak", "b.txt.bak", "a.txt.bak"}));
    EXPECT_EQ(fullNames[1], "C:\\App\\b.txt.bak");
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->GetUndoCount(), 2u);

    ASSERT_TRUE(doc->Undo());
    names.clear();
    // The entries are fetched again after the Undo and not read through pointers taken before it.
    for (CSetupFileData* e : Entries()) names.push_back(e->FileName);
    EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "b.txt", "a.txt"}));
}

TEST_F(FilePropsUi, TheFolderReferencesSheetKeepsAMixedMatchMode) {
    Add("C:\\Refs", "*.a", true).MatchMode = 0;
    Add("C:\\Refs", "*.b", true).MatchMode = 1;
    model->SelectAll();
    ScopedHelpTopics topics({"MULT_FOLDER_REF_PROP_GENERAL"});
    MultiItemPropertiesEditor editor(nullptr, model.get());
    {
        wxTEST_DIALOG(EXPECT_TRUE(editor.Run()),
                      ExpectModalRun<CMultiPropertiesSheet>([&](CMultiPropertiesSheet* sheet) {
                          EXPECT_EQ(sheet->GetTitle(), "Multiple Folder Reference Properties");
                          CMultiFolderPropInfo* g = sheet->FolderGeneral;
                          // The references hold 0 and 1, so neither of the first two radios would
                          // be true for both. The third one, index 2, stands for leaving each as
                          // it is, and OK then writes no match mode.
                          EXPECT_TRUE(g->MatchRadio(2)->GetValue());
                          EXPECT_EQ(g->GetHelpTopic(), "MULT_FOLDER_REF_PROP_GENERAL");
                          EXPECT_EQ(sheet->Conditions->GetHelpTopic(), "MULT_FOLDER_REF_PROP_CONDITIONS");
                          EXPECT_EQ(static_cast<CImageButton*>(g->FindWindow(fileprops::kBrowseButton))
                                        ->HasTooltipTool(),
                                    true);
                          // Browse starts at the version's base folder.
                          AnswerFolder("C:\\App\\Lib");
                          g->OnBrowse();
                          EXPECT_EQ(rec().pickers.back().initialFolder, "C:\\App");
                          EXPECT_EQ(Text(g->LocalFolder().edit), "Change all to <C:\\App\\Lib>");
                          // The Install to record follows the picked folder by the same rule as on
                          // the single sheet: what lies below C:\App is put after %AppFolder%,
                          // here Lib.
                          EXPECT_EQ(Text(g->InstallTo().edit), "Change all to <%AppFolder%\\Lib>");
                          return PressOK(sheet) ? wxID_OK : wxID_CANCEL;
                      }));
    }
    const auto entries = Entries();
    EXPECT_EQ(entries[0]->MatchMode, 0);
    EXPECT_EQ(entries[1]->MatchMode, 1);
    EXPECT_EQ(entries[0]->Source, "C:\\App\\Lib");
    EXPECT_EQ(entries[1]->Dest, "%AppFolder%\\Lib");
}

// Either sheet's Browse button, clicked with the pointer: the page's own
// controls are read first (a change made there survives the Browse), the
// folder picked becomes the local folder and the Install to follows it.
TEST_F(FilePropsUi, EitherSheetsBrowseClickReadsItsPageAndSetsTheFolderTexts) {
    Add("C:\\App", "a.txt");
    Add("C:\\App", "b.txt");
    Add("C:\\App", "*.a", true);
    Add("C:\\App", "*.b", true);
    // The loop variable hides the fixture's member of the same name inside the loop. rec() and
    // AnswerFolder still work on the member, because they are compiled in the class.
    for (const bool folders : {false, true}) {
        SCOPED_TRACE(folders ? "folder references" : "files");
        model->DeselectAll();
        // Rows 0 and 1 are the files and rows 2 and 3 the references, in the order of the Add
        // calls. Each pass selects one pair of a single kind, and builds its multi model after the
        // selection is made.
        model->Select(folders ? 2 : 0, true);
        model->Select(folders ? 3 : 1, true);
        CMultiItemPropertiesModel multi(*model);
        auto* sheet = new CMultiPropertiesSheet(nullptr, multi, folders);
        sheet->Show();
        PumpUi();
        CMultiGeneralPage* g = folders ? static_cast<CMultiGeneralPage*>(sheet->FolderGeneral)
                                       : static_cast<CMultiGeneralPage*>(sheet->FileGeneral);
        ASSERT_TRUE(g);
        // Setting the control from code sends no event, so the record does not learn of it here.
        // It is Browse that has to read the page first; otherwise the check of Records at the end
        // of the pass would fail.
        if (folders) sheet->FolderGeneral->MatchRadio(1)->SetValue(true);
        else sheet->FileGeneral->KeyFileCheck()->Set3StateValue(wxCHK_CHECKED);
        AnswerFolder("C:\\App\\Lib");
        const size_t before = rec().pickers.size();
        ClickAt(g->FindWindow(fileprops::kBrowseButton), 10, 8);
        PumpUi();
        // An assertion and not an expectation: if the click missed, back() below would look at a
        // picker from the earlier pass, or at an empty list.
        ASSERT_EQ(rec().pickers.size(), before + 1) << "the click did not reach Browse";
        EXPECT_EQ(rec().pickers.back().initialFolder, "C:\\App");
        EXPECT_EQ(Text(g->LocalFolder().edit), "Change all to <C:\\App\\Lib>");
        EXPECT_EQ(Text(g->InstallTo().edit), "Change all to <%AppFolder%\\Lib>");
        if (folders) EXPECT_EQ(sheet->Records.MatchMode, 1);
        else EXPECT_EQ(sheet->Records.Key.State, 1);
        sheet->Destroy();
        PumpUi();
    }
}

// ---------------------------------------------------------------- the dialogs

TEST_F(FilePropsUi, TypingWithPreviewOnRefreshesThePreviewWithinAFewTicks) {
    CModifyModeText record;
    record.AddValue("one");
    record.AddValue("two");
    auto* dlg = new EditMultipleValuesDlg(nullptr, record);
    dlg->Show();
    PumpUi();
    EXPECT_TRUE(dlg->IsTimerRunning());
    EXPECT_TRUE(dlg->PreviewRadio()->GetValue());
    EXPECT_FALSE(dlg->TextEdit()->IsShown());  // "Don't Change"
    EXPECT_EQ(Text(dlg->ResultsEdit()), "one\ntwo\n");
    dlg->ModeList()->SetSelection(1);
    dlg->OnModeChanged();
    EXPECT_TRUE(dlg->TextEdit()->IsShown());
    EXPECT_EQ(Text(dlg->TextEdit()), "");
    // ChangeValue sends no text event. The preview catches up because the dialog's running timer
    // finds that the text differs, hence the wait instead of an immediate check.
    dlg->TextEdit()->ChangeValue("same");
    EXPECT_TRUE(WaitFor([&] { return Text(dlg->ResultsEdit()) == "same\nsame\n"; }));
    // Nothing typed: the ticks refresh nothing.
    const int refreshes = dlg->RefreshCount();
    // The ticks are called directly, so the test does not depend on the timer's speed. With
    // unchanged text they must leave the refresh count alone.
    for (int i = 0; i < 3; ++i) dlg->OnTick();
    EXPECT_EQ(dlg->RefreshCount(), refreshes);
    // Showing the originals stops following the typing.
    dlg->OriginalRadio()->SetValue(true);
    // Switching the radio from code sends no event either, so the list is refreshed by hand. After
    // that the typed "other" must not reach it.
    dlg->RefreshResults();
    dlg->TextEdit()->ChangeValue("other");
    for (int i = 0; i < 3; ++i) dlg->OnTick();
    EXPECT_EQ(Text(dlg->ResultsEdit()), "one\ntwo\n");
    dlg->Destroy();
    PumpUi();
}

// The limit is checked for every value in the record. With 5 and 2147483647, adding 1 is fine for
// the first (6) but takes the second to 2147483648, so the whole operation is refused. Adding -5
// gives 0 and 2147483642, and OK goes through.
TEST_F(FilePropsUi, TheNumbersDialogRefusesAnAddThatPassesTheLimit) {
    CModifyModeNumber record;
    record.AddValue(5);
    record.AddValue(2147483647);
    ScopedHelpTopics topics({"EDIT_MULTIPLE_INSTALL_ORDER_VALUES"});
    auto* dlg = new EditMultipleNumbersDlg(nullptr, record);
    dlg->Show();
    PumpUi();
    EXPECT_EQ(dlg->GetTitle(), "Edit Multiple Install Order Values");
    dlg->ModeList()->SetSelection(2);
    dlg->OnModeChanged();
    EXPECT_EQ(dlg->TextLabel()->GetLabel(), "&Amount to add:");
    // Drops whatever changing the mode may have reported while the amount was still empty, so the
    // checks below concern the amount 1.
    rec().prompts.clear();
    dlg->TextEdit()->ChangeValue("1");
    dlg->RefreshResults();
    EXPECT_EQ(Text(dlg->ResultsEdit()), "Error!\n");
    ASSERT_FALSE(rec().prompts.empty());
    EXPECT_EQ(rec().prompts.back().caption, "Invalid Parameters");
    EXPECT_EQ(rec().prompts.back().text,
              "Maximum value exceeded by operation!\r\nResult(s) of operation must not exceed 2147483647.");
    EXPECT_FALSE(PressOK(dlg));
    EXPECT_TRUE(dlg->IsShown());
    EXPECT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == dlg->TextEdit(); }));
    EXPECT_EQ(dlg->Record.Mode, 0);  // the caller's record is not changed yet

    dlg->TextEdit()->ChangeValue("-5");
    EXPECT_TRUE(PressOK(dlg));
    // An accepted OK hides the dialog without destroying it, so its record can still be read here,
    // and the test has to call Destroy itself at the end.
    EXPECT_EQ(dlg->Record.Mode, 2);
    EXPECT_EQ(dlg->Record.Value, -5);
    wxCommandEvent help(wxEVT_BUTTON, editmulti::kHelpButton);
    dlg->GetEventHandler()->ProcessEvent(help);
    ASSERT_EQ(rec().helpRequests.size(), 1u);
    EXPECT_EQ(rec().helpRequests[0].displayText, ScopedHelpTopics::DisplayTextOf("EDIT_MULTIPLE_INSTALL_ORDER_VALUES"));
    dlg->Destroy();
    PumpUi();
}

TEST_F(FilePropsUi, TheDetailsWindowShowsAFileAndNothingForAMissingOne) {
    // The file is written through its host path and opened through its Windows path, which are two
    // forms of the same location. Its five characters are the "5 bytes" expected below.
    ASSERT_TRUE(WriteHostFile(folders.tmp.hostPath("shown.txt"), "12345"));
    // For an empty path and for a missing file, false comes back with no window opened, which is
    // why neither call has a dialog expectation around it.
    EXPECT_FALSE(CFileInfoDlg::ShowFor(nullptr, ""));
    EXPECT_FALSE(CFileInfoDlg::ShowFor(nullptr, folders.tmp.winPath("missing.txt")));
    wxTEST_DIALOG(EXPECT_TRUE(CFileInfoDlg::ShowFor(nullptr, folders.tmp.winPath("shown.txt"))),
                  ExpectModalRun<CFileInfoDlg>([&](CFileInfoDlg* dlg) {
                      EXPECT_EQ(dlg->GetTitle(), "shown.txt Properties");
                      EXPECT_EQ(dlg->ValueOf("Name:"), "shown.txt");
                      EXPECT_EQ(dlg->ValueOf("Folder:"), folders.tmp.win());
                      EXPECT_EQ(dlg->ValueOf("Size:"), "5 bytes");
                      EXPECT_EQ(dlg->ValueOf("Attributes:"), "A");
                      return wxID_OK;
                  }));
}

// Shows each window for a while so that a screenshot can be taken of it:
// QV_SHOT names the window (file, folder, multi, values, numbers, info).
TEST_F(FilePropsUi, DISABLED_ShowForScreenshot) {
    // The DISABLED_ prefix keeps GoogleTest from running this unless disabled tests are asked for
    // explicitly.
    const char* which = std::getenv("QV_SHOT");
    // Has to stop the test here, since building a std::string from a null pointer below would be
    // undefined.
    ASSERT_NE(which, nullptr);
    ScopedEnv art("QUORVANE_PROGRAM_FOLDER", QV_BIN_DIR);
    const std::string w = which;
    Add("C:\\App", "a.txt").Key = 1;
    Add("C:\\App", "b.txt");
    Add("C:\\Refs", "*.txt|*.doc", true);
    model->Select(0, true);
    model->Select(1, true);
    CMultiItemPropertiesModel multi(*model);
    CModifyModeText text;
    text.AddValue("a.txt");
    text.AddValue("b.txt");
    CModifyModeNumber number;
    for (int v : {1000, 1500}) number.AddValue(v);
    ASSERT_TRUE(WriteHostFile(folders.tmp.hostPath("info.txt"), "12345"));
    FileInfoTexts info;
    ReadFileInfoTexts(folders.tmp.winPath("info.txt"), info);
    wxWindow* shown = nullptr;
    if (w == "file") shown = new CFilePropertiesSheet(nullptr, *doc, "1.0", *Entries()[0]);
    // Accepted in addition to the names listed above, as is "multifolder" further down: the file
    // sheet opened on its second page.
    if (w == "conditions") {
        auto* s = new CFilePropertiesSheet(nullptr, *doc, "1.0", *Entries()[0]);
        s->Show();
        s->SetActivePage(1);
        shown = s;
    }
    if (w == "folder") shown = new CFilePropertiesSheet(nullptr, *doc, "1.0", *Entries()[2]);
    if (w == "multi") shown = new CMultiPropertiesSheet(nullptr, multi, false);
    if (w == "multifolder") {
        model->DeselectAll();
        model->Select(2, true);
        shown = new CMultiPropertiesSheet(nullptr, multi, true);
    }
    if (w == "values") {
        auto* d = new EditMultipleValuesDlg(nullptr, text);
        d->Show();
        // Mode 4 uses both edits, the text and its replacement, so this shot shows the dialog with
        // all its fields.
        d->ModeList()->SetSelection(4);
        d->OnModeChanged();
        d->TextEdit()->ChangeValue("txt");
        d->ReplaceEdit()->ChangeValue("bak");
        shown = d;
    }
    if (w == "numbers") {
        auto* d = new EditMultipleNumbersDlg(nullptr, number);
        d->Show();
        d->ModeList()->SetSelection(4);
        d->OnModeChanged();
        shown = d;
    }
    if (w == "info") shown = new CFileInfoDlg(nullptr, info);
    // A name that matches none of the branches leaves the pointer null and ends the test here.
    ASSERT_NE(shown, nullptr);
    shown->Show();
    shown->Move(20, 20);
    // Eighty rounds of 100 ms keep the window up for about eight seconds. Events are pumped in
    // each round so that it goes on painting; one long sleep would leave it frozen.
    for (int i = 0; i < 80; ++i) {
        PumpUi();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    shown->Destroy();
    PumpUi();
}
