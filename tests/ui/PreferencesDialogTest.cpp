// The Preferences dialog: its page tree, the pages' enable rules and range
// prompts, OK and Cancel over Preferences.xml, and the remembered page.
#include "tests/ui/UiTestSupport.h"
#include "tests/ui/DialogDriving.h"

#include "controls/ui/ReportListCtrl.h"
#include "controls/ui/UiHelpers.h"
#include "document/DesignDoc.h"
#include "platform/HostFile.h"
#include "project/PreferencesData.h"
#include "settings/ui/LanguagePages.h"
#include "settings/ui/PreferencesDialog.h"
#include "support/TestSupport.h"
#include "tests/document/DocumentTestSupport.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/editlbox.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/treebook.h>

using namespace qvtest;
namespace pf = qv::platform;

namespace {

using List = std::vector<std::string>;

// Drives the real modal dialog by control id and compares its controls, the document's preferences
// and the saved file before and after. The fixture writes a known set of preferences to disk and
// attaches a recording host. Run then opens the dialog on a start page, lets a script act inside
// the modal loop and returns the page the dialog answers. Each script has to end by pressing OK or
// Cancel, and the lasting effects are checked after Run returns. Setting a check box or radio
// button from code sends no event, so the helpers send it themselves; otherwise the enable rules
// would not run.
void Tick(wxWindow* page, int id, bool on) {
    auto* box = dynamic_cast<wxCheckBox*>(page->FindWindow(id));
    ASSERT_TRUE(box) << id;
    box->SetValue(on);
    wxCommandEvent e(wxEVT_CHECKBOX, id);
    e.SetEventObject(box);
    e.SetInt(on);
    box->ProcessWindowEvent(e);
}

void Choose(wxWindow* page, int id) {
    auto* radio = dynamic_cast<wxRadioButton*>(page->FindWindow(id));
    ASSERT_TRUE(radio) << id;
    radio->SetValue(true);
    wxCommandEvent e(wxEVT_RADIOBUTTON, id);
    e.SetEventObject(radio);
    radio->ProcessWindowEvent(e);
}

// A missing control fails the test here and also reads as disabled, so a wrong id cannot slip
// through an EXPECT_FALSE. IsEnabled is also false when a parent window is disabled.
bool Enabled(wxWindow* page, int id) {
    wxWindow* w = page->FindWindow(id);
    EXPECT_TRUE(w) << id;
    return w && w->IsEnabled();
}

// Null when the id is absent or belongs to something other than a text control. Callers use the
// result directly, so pass text field ids.
wxTextCtrl* Edit(wxWindow* page, int id) { return dynamic_cast<wxTextCtrl*>(page->FindWindow(id)); }

// A failed read is recorded as a test failure but does not stop the test; the caller still gets a
// string.
std::string ReadFile(const std::string& winPath) {
    std::string bytes;
    EXPECT_TRUE(pf::ReadWholeFile(winPath, bytes)) << winPath;
    return bytes;
}

std::unique_ptr<CKLNLanguageMap> Lang(const std::string& name, int32_t primary) {
    auto l = std::make_unique<CKLNLanguageMap>();
    l->Name = name;
    l->Primary = primary;
    l->Secondary = {1};
    return l;
}

// Keeps what the document asks of its host. The minutes are stored in call order, so back() is the
// latest request and an empty list means that no timer was requested.
class FrameHost : public doctest::RecordingHost {
public:
    void SetAutosaveTimer(int minutes) override { timers.push_back(minutes); }
    void ApplyThemes() override { ++themesApplied; }
    std::vector<int> timers;
    int themesApplied = 0;
};

class PreferencesDialogTest : public UiTest {
protected:
    // The language map is filled as French, English, German, on purpose in another order than the
    // default languages below, so the tests can tell map order from stored order.
    PreferencesDialogTest() {
        folders.services.prompts.clear();
        doc.SetHost(&host);
        doc.LanguageMap.Entries.clear();
        for (const auto& [name, id] : std::vector<std::pair<std::string, int32_t>>{
                 {"French", 12}, {"English", 9}, {"German", 7}})
            doc.LanguageMap.Entries.push_back(Lang(name, id));
        // "Klingon" has no map entry and German stands before English, against the map. After OK
        // this list becomes English, German.
        doc.Preferences.DefaultLanguages = {"German", "Klingon", "English"};
        doc.Preferences.DefaultLang = "English";
        // Save answers 0 on failure. The file has to exist before a test takes its "before" copy
        // of it.
        EXPECT_NE(doc.Preferences.Save(), 0);
        path = doc.Preferences.GetFilePath();
    }
    // host is declared after doc and is therefore destroyed first. Detaching it here keeps doc
    // from holding a pointer to a dead host during its own destruction.
    ~PreferencesDialogTest() override { doc.SetHost(nullptr); }

