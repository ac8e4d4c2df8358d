/*
 * Exercises the round trip between the document's preferences and the values edited on the
 * preferences pages. Open reloads the preferences from their file and fills the page values; a
 * test then edits those values, and Commit compares them with the document's current preferences,
 * stores them, saves the file and notifies the host. Because Open reads the file, a test that
 * needs particular starting preferences either saves them before Open or sets them on the document
 * afterwards. The fixture supplies a recording host, temporary folders, a three-entry language map
 * and a fixed date.
 */
#include "DocumentTestSupport.h"

#include "core/SettingsStore.h"
#include "document/DesignDoc.h"
#include "document/PreferencesCommit.h"
#include "platform/HostFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using doctest::DocumentFolders;
using qv::platform::PromptIcon;

// Adds timer and theme calls to what the base host records. Minutes are kept in a list, so a call
// with 0 can be told apart from no call at all.
class FrameHost : public doctest::RecordingHost {
public:
    void SetAutosaveTimer(int minutes) override { timers.push_back(minutes); }
    void ApplyThemes() override { ++themesApplied; }
    std::vector<int> timers;
    int themesApplied = 0;
};

std::unique_ptr<CKLNLanguageMap> Lang(const std::string& name, int32_t primary) {
    auto l = std::make_unique<CKLNLanguageMap>();
    l->Name = name;
    l->Primary = primary;
    l->Secondary = {1};
    return l;
}

// Uses EXPECT because the fatal ASSERT macros cannot be used in a function that returns a value.
// After a failed read the test is marked failed but carries on.
std::string ReadFile(const std::string& winPath) {
    std::string bytes;
    EXPECT_TRUE(qv::platform::ReadWholeFile(winPath, bytes)) << winPath;
    return bytes;
}

// Appends "*" to an entry whose Default is nonzero, so one comparison covers the names, their
// order and the default, as in "German*".
std::vector<std::string> Names(const CKLNLanguageMapPtrList& list) {
    std::vector<std::string> out;
    for (const auto& l : list) out.push_back(l->Name + (l->Default ? "*" : ""));
    return out;
}

// Commit asks a callback for the current day. Handing it this constant keeps the expected date
// independent of when the test runs.
constexpr uint32_t kToday = 2461000;

class PreferencesCommitTest : public ::testing::Test {
protected:
    void SetUp() override {
        folders.services.prompts.clear();  // the empty program folder's notices
        doc.SetHost(&host);
        doc.LanguageMap.Entries.clear();
        // The order is deliberately not alphabetical, so a result in map order cannot be mistaken
        // for a sorted one.
        const std::vector<std::pair<std::string, int32_t>> map{{"French", 12}, {"English", 9}, {"German", 7}};
        for (const auto& [name, id] : map) doc.LanguageMap.Entries.push_back(Lang(name, id));
    }
    // Members are destroyed in reverse order, the host before the document, so the document must
    // let go of the host here.
    void TearDown() override { doc.SetHost(nullptr); }
    bool Commit(const PreferencesPageValues& pages) {
        // The 3 stands for the page that was showing at OK. Commit hands it back through lastPage,
        // which starts at 0.
        return CPreferencesCommit::Commit(doc, pages, 3, lastPage, [] { return kToday; });
    }

    // Must stay the first member: it is then set up before the document is constructed and
    // outlives it.
    DocumentFolders folders{false};
    CDesignDoc doc;
    FrameHost host;
    int lastPage = 0;
};

} // namespace

TEST_F(PreferencesCommitTest, OkWithoutChangesRewritesTheSameFile) {
    doc.Preferences.DefaultLanguages = {"English", "German"};
    doc.Preferences.DefaultLang = "German";
    // Save returns nonzero on success. The file has to exist before Open, which reads it, and
    // before its bytes are taken for the comparison below.
    ASSERT_NE(doc.Preferences.Save(), 0);
    const std::string path = doc.Preferences.GetFilePath();
    const std::string before = ReadFile(path);

    PreferencesPageValues pages;
    CPreferencesCommit::Open(doc, pages);
    EXPECT_EQ(Names(pages.Languages), (std::vector<std::string>{"English", "German*"}));
    ASSERT_TRUE(Commit(pages));
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_EQ(lastPage, 3);
    EXPECT_TRUE(folders.services.prompts.empty());
    // The first OK of a run gives the document the preference's undo depth.
    EXPECT_EQ(doc.GetMaxDepth(), doc.Preferences.UndoRedoLevels);
}

