/*
 * Spell settings are copied field by field between SpellSettings and a PreferencesData object,
 * which does the actual reading and writing. That object belongs either to the caller or to the
 * store, and m_prefs points at it in both cases. A new setting needs a line in both Load and Save,
 * or it is lost on the way.
 */
#include "document/SpellPreferencesStore.h"

#include "core/ProjectContext.h"
#include "project/PreferencesData.h"
#include "document/DesignDoc.h"
#include "document/DesignDocChecks.h"

CSpellPreferencesStore::CSpellPreferencesStore(PreferencesData& prefs) : m_prefs(&prefs) {}

CSpellPreferencesStore::CSpellPreferencesStore()
    : m_own(std::make_unique<PreferencesData>()), m_prefs(m_own.get()) {}

CSpellPreferencesStore::~CSpellPreferencesStore() = default;

void CSpellPreferencesStore::Load(SpellSettings& s) {
    m_prefs->Load();
    s.Dictionary = m_prefs->MainDictionaries;
    s.CustDictionary = m_prefs->CustomDictionaries;
    s.LastCustDict = m_prefs->LastCustDict;
    s.AlwaysSuggestCorrections = m_prefs->AlwaysSuggestCorrections;
    s.SuggestFromMainDictionariesOnly = m_prefs->SuggestFromMainDictionariesOnly;
    s.IgnoreWordsInUppercase = m_prefs->IgnoreWordsInUppercase;
    s.IgnoreWordsWithNumbers = m_prefs->IgnoreWordsWithNumbers;
    s.IgnoreInternetAddresses = m_prefs->IgnoreInternetAddresses;
    s.CapitalizeSentences = m_prefs->CapitalizeSentences;
}

void CSpellPreferencesStore::Save(const SpellSettings& s) {
    m_prefs->MainDictionaries = s.Dictionary;
    m_prefs->CustomDictionaries = s.CustDictionary;
    m_prefs->LastCustDict = s.LastCustDict;
    m_prefs->AlwaysSuggestCorrections = s.AlwaysSuggestCorrections;
    m_prefs->SuggestFromMainDictionariesOnly = s.SuggestFromMainDictionariesOnly;
    m_prefs->IgnoreWordsInUppercase = s.IgnoreWordsInUppercase;
    m_prefs->IgnoreWordsWithNumbers = s.IgnoreWordsWithNumbers;
    m_prefs->IgnoreInternetAddresses = s.IgnoreInternetAddresses;
    m_prefs->CapitalizeSentences = s.CapitalizeSentences;
    m_prefs->Save();
}

std::string CSpellPreferencesStore::ProgramFolder() {
    // An open document's program folder wins, but an empty one falls back to the general path.
    const CDesignDoc* doc = GetDesignDoc();
    return doc && !doc->Paths.ProgramFolder.empty() ? doc->Paths.ProgramFolder : GetProgramFolderPath();
}

std::string CSpellPreferencesStore::UserDataFolder() { return GetUserDataFolder(); }

std::unique_ptr<ISpellSettingsStore> MakeSpellSettingsStore() {
    // This store points into the document's Preferences, so it must not be used after the document
    // is gone.
    if (CDesignDoc* doc = GetDesignDoc()) return std::make_unique<CSpellPreferencesStore>(doc->Preferences);
    return std::make_unique<CSpellPreferencesStore>();
}