    // Runs the dialog on a start page with a script; the page it answers.
    int Run(int start, std::function<void(CPreferencesDialog&)> script) {
        // The first function runs while the second one blocks in the modal dialog. The date
        // callback answers a fixed day number, 2461000, so the stored update date can be compared
        // exactly.
        return WhileModal([&] {
            auto* dlg = FindShown<CPreferencesDialog>();
            ASSERT_TRUE(dlg);
            script(*dlg);
        }, [&] { return RunPreferencesDialog(nullptr, doc, start, [] { return 2461000u; }); });
    }

    // Declared before doc, so it is set up before the document is constructed and is destroyed
    // after it.
    doctest::DocumentFolders folders{false};
    CDesignDoc doc;
    FrameHost host;
    std::string path;
};

} // namespace

TEST_F(PreferencesDialogTest, PageTreeAndOkWithoutChangesKeepsTheValues) {
    const std::string before = ReadFile(path);
    const int page = Run(0, [&](CPreferencesDialog& dlg) {
        EXPECT_EQ(FromWx(dlg.GetTitle()), "Preferences");
        wxTreebook* book = dlg.GetTreebook();
        // Page indices run through the tree with children counted in place: Document is 3, its
        // children are 4 and 5, and Environment follows as 6. SelectPage, the start page and the
        // answered page use the same numbering.
        const List titles = {"Build",       "Memory",  "Code Signing", "Document",
                             "Adding Files", "Languages", "Environment", "Folders",
                             "Script Editor", "Spell Checker", "Startup", "Updates"};
        ASSERT_EQ(dlg.GetPageCount(), 12);
        for (int i = 0; i < 12; ++i) {
            EXPECT_EQ(FromWx(book->GetPageText(static_cast<size_t>(i))), titles[static_cast<size_t>(i)]);
            const int parent = book->GetPageParent(static_cast<size_t>(i));
            // Adding Files and Languages hang under Document (3) and Folders under Environment
            // (6). The other pages are at the top level.
            const int expected = (i == 4 || i == 5) ? 3 : i == 7 ? 6 : wxNOT_FOUND;
            EXPECT_EQ(parent, expected) << titles[static_cast<size_t>(i)];
        }
        // Every page shown, then OK.
        for (int i = 0; i < 12; ++i) dlg.SelectPage(i);
        auto* languages = dynamic_cast<CPreferencesLanguagesPage*>(dlg.FindPage("Languages"));
        ASSERT_TRUE(languages);
        // Three names are stored, but the list shows two rows because the unknown one matches no
        // map entry.
        EXPECT_EQ(languages->Panel().GetList()->GetItemCount(), 2);
        // The loop above ended on page 11. Going back to 8 shows that OK answers the page selected
        // at that moment, not the last one in the tree.
        dlg.SelectPage(8);
        Press(&dlg, wxID_OK);
    });
    EXPECT_EQ(page, 8);
    // The same values, the languages in map order without the unknown name.
    const std::string after = ReadFile(path);
    EXPECT_NE(after.find("English"), std::string::npos);
    EXPECT_EQ(after.find("Klingon"), std::string::npos);
    EXPECT_LT(after.find("English"), after.find("German"));
    EXPECT_EQ(doc.Preferences.DefaultLanguages, (List{"English", "German"}));
    EXPECT_EQ(doc.Preferences.DefaultLang, "English");
    EXPECT_TRUE(folders.services.prompts.empty());
    // Only the language list differed: it rewrites to the same text again.
    Run(8, [&](CPreferencesDialog& dlg) {
        EXPECT_EQ(dlg.GetSelectedPage(), 8);
        Press(&dlg, wxID_OK);
    });
    EXPECT_EQ(ReadFile(path), after);
    // Proves that the first OK really rewrote the file, so the equality above is not just a file
    // that nobody touched.
    EXPECT_NE(before, after);
}

