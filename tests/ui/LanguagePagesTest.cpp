// The language lists: the Languages sheet over the project, the Add New
// Language dialog, and the default languages page of the preferences.
#include "tests/ui/UiTestSupport.h"
#include "tests/ui/DialogDriving.h"

#include "controls/ui/QXResizePropSheet.h"
#include "controls/ui/ReportListCtrl.h"
#include "controls/ui/UiHelpers.h"
#include "core/SettingsStore.h"
#include "document/DesignDoc.h"
#include "settings/ui/LanguagePages.h"
#include "support/TestSupport.h"
#include "tests/document/DocumentTestSupport.h"

#include <wx/listbox.h>

using namespace qvtest;
namespace pf = qv::platform;

namespace {

using List = std::vector<std::string>;

// Rows shown: name, with "*" for the default.
List Shown(CReportListCtrl* list) {
    List out;
    for (long i = 0; i < list->GetItemCount(); ++i) {
        std::string text = FromWx(list->GetItemText(i, 0));
        if (FromWx(list->GetItemText(i, 1)) == "TRUE") text += "*";
        out.push_back(text);
    }
    return out;
}

// Reads the stored list in the same star notation that Shown uses for the rows, so both can be
// compared with the same kind of literal.
List Names(const CKLNLanguageMapPtrList& list) {
    List out;
    for (const auto& l : list) out.push_back(l->Name + (l->Default ? "*" : ""));
    return out;
}

// Clears the selected state of every row first, so the outcome doesn't depend on what was selected
// before. PullSelection runs last, once the row states are final.
void SelectRows(CReportListCtrl* list, std::initializer_list<long> rows) {
    for (long i = 0; i < list->GetItemCount(); ++i) list->SetItemState(i, 0, wxLIST_STATE_SELECTED);
    for (long row : rows) list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    list->PullSelection();
}

// Sends a hand-built key-down event straight to the rows window's handlers, so neither keyboard
// focus nor a real key press is needed. PumpUi then lets queued work finish before the caller
// looks at the list.
void Key(CReportListCtrl* list, int code, bool ctrl = false) {
    wxKeyEvent e(wxEVT_KEY_DOWN);
    e.m_keyCode = code;
    e.m_controlDown = ctrl;
    wxWindow* rows = list->GetRowsWindow();
    e.SetEventObject(rows);
    rows->ProcessWindowEvent(e);
    PumpUi();
}

std::unique_ptr<CKLNLanguageMap> Lang(const std::string& name, int32_t primary, std::vector<uint8_t> secondary,
                                      const std::string& msgFile) {
    auto l = std::make_unique<CKLNLanguageMap>();
    l->Name = name;
    l->Primary = primary;
    l->Secondary = std::move(secondary);
    l->MsgFile = msgFile;
    return l;
}

// Gives each test a map of five languages and a project that holds only English, as the default.
// Only English and German have a messages file, which decides who may become the default in the
// sheet. English (US) has the same codes as English, 9 and {1}, while English (UK) differs in its
// secondary code.
class LanguagePagesTest : public UiTest {
protected:
    LanguagePagesTest() {
        doctest::MakeHostDirs(dir.hostPath("lang"));
        WriteHostFile(dir.hostPath("lang/english.xml"), "<x/>");
        WriteHostFile(dir.hostPath("lang/german.xml"), "<x/>");
        doc.LanguageMap.Entries.clear();
        doc.LanguageMap.Entries.push_back(Lang("English", 9, {1}, dir.winPath("lang\\english.xml")));
        doc.LanguageMap.Entries.push_back(Lang("English (UK)", 9, {2}, ""));
        doc.LanguageMap.Entries.push_back(Lang("English (US)", 9, {1}, ""));
        doc.LanguageMap.Entries.push_back(Lang("French", 12, {1}, ""));
        doc.LanguageMap.Entries.push_back(Lang("German", 7, {1}, dir.winPath("lang\\german.xml")));
        doc.ProjectLanguages.clear();
        // A copy, since each list owns its entries: marking it as the default leaves the map's
        // English unmarked.
        auto english = std::make_unique<CKLNLanguageMap>(*doc.LanguageMap.Entries[0]);
        english->Default = 1;
        doc.ProjectLanguages.push_back(std::move(english));
        // Comes last, so that a later IsModified tells of the test's own edits and not of this
        // setup.
        doc.SetModifiedFlag(false);
    }
    // Returns a pointer to the map's own entry, found by exact name; the map keeps ownership.
    // Tests rely on that identity when they compare pointers.
    CKLNLanguageMap* MapEntry(const std::string& name) {
        for (auto& l : doc.LanguageMap.Entries)
            if (l->Name == name) return l.get();
        return nullptr;
    }
    // Runs the sheet with a script over its page; Add answers from chosen.
    bool RunSheet(std::function<void(CQXResizePropSheet&, CLanguageManager&)> script) {
        // The second callback opens the sheet and the first runs while it is up. A script ends by
        // pressing OK or Cancel, and that choice becomes the result: true for OK, false for
        // Cancel.
        return WhileModal([&] {
            auto* sheet = FindShown<CQXResizePropSheet>();
            ASSERT_TRUE(sheet);
            auto* page = dynamic_cast<CLanguageManager*>(sheet->GetActiveSheetPage());
            ASSERT_TRUE(page);
            // Replaces the dialog behind Add. Each call uses up one name from the front of chosen,
            // which is read at call time, so a script can fill it after the hook is set. An empty
            // queue answers nullptr.
            page->Panel().ChooseLanguage = [this]() -> const CKLNLanguageMap* {
                if (chosen.empty()) return nullptr;
                const CKLNLanguageMap* next = MapEntry(chosen.front());
                chosen.erase(chosen.begin());
                return next;
            };
            script(*sheet, *page);
        }, [&] { return RunLanguagesSheet(nullptr, doc); });
    }
    List Prompts() const { return folders.PromptTexts(); }

