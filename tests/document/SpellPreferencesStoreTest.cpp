// The spell checker's settings in the user's preferences.
#include "document/SpellPreferencesStore.h"

#include "project/PreferencesData.h"
#include "document/DesignDocChecks.h"
#include "tests/document/DocumentTestSupport.h"

#include <gtest/gtest.h>

using doctest::DocumentFolders;
using qvtest::WriteHostFile;

namespace {

// One store writes the settings and a second store, built without a PreferencesData, reads them
// back, so the two have no object in common through which a value could pass.
TEST(SpellPreferencesStore, SettingsTravelThroughThePreferencesFile) {
    DocumentFolders folders(true);
    WriteHostFile(folders.tmp.hostPath("one.lex"), "aff=x.aff\ndic=x.dic\n");
    WriteHostFile(folders.tmp.hostPath("mine.dic"), "word\n");
    const std::string lex = folders.tmp.winPath("one.lex"), dic = folders.tmp.winPath("mine.dic");
    {
        // The inner scope ends the first PreferencesData and its store before the second store is
        // made.
        PreferencesData prefs;
        prefs.Load();
        CSpellPreferencesStore store(prefs);
        SpellSettings s;
        s.Dictionary = {lex};
        s.CustDictionary = {dic};
        s.LastCustDict = dic;
        s.AlwaysSuggestCorrections = 1;
        s.IgnoreWordsInUppercase = 1;
        s.IgnoreInternetAddresses = 1;
        s.CapitalizeSentences = 1;
        store.Save(s);
        // Save also updates the PreferencesData the store was given; no second Load comes between.
        EXPECT_EQ(prefs.MainDictionaries, std::vector<std::string>{lex});
    }
    // A store of its own reads what the file now holds.
    CSpellPreferencesStore fresh;
    SpellSettings read;
    // Save was given 0 for this field, so 7 is a value that can't be mistaken for a loaded one.
    read.SuggestFromMainDictionariesOnly = 7;  // overwritten by the load
    fresh.Load(read);
    EXPECT_EQ(read.Dictionary, std::vector<std::string>{lex});
    EXPECT_EQ(read.CustDictionary, std::vector<std::string>{dic});
    EXPECT_EQ(read.LastCustDict, dic);
    // The two zeros are SuggestFromMainDictionariesOnly and IgnoreWordsWithNumbers, the options
    // left unset in s.
    EXPECT_EQ((std::vector<int32_t>{read.AlwaysSuggestCorrections, read.SuggestFromMainDictionariesOnly,
                                    read.IgnoreWordsInUppercase, read.IgnoreWordsWithNumbers,
                                    read.IgnoreInternetAddresses, read.CapitalizeSentences}),
              (std::vector<int32_t>{1, 0, 1, 0, 1, 1}));
    EXPECT_EQ(fresh.UserDataFolder(), GetUserDataFolder());
    EXPECT_EQ(fresh.ProgramFolder(), GetProgramFolderPath());
}

// The routines of an edit over the preferences: the shipped default
// dictionary and Custom.dic copied to the user data folder are recorded on
// closing.
TEST(SpellPreferencesStore, AnEditsRoutinesRecordTheDefaultsInThePreferences) {
    DocumentFolders folders(true);
    auto store = MakeSpellSettingsStore();
    {
        // The state works on the store by reference, so the store is made first and outlives it.
        CSpellCheckState state(*store);
        state.AttachSpellChecker();
        ASSERT_EQ(state.spellChecking, 1);
        // StoreAll writes the dictionaries out; the fresh PreferencesData below could not find
        // them without it.
        state.StoreAll();
    }
    EXPECT_TRUE(qvtest::HostExists(folders.UserDataHost("Custom.dic")));
    PreferencesData prefs;
    prefs.Load();
    // The main dictionary is recorded where it was shipped, under the program folder, while the
    // custom one is recorded in the user data folder.
    EXPECT_EQ(prefs.MainDictionaries, std::vector<std::string>{GetProgramFolderPath() + "\\Data\\SpellUS.lex"});
    EXPECT_EQ(prefs.CustomDictionaries, std::vector<std::string>{GetUserDataFolder() + "\\Custom.dic"});
    EXPECT_EQ(prefs.LastCustDict, GetUserDataFolder() + "\\Custom.dic");
    // Attaching the defaults asks the user nothing.
    EXPECT_TRUE(folders.services.prompts.empty());
}

} // namespace