TEST_F(PreferencesDialogTest, EnableRulesFollowTheControls) {
    // These starting values put each page on one side of its rule, so that a single click or tick
    // below flips it.
    doc.Preferences.BuildLogMode = 0;
    doc.Preferences.MaxMemMode = 1;
    doc.Preferences.AutoSaveEnabled = 0;
    doc.Preferences.UpdateEnabled = 1;
    ASSERT_NE(doc.Preferences.Save(), 0);
    const int page = Run(0, [&](CPreferencesDialog& dlg) {
        wxWindow* build = dlg.FindPage("Build");
        EXPECT_FALSE(Enabled(build, 1036));
        EXPECT_FALSE(Enabled(build, 1018));
        // Radio button 1957 is the choice that OK stores as BuildLogMode 2.
        Choose(build, 1957);
        EXPECT_TRUE(Enabled(build, 1036));
        EXPECT_TRUE(Enabled(build, 1018));

        dlg.SelectPage(1);
        wxWindow* memory = dlg.FindPage("Memory");
        // The two id groups belong to opposite memory modes: MaxMemMode 1 enables this one, and
        // radio button 1973, stored as 0, enables the other.
        for (int id : {1977, 1158, 1975}) EXPECT_TRUE(Enabled(memory, id)) << id;
        for (int id : {1976, 1159, 1974}) EXPECT_FALSE(Enabled(memory, id)) << id;
        Choose(memory, 1973);
        for (int id : {1976, 1159, 1974}) EXPECT_TRUE(Enabled(memory, id)) << id;
        EXPECT_FALSE(Enabled(memory, 1158));

        dlg.SelectPage(3);
        wxWindow* document = dlg.FindPage("Document");
        // With autosave off these eight are disabled, while 1154 does not depend on it.
        for (int id : {1559, 1156, 1157, 1561, 1560, 1160, 1161, 1562}) EXPECT_FALSE(Enabled(document, id)) << id;
        EXPECT_TRUE(Enabled(document, 1154));
        Tick(document, 1558, true);
        for (int id : {1156, 1157, 1160, 1161}) EXPECT_TRUE(Enabled(document, id)) << id;

        dlg.SelectPage(11);
        wxWindow* updates = dlg.FindPage("Updates");
        for (int id : {1571, 1572, 1573, 1575}) EXPECT_TRUE(Enabled(updates, id)) << id;
        // Turning updates off disables the four controls at once, but the document's own value
        // changes only with OK, as checked after Run.
        Tick(updates, 1574, false);
        for (int id : {1571, 1572, 1573, 1575}) EXPECT_FALSE(Enabled(updates, id)) << id;
        Press(&dlg, wxID_OK);
    });
    EXPECT_EQ(page, 11);
    EXPECT_EQ(doc.Preferences.BuildLogMode, 2);
    EXPECT_EQ(doc.Preferences.MaxMemMode, 0);
    EXPECT_EQ(doc.Preferences.AutoSaveEnabled, 1);
    EXPECT_EQ(doc.Preferences.UpdateEnabled, 0);
    // Autosave turned on: the timer restarts with the interval.
    ASSERT_FALSE(host.timers.empty());
    EXPECT_EQ(host.timers.back(), doc.Preferences.AutoSaveInterval);
}