TEST_F(PreferencesCommitTest, LanguagesComeInMapOrderAndGoBackInPageOrder) {
    doc.Preferences.DefaultLanguages = {"German", "Klingon", "French"};
    doc.Preferences.DefaultLang = "French";
    ASSERT_NE(doc.Preferences.Save(), 0);

    PreferencesPageValues pages;
    CPreferencesCommit::Open(doc, pages);
    // Map order; a name the map does not know is gone.
    EXPECT_EQ(Names(pages.Languages), (std::vector<std::string>{"French*", "German"}));

    // The page now holds German, French and the added English. Commit must keep this order instead
    // of sorting back to map order, and French remains the default because the flag moves with its
    // entry.
    std::swap(pages.Languages[0], pages.Languages[1]);
    pages.Languages.push_back(Lang("English", 9));
    ASSERT_TRUE(Commit(pages));
    EXPECT_EQ(doc.Preferences.DefaultLanguages, (std::vector<std::string>{"German", "French", "English"}));
    EXPECT_EQ(doc.Preferences.DefaultLang, "French");

    // Without a default entry the default name stays.
    for (auto& l : pages.Languages) l->Default = 0;
    // Removes French, leaving German and English with no default flagged. DefaultLang still stays
    // "French", although that language is no longer in the list.
    pages.Languages.erase(pages.Languages.begin() + 1);
    ASSERT_TRUE(Commit(pages));
    EXPECT_EQ(doc.Preferences.DefaultLanguages, (std::vector<std::string>{"German", "English"}));
    EXPECT_EQ(doc.Preferences.DefaultLang, "French");
    // Reads the file again to show that the list was saved and not only changed in memory.
    doc.Preferences.Load();
    EXPECT_EQ(doc.Preferences.DefaultLanguages, (std::vector<std::string>{"German", "English"}));
}