    // Declared before doc, so it is built earlier and destroyed later. Its services record the
    // prompts that the tests check.
    doctest::DocumentFolders folders{true};
    TempDir dir;
    CDesignDoc doc;
    List chosen;
};

} // namespace

// The steps build on each other: row numbers and undo history carry over from one to the next, so
// inserting a step shifts what the later ones expect.
TEST_F(LanguagePagesTest, AddRemoveSetDefaultUndoRedoAndOk) {
    // Starts the record empty, because the prompts are checked below by position and as a complete
    // list.
    folders.services.prompts.clear();
    const bool ok = RunSheet([&](CQXResizePropSheet& sheet, CLanguageManager& page) {
        EXPECT_EQ(FromWx(sheet.GetTitle()), "Languages");
        CLanguageListPanel& panel = page.Panel();
        CReportListCtrl* list = panel.GetList();
        EXPECT_EQ(Shown(list), List{"English*"});
        EXPECT_EQ(FromWx(list->GetItemText(0, 2)), doc.ProjectLanguages[0]->MsgFile);
        EXPECT_FALSE(panel.IsEnabled(CLanguageListPanel::ID_UNDO));
        // Ins adds; the new row alone selected.
        chosen = {"French", "German"};
        // Takes French only; German stays queued for the Add button further down.
        Key(list, WXK_INSERT);
        EXPECT_EQ(Shown(list), (List{"English*", "French"}));
        EXPECT_EQ(FromWx(list->GetItemText(1, 2)), "[Same as Default Language]");
        EXPECT_EQ(list->GetSelectedItemCount(), 1);
        EXPECT_EQ(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), 1);
        Press(&page, CLanguageListPanel::IDC_ADD);
        EXPECT_EQ(Shown(list), (List{"English*", "French", "German"}));

        // French has no messages file: the button is off, Ctrl+D refuses.
        SelectRows(list, {1});
        // The button is read on the next line, so its state is refreshed explicitly after the
        // selection changes.
        panel.UpdateButtons();
        EXPECT_FALSE(page.FindWindow(CLanguageListPanel::IDC_SET_DEFAULT)->IsEnabled());
        // The refusal raises the first of the two prompts expected at the end, and the star stays
        // on English.
        Key(list, 'D', true);
        EXPECT_EQ(Shown(list), (List{"English*", "French", "German"}));
        SelectRows(list, {2});
        panel.UpdateButtons();
        EXPECT_TRUE(page.FindWindow(CLanguageListPanel::IDC_SET_DEFAULT)->IsEnabled());
        // German has a messages file, so the star moves to it and leaves English: there is still
        // one default.
        Press(&page, CLanguageListPanel::IDC_SET_DEFAULT);
        EXPECT_EQ(Shown(list), (List{"English", "French", "German*"}));

        // The default in a selection: nothing removed.
        SelectRows(list, {1, 2});
        // Rows 1 and 2 are French and German. The default among them blocks the whole removal, so
        // French stays too, and the second prompt is raised.
        Key(list, WXK_DELETE);
        EXPECT_EQ(Shown(list), (List{"English", "French", "German*"}));
        SelectRows(list, {0, 1});
        // English lost the star above, so it can now go together with French.
        Key(list, WXK_DELETE);
        EXPECT_EQ(Shown(list), List{"German*"});
        EXPECT_TRUE(doc.IsModified());

        // Undo back to the list after the Set Default, Redo forward again.
        Key(list, 'Z', true);
        // Both rows come back with one undo: removing a selection is a single step.
        EXPECT_EQ(Shown(list), (List{"English", "French", "German*"}));
        // The refused Delete left no step of its own, so this undo reaches the Set Default
        // directly and returns the star to English.
        Key(list, 'Z', true);
        EXPECT_EQ(Shown(list), (List{"English*", "French", "German"}));
        // Redoes the Set Default alone. The removal stays undone, which is why three languages
        // remain when OK is pressed.
        Key(list, 'Y', true);
        EXPECT_EQ(Shown(list), (List{"English", "French", "German*"}));
        Key(list, 'A', true);
        EXPECT_EQ(list->GetSelectedItemCount(), 3);
        Key(list, 'U', true);
        EXPECT_EQ(list->GetSelectedItemCount(), 0);
        Press(&sheet, wxID_OK);
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(Prompts(),
              (List{"The selected language cannot be the default language because it does not have a messages file.",
                    "You cannot remove the default language. You must set a different language as the default "
                    "before you remove the selected one."}));
    EXPECT_EQ(folders.services.prompts[1].caption, "Cannot Remove Item");
    EXPECT_EQ(Names(doc.ProjectLanguages), (List{"English", "French", "German*"}));
    EXPECT_TRUE(doc.IsModified());
    // -1 is the fallback passed in, so any other value shows that the setting is stored.
    EXPECT_NE(GetSettingsStore().GetProfileInt("LangMgr", "Language", -1), -1);
}

TEST_F(LanguagePagesTest, LeaveChecksAndCancelRestoresTheList) {
    folders.services.prompts.clear();
    const bool ok = RunSheet([&](CQXResizePropSheet& sheet, CLanguageManager& page) {
        chosen = {"German"};
        // German enters doc.ProjectLanguages at once, not at OK. That is why entry 1 can be
        // changed directly below, and why Cancel has something to take back.
        page.Panel().RunCommand(CLanguageListPanel::ID_ADD);
        // Two defaults: OK is refused with the list's focus.
        doc.ProjectLanguages[1]->Default = 1;
        wxWindow* field = nullptr;
        EXPECT_FALSE(page.OnValidatePage(&field));
        EXPECT_EQ(field, page.Panel().GetList());
        // Back to one default, so the next check passes and adds no prompt.
        doc.ProjectLanguages[1]->Default = 0;
        EXPECT_TRUE(page.OnValidatePage(&field));
        Press(&sheet, wxID_CANCEL);
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(Prompts(), List{"You must set one language as the default language."});
    EXPECT_EQ(Names(doc.ProjectLanguages), List{"English*"});

    // A project without languages cannot be left.
    folders.services.prompts.clear();
    doc.ProjectLanguages.clear();
    RunSheet([&](CQXResizePropSheet& sheet, CLanguageManager& page) {
        EXPECT_EQ(page.Panel().GetList()->GetItemCount(), 0);
        // The argument that receives the field to focus is optional: nullptr is accepted even when
        // the check fails.
        EXPECT_FALSE(page.OnValidatePage(nullptr));
        Press(&sheet, wxID_CANCEL);
    });
    // One prompt only, from the direct check: Cancel closes the sheet without validating the empty
    // list again.
    EXPECT_EQ(Prompts(), List{"You must include at least one language module in your setup."});
}

// Here the star marks an entry with a messages file, not the default as in Shown. Without showAll,
// English is left out because the project has it, and English (US) goes with it as it has the same
// codes 9 and {1}; English (UK), with {2}, stays.
TEST_F(LanguagePagesTest, AddDialogOffersWhatTheProjectLacks) {
    struct Case {
        bool showAll;
        List items;
    };
    for (const Case& c : {Case{false, {"English (UK)", "French", "German *"}},
                          Case{true, {"English *", "English (UK)", "English (US)", "French", "German *"}}}) {
        SCOPED_TRACE(c.showAll);
        folders.services.prompts.clear();
        // Shown without a modal loop, so the test can call it directly; it is freed through
        // Destroy, as wx windows are.
        auto* dlg = new CAddLanguageDialog(nullptr, doc.LanguageMap.Entries, doc.ProjectLanguages, c.showAll);
        dlg->Show();
        PumpUi();
        List items;
        for (unsigned i = 0; i < dlg->GetList()->GetCount(); ++i) items.push_back(FromWx(dlg->GetList()->GetString(i)));
        EXPECT_EQ(items, c.items);
        dlg->GetList()->SetSelection(wxNOT_FOUND);
        EXPECT_FALSE(dlg->TryOk());
        EXPECT_EQ(Prompts(), List{"You must select a language to add to your project."});
        EXPECT_EQ(folders.services.prompts[0].caption, "Data Validation Error");
        // A double click takes the item.
        dlg->GetList()->SetSelection(1);
        // The selection is set beforehand because this event carries no index. Item 1 is French in
        // the short list and English (UK) in the full one.
        wxCommandEvent dclick(wxEVT_LISTBOX_DCLICK, CAddLanguageDialog::IDC_LIST);
        dclick.SetEventObject(dlg->GetList());
        dlg->GetList()->ProcessWindowEvent(dclick);
        // Compares addresses: Chosen points at the map's own entry, not at a copy. It is read
        // before the dialog is destroyed.
        EXPECT_EQ(dlg->Chosen, MapEntry(c.showAll ? "English (UK)" : "French"));
        dlg->Destroy();
    }
}

TEST_F(LanguagePagesTest, PreferencesPageAddsByNameAndSetsAnyDefault) {
    PreferencesPageValues values;
    values.Languages.push_back(std::make_unique<CKLNLanguageMap>(*doc.LanguageMap.Entries[0]));
    values.Languages[0]->Default = 1;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "prefs", wxPoint(40, 40), wxSize(420, 300));
    auto* page = new CPreferencesLanguagesPage(frame, values);
    page->OpenPage();
    CLanguageListPanel& panel = page->Panel();
    CReportListCtrl* list = panel.GetList();
    // The page's list holds a copy of this entry, so the first Add can't recognise the repeat by
    // address.
    const CKLNLanguageMap* english = MapEntry("English");
    const CKLNLanguageMap* french = MapEntry("French");
    std::vector<const CKLNLanguageMap*> answers = {english, french};
    // Unlike the sheet's hook, this one has no check for an empty queue: every ID_ADD run here
    // needs its own entry in answers.
    panel.ChooseLanguage = [&]() -> const CKLNLanguageMap* {
        const CKLNLanguageMap* next = answers.front();
        answers.erase(answers.begin());
        return next;
    };
    panel.RunCommand(CLanguageListPanel::ID_ADD);  // listed already: nothing
    EXPECT_EQ(Shown(list), List{"English*"});
    panel.RunCommand(CLanguageListPanel::ID_ADD);
    EXPECT_EQ(Shown(list), (List{"English*", "French"}));
    // No messages file: the button's rule allows it, the menu's does not.
    SelectRows(list, {1});
    const auto items = panel.MenuItems();
    auto item = std::find_if(items.begin(), items.end(),
                             [](const auto& i) { return i.id == CLanguageListPanel::ID_SET_DEFAULT; });
    ASSERT_NE(item, items.end());
    EXPECT_FALSE(item->enabled);
    EXPECT_TRUE(panel.IsEnabled(CLanguageListPanel::ID_SET_DEFAULT));
    // The command goes through although its menu item is disabled, and French becomes the default
    // without a messages file, which the sheet refuses.
    panel.RunCommand(CLanguageListPanel::ID_SET_DEFAULT);
    EXPECT_EQ(Names(values.Languages), (List{"English", "French*"}));
    // The page edits the preference values only, so the document stays unmodified.
    EXPECT_FALSE(doc.IsModified());
    frame->Destroy();
}