TEST_F(PreferencesDialogTest, RangePromptsKeepTheDialogOnTheField) {
    const std::string before = ReadFile(path);
    struct Case {
        int id;
        const char* text;
        const char* prompt;
    };
    // The first two cases sit just outside the range at either end, 0 and 301 for 1 to 300. Text
    // that is no integer gets the prompt without a range, while "-1" parses and fails on the lower
    // bound of 0.
    const Case cases[] = {
        {1156, "0", "Please enter an integer between 1 and 300."},
        {1160, "301", "Please enter an integer between 1 and 300."},
        {1154, "many", "Please enter an integer."},
        {1154, "-1", "Please enter an integer between 0 and 300."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        folders.services.prompts.clear();
        Run(0, [&](CPreferencesDialog& dlg) {
            dlg.SelectPage(3);
            wxWindow* document = dlg.FindPage("Document");
            // Fields 1156 and 1160 are disabled while 1558 is unticked, and a disabled field could
            // not take the focus that is checked below.
            Tick(document, 1558, true);
            dlg.SelectPage(1);  // the refused page is shown again
            Edit(document, c.id)->ChangeValue(c.text);
            // TryOk reports the refusal as false and leaves the modal loop running, so the script
            // still has to cancel at its end.
            EXPECT_FALSE(dlg.TryOk());
            EXPECT_TRUE(dlg.IsShown());
            EXPECT_EQ(dlg.GetSelectedPage(), 3);
            EXPECT_EQ(wxWindow::FindFocus(), Edit(document, c.id));
            Press(&dlg, wxID_CANCEL);
        });
        // Exactly one prompt: Cancel does not check the field again, although the bad text is
        // still in it.
        ASSERT_EQ(folders.services.prompts.size(), 1u);
        EXPECT_EQ(folders.services.prompts[0].text, c.prompt);
    }
    // Cancel kept the file; a page never shown is not checked.
    EXPECT_EQ(ReadFile(path), before);
    // 999 is above the 300 accepted in the cases above. The dialog opens on page 0 and OK is
    // pressed there, so no prompt appears and the value survives unchanged.
    doc.Preferences.AutoSaveInterval = 999;
    ASSERT_NE(doc.Preferences.Save(), 0);
    folders.services.prompts.clear();
    Run(0, [&](CPreferencesDialog& dlg) { Press(&dlg, wxID_OK); });
    EXPECT_TRUE(folders.services.prompts.empty());
    EXPECT_EQ(doc.Preferences.AutoSaveInterval, 999);
}

TEST_F(PreferencesDialogTest, FoldersBrowseAndANewPreferencesFolder) {
    qvtest::TempDir dir;
    const std::string folder = dir.winPath("prefs");
    pf::PickerAnswer picked;
    picked.cancelled = false;
    picked.path = folder;
    // A default answer counts as cancelled, which is why the picked one has to clear the flag.
    pf::PickerAnswer cancelled;
    // Answers are used up in order: the first press of 1461 is cancelled and leaves the text
    // alone, the second fills in the folder.
    folders.services.pickerAnswers = {cancelled, picked};
    Run(7, [&](CPreferencesDialog& dlg) {
        wxWindow* page = dlg.FindPage("Folders");
        const wxString old = Edit(page, 1460)->GetValue();
        Press(page, 1461);
        EXPECT_EQ(Edit(page, 1460)->GetValue(), old);
        Press(page, 1461);
        EXPECT_EQ(FromWx(Edit(page, 1460)->GetValue()), folder);
        Press(&dlg, wxID_OK);
    });
    // The cancelled picker is recorded too, hence two.
    ASSERT_EQ(folders.services.pickers.size(), 2u);
    EXPECT_EQ(folders.services.pickers[0].kind, pf::PickerKind::Folder);
    EXPECT_EQ(folders.services.pickers[0].title, "Select Folder");
    EXPECT_TRUE(pf::IsExistingFile(folder + "\\Preferences.xml"));
    EXPECT_EQ(doc.Preferences.PreferencesXMLLocation, folder);
}

TEST_F(PreferencesDialogTest, UpdatesAndSpellCheckerRoundTrip) {
    doc.Preferences.UpdateEnabled = 0;
    doc.Preferences.Frequency = 14;
    doc.Preferences.HideInterface = 0;
    ASSERT_NE(doc.Preferences.Save(), 0);
    // Counted before the dialog opens. Inside the script the dialog itself adds one, so a count of
    // one more means that the button opened nothing.
    const size_t topWindows = wxTopLevelWindows.size();
    Run(11, [&](CPreferencesDialog& dlg) {
        wxWindow* page = dlg.FindPage("Updates");
        EXPECT_EQ(FromWx(Edit(page, 1571)->GetValue()), "14");
        // Updates start switched off, which disables the other controls on this page, so the tick
        // comes first, as it would for a user.
        Tick(page, 1574, true);
        Edit(page, 1571)->ChangeValue("30");
        Tick(page, 1573, true);
        Press(page, 1575);  // Connection: shows nothing
        EXPECT_EQ(wxTopLevelWindows.size(), topWindows + 1);
        Press(&dlg, wxID_OK);
    });
    EXPECT_EQ(doc.Preferences.UpdateEnabled, 1);
    EXPECT_EQ(doc.Preferences.Frequency, 30);
    EXPECT_EQ(doc.Preferences.HideInterface, 1);
    EXPECT_EQ(doc.Preferences.JulianLastUpdateDate, 2461000u);
    // A fresh object loaded from disk shows that the values were saved and not just changed in
    // memory.
    PreferencesData reread;
    reread.Load();
    EXPECT_EQ(reread.Frequency, 30);
    EXPECT_EQ(reread.UpdateEnabled, 1);

    // The dictionary list: Cancel keeps it, OK takes the list's non-empty items.
    List initial;
    Run(9, [&](CPreferencesDialog& dlg) {
        auto* list = dynamic_cast<wxEditableListBox*>(dlg.FindPage("Spell Checker")->FindWindow(1784));
        ASSERT_TRUE(list);
        wxArrayString items;
        list->GetStrings(items);
        for (const wxString& item : items) initial.push_back(FromWx(item));
        list->SetStrings(wxArrayString(1, "C:\\dict\\fr.lex"));
        Press(&dlg, wxID_CANCEL);
    });
    // Covers two things: the page showed the stored dictionaries to begin with, and the
    // replacement list was dropped by Cancel.
    EXPECT_EQ(doc.Preferences.MainDictionaries, initial);
    Run(9, [&](CPreferencesDialog& dlg) {
        auto* list = dynamic_cast<wxEditableListBox*>(dlg.FindPage("Spell Checker")->FindWindow(1784));
        wxArrayString items;
        items.Add("C:\\dict\\fr.lex");
        // The empty item sits between two real ones, so the result shows that it is skipped and
        // that the order of the others is kept.
        items.Add("");
        items.Add("C:\\dict\\de.lex");
        list->SetStrings(items);
        Press(&dlg, wxID_OK);
    });
    EXPECT_EQ(doc.Preferences.MainDictionaries, (List{"C:\\dict\\fr.lex", "C:\\dict\\de.lex"}));
}

TEST_F(PreferencesDialogTest, CancelRemembersTheStartPageAndKeepsTheFile) {
    const std::string before = ReadFile(path);
    const int page = Run(4, [&](CPreferencesDialog& dlg) {
        EXPECT_EQ(dlg.GetSelectedPage(), 4);
        dlg.SelectPage(0);
        // Negating the stored value makes this a real change whatever the default is, so an
        // unchanged file means that Cancel discarded it.
        Tick(dlg.FindPage("Build"), 1012, !doc.Preferences.BuildWithWizard);
        Press(&dlg, wxID_CANCEL);
    });
    // Cancel answers the page the dialog was opened on, although page 0 was selected last; OK
    // would answer the selected page.
    EXPECT_EQ(page, 4);
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_TRUE(host.timers.empty());
    EXPECT_EQ(host.themesApplied, 0);
}