TEST_F(PreferencesCommitTest, AutosaveTimer) {
    struct Case {
        const char* name;
        int32_t wasOn, wasInterval, on, interval;
        std::vector<int> timers;
    };
    // Switched off on the page, the timer is set to 0 at each OK, even if it was off before.
    // Switched on, it is set only if it was off or the interval differs: 15 to 30 gives one call
    // with 30, while 15 to 15 gives none.
    const Case cases[] = {
        {"switched off", 1, 15, 0, 15, {0}},
        {"stays off", 0, 15, 0, 20, {0}},
        {"switched on, same interval", 0, 15, 1, 15, {15}},
        {"new interval", 1, 15, 1, 30, {30}},
        {"unchanged", 1, 15, 1, 15, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.timers.clear();
        PreferencesPageValues pages;
        CPreferencesCommit::Open(doc, pages);
        // Set after Open, which would otherwise overwrite them from the file. These are the old
        // values that Commit compares with the page values.
        doc.Preferences.AutoSaveEnabled = c.wasOn;
        doc.Preferences.AutoSaveInterval = c.wasInterval;
        pages.AutoSaveEnabled = c.on;
        pages.AutoSaveInterval = c.interval;
        ASSERT_TRUE(Commit(pages));
        EXPECT_EQ(host.timers, c.timers);
        EXPECT_EQ(doc.Preferences.AutoSaveEnabled, c.on);
        EXPECT_EQ(doc.Preferences.AutoSaveInterval, c.interval);
    }
}

TEST_F(PreferencesCommitTest, LoweringTheUndoLevelsKeepsTheNewestSnapshots) {
    doc.ResetUndoHistory();
    for (int i = 1; i <= 7; ++i) {
        doc.ProjectData.Filename = "state" + std::to_string(i);
        ASSERT_TRUE(doc.Checkpoint());
    }
    PreferencesPageValues pages;
    CPreferencesCommit::Open(doc, pages);
    pages.UndoRedoLevels = 5;
    ASSERT_TRUE(Commit(pages));
    EXPECT_EQ(doc.GetMaxDepth(), 5);
    EXPECT_EQ(doc.Preferences.UndoRedoLevels, 5);
    // The state shown and the five before it; the oldest went.
    EXPECT_EQ(doc.GetUndoCount(), 6u);
    // With a depth of 5, six snapshots remain, state2 to state7, and state7 is the one shown. Five
    // undos therefore lead from state6 back to state2, and the sixth fails because state1 was
    // dropped.
    for (int i = 6; i >= 2; --i) {
        ASSERT_TRUE(doc.Undo());
        EXPECT_EQ(doc.ProjectData.Filename, "state" + std::to_string(i));
    }
    EXPECT_FALSE(doc.Undo());
}

TEST_F(PreferencesCommitTest, TurningUpdatesOnStartsTheIntervalToday) {
    PreferencesPageValues pages;
    CPreferencesCommit::Open(doc, pages);
    doc.Preferences.UpdateEnabled = 0;
    // An old day that must be replaced by today when updates go from off to on. The second commit
    // finds them already on and must leave the day alone.
    doc.Preferences.JulianLastUpdateDate = 100;
    pages.UpdateEnabled = 1;
    pages.Frequency = 7;
    ASSERT_TRUE(Commit(pages));
    EXPECT_EQ(doc.Preferences.JulianLastUpdateDate, kToday);
    EXPECT_EQ(doc.Preferences.Frequency, 7);

    doc.Preferences.JulianLastUpdateDate = 100;
    ASSERT_TRUE(Commit(pages));  // on and on: the stored day stays
    EXPECT_EQ(doc.Preferences.JulianLastUpdateDate, 100u);
}

TEST_F(PreferencesCommitTest, ANewPreferencesFolderIsMadeAndUsedByTheNextSave) {
    const std::string folder = folders.tmp.winPath("elsewhere\\prefs");
    PreferencesPageValues pages;
    CPreferencesCommit::Open(doc, pages);
    // The folder has no trailing backslash, yet the file must land inside it. Its location also
    // goes into the settings store, which is kept apart from the preferences file itself.
    pages.PreferencesXMLLocation = folder;
    pages.Frequency = 42;
    ASSERT_TRUE(Commit(pages));
    EXPECT_TRUE(qv::platform::IsExistingFile(folder + "\\Preferences.xml"));
    EXPECT_EQ(GetSettingsStore().GetProfileString("Preferences", "FolderLocation"), folder);
    EXPECT_EQ(doc.Preferences.PreferencesXMLLocation, folder);

    // Reopening reads the file from there.
    doc.Preferences.Frequency = 1;
    PreferencesPageValues again;
    CPreferencesCommit::Open(doc, again);
    EXPECT_EQ(again.Frequency, 42);
    EXPECT_EQ(again.PreferencesXMLLocation, folder);
}

TEST_F(PreferencesCommitTest, AFailedSaveIsReported) {
    PreferencesPageValues pages;
    CPreferencesCommit::Open(doc, pages);
    pages.PreferencesXMLLocation = "Q:\\nowhere\\";  // a drive that is not mapped
    EXPECT_FALSE(Commit(pages));
    // Fatal on purpose, since the checks below index the first prompt. The expected text also
    // shows that a folder already ending in a backslash does not get a second one.
    ASSERT_EQ(folders.services.prompts.size(), 1u);
    EXPECT_EQ(folders.services.prompts[0].text, "Failed to save preferences to: Q:\\nowhere\\Preferences.xml");
    EXPECT_EQ(folders.services.prompts[0].caption, "Error");
    EXPECT_EQ(folders.services.prompts[0].icon, PromptIcon::Error);
}

TEST_F(PreferencesCommitTest, ThemesApplyAtEveryOkAndColoursRefreshTheViews) {
    PreferencesPageValues pages;
    CPreferencesCommit::Open(doc, pages);
    pages.GUIPaintTheme = 3;
    ASSERT_TRUE(Commit(pages));
    EXPECT_EQ(host.themesApplied, 1);
    // A theme change alone applies the themes but refreshes no view. Only the colour change below
    // adds a refresh, with just the second flag set.
    EXPECT_TRUE(host.refreshes.empty());
    EXPECT_EQ(doc.Preferences.GUIPaintTheme, 3);

    pages.KeyFile = 0x00FF00FF;
    ASSERT_TRUE(Commit(pages));
    EXPECT_EQ(host.themesApplied, 2);
    EXPECT_EQ(host.refreshes, (std::vector<std::pair<bool, bool>>{{false, true}}));
    EXPECT_EQ(doc.Preferences.KeyFile, 0x00FF00FFu);
}

TEST_F(PreferencesCommitTest, PageValuesGoBack) {
    doc.Preferences.MainDictionaries = {"C:\\d\\main.lex"};
    ASSERT_NE(doc.Preferences.Save(), 0);
    PreferencesPageValues pages;
    CPreferencesCommit::Open(doc, pages);
    // The page value is the inverse of the stored one: NewProject 1 means ShowProjWizard 0, and
    // the other way round. Both directions are checked below.
    EXPECT_EQ(pages.NewProject, doc.Preferences.ShowProjWizard ? 0 : 1);

    // An unopened Spell Checker page leaves the dictionaries alone.
    const std::vector<std::string> loaded = doc.Preferences.MainDictionaries;
    pages.MainDictionaries = {"C:\\x.lex"};
    pages.NewProject = 1;
    pages.DropFolderMode = 0;
    pages.ExcludeFonts = "Arial";
    pages.StartupOption = 2;
    ASSERT_TRUE(Commit(pages));
    // The page list was changed, but SpellCheckerPageOpened was not set, so Commit ignores it
    // while still taking over the other values.
    EXPECT_EQ(doc.Preferences.MainDictionaries, loaded);
    EXPECT_EQ(doc.Preferences.ShowProjWizard, 0);
    EXPECT_EQ(doc.Preferences.DropFolderMode, 0);
    EXPECT_EQ(doc.Preferences.ExcludeFonts, "Arial");
    EXPECT_EQ(doc.Preferences.StartupOption, 2);

    pages.SpellCheckerPageOpened = true;
    // Once the page counts as opened, its list replaces the stored one. The blank entry in the
    // middle is dropped, leaving two paths in their order.
    pages.MainDictionaries = {"C:\\a.lex", "", "C:\\b.lex"};
    pages.NewProject = 0;
    ASSERT_TRUE(Commit(pages));
    EXPECT_EQ(doc.Preferences.MainDictionaries, (std::vector<std::string>{"C:\\a.lex", "C:\\b.lex"}));
    EXPECT_EQ(doc.Preferences.ShowProjWizard, 1);
}
