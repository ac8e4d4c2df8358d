#pragma once
// The spell-checking state of an edit and its routines: attach (create the
// checker, open the user's dictionaries, apply the options), check the
// edit's text, and store what is open back into the preferences. The
// preferences, the program folder and the user data folder come through a
// store that the owner supplies; prompts go through the services facade.

#include "controls/SpellCheckerLibrary.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The SpellChecker section of the preferences.
struct SpellSettings {
    std::vector<std::string> Dictionary;
    std::vector<std::string> CustDictionary;
    std::string LastCustDict;
    int32_t AlwaysSuggestCorrections = 0;
    int32_t SuggestFromMainDictionariesOnly = 0;
    int32_t IgnoreWordsInUppercase = 0;
    int32_t IgnoreWordsWithNumbers = 0;
    int32_t IgnoreInternetAddresses = 0;
    int32_t CapitalizeSentences = 0;
};

class ISpellSettingsStore {
public:
    virtual ~ISpellSettingsStore() = default;
    // Reloads the section from the preferences.
    virtual void Load(SpellSettings& settings) = 0;
    virtual void Save(const SpellSettings& settings) = 0;
    virtual std::string ProgramFolder() = 0;   // Windows form
    virtual std::string UserDataFolder() = 0;  // Windows form
};

class CSpellCheckState {
public:
    using LibraryFactory = std::function<std::unique_ptr<CSpellCheckerLibrary>()>;

    // The factory makes the binding; the default one creates the checker
    // engine. A factory answering a library without an engine makes the
    // checker missing.
    explicit CSpellCheckState(ISpellSettingsStore& store, LibraryFactory factory = {});

    int32_t spellChecking = 1;  // requested; the availability after attach
    int32_t attached = 0;
    std::unique_ptr<CSpellCheckerLibrary> binding;

    void AttachSpellChecker();
    void OpenMainDictionaries();
    void OpenCustomDictionaries();
    void ApplySpellOptions();
    // Checks text; true when it was replaced by the corrected text.
    bool OnCheckSpelling(std::string& text);
    // With close false the dictionaries stay open: the paths are taken by
    // their indexes 1 to n.
    void StoreMainDictionaries(bool close = true);
    void StoreCustomDictionaries(bool close = true);
    void StoreSpellOptions();
    // The three store steps in order, while spell checking is on.
    void StoreAll(bool close = true);

    const SpellSettings& Settings() const { return m_settings; }

private:
    bool On() const { return spellChecking != 0 && binding && binding->IsAvailable(); }

    ISpellSettingsStore& m_store;
    LibraryFactory m_factory;
    SpellSettings m_settings;
};
