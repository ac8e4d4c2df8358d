#pragma once
// The spell checker's settings kept in the user's preferences (the
// SpellChecker section of Preferences.xml), with the program folder and the
// user data folder of the design environment.

#include "controls/SpellCheckState.h"

#include <memory>

class PreferencesData;

class CSpellPreferencesStore : public ISpellSettingsStore {
public:
    // Over a preferences object that the caller keeps alive.
    explicit CSpellPreferencesStore(PreferencesData& prefs);
    // Over a preferences object of its own.
    CSpellPreferencesStore();
    ~CSpellPreferencesStore() override;

    void Load(SpellSettings& settings) override;
    void Save(const SpellSettings& settings) override;
    std::string ProgramFolder() override;
    std::string UserDataFolder() override;

private:
    std::unique_ptr<PreferencesData> m_own;
    PreferencesData* m_prefs;
};

// The store the edits use: over the open document's preferences, or over
// preferences of its own while no document is open.
std::unique_ptr<ISpellSettingsStore> MakeSpellSettingsStore();
