/*
 * Connects an edit's spell checking to the stored preferences. AttachSpellChecker makes the
 * library once, opens main and custom dictionaries and applies the options; OnCheckSpelling then
 * runs a text through it, and StoreAll writes back what the checker holds. The opening and
 * applying steps reload m_settings from the store, while the storing steps fill their own part of
 * it from the checker and save the whole structure. With no usable library, spellChecking drops to
 * 0 and the routines guarded by On do nothing.
 */
#include "controls/SpellCheckState.h"

#include "platform/HostFile.h"
#include "platform/Services.h"
#include "platform/WinPathString.h"

namespace pf = qv::platform;

namespace {

const char kIncompatible[] =
    "Language tables of the already opened dictionaries and the dictionary that is to be opened are not compatible.";

void Warn(const std::string& text, const std::string& caption) {
    pf::PromptRequest r;
    r.text = text;
    r.caption = caption;
    r.icon = pf::PromptIcon::Warning;
    pf::GetServices().Ask(r);
}

// Takes the whole file into memory first, so a source that cannot be read leaves the target alone.
bool CopyWholeFile(const std::string& from, const std::string& to) {
    std::string bytes;
    return pf::ReadWholeFile(from, bytes) && pf::WriteFileAtomic(to, bytes);
}

} // namespace

CSpellCheckState::CSpellCheckState(ISpellSettingsStore& store, LibraryFactory factory)
    : m_store(store), m_factory(std::move(factory)) {
    // An empty factory is replaced here, so AttachSpellChecker can call m_factory without testing
    // it.
    if (!m_factory) m_factory = [] { return std::make_unique<CSpellCheckerLibrary>(); };
}

void CSpellCheckState::AttachSpellChecker() {
    if (attached) return;
    // Set before the outcome is known: a missing library is not looked for again on later calls.
    attached = 1;
    if (spellChecking) {
        binding = m_factory();
        // The request flag becomes the availability flag. The checker has to be created before the
        // dictionaries are opened, because the library ignores every call until then.
        spellChecking = binding && binding->IsAvailable() ? 1 : 0;
        if (spellChecking) binding->CreateSpellChecker();
    }
    if (spellChecking) {
        OpenMainDictionaries();
        OpenCustomDictionaries();
        ApplySpellOptions();
    }
}

void CSpellCheckState::OpenMainDictionaries() {
    if (!On()) return;
    m_store.Load(m_settings);
    for (const std::string& path : m_settings.Dictionary) {
        // A path that is already open answers as success, so running this again neither opens it
        // twice nor warns. A path that failed before is tried again, with its warning.
        switch (binding->OpenDictionary(path)) {
        case kSpellFileMissing: Warn("Specified dictionary file does not exist.", path); break;
        case kSpellNotDictionary: Warn("Specified dictionary file is not a valid LEX dictionary.", path); break;
        case kSpellIncompatible: Warn(kIncompatible, path); break;
        default: break;
        }
    }
    int count = 0;
    binding->GetDictionaryCount(&count);
    // The test is on what the checker has open and not on the settings, so a user whose listed
    // dictionaries all failed still gets the program's own one. The result is not looked at, so a
    // failure of this default shows no message.
    if (count <= 0) binding->OpenDictionary(pf::JoinWinPath(m_store.ProgramFolder(), "Data\\SpellUS.lex"));
}

void CSpellCheckState::OpenCustomDictionaries() {
    if (!On()) return;
    m_store.Load(m_settings);
    if (m_settings.CustDictionary.empty()) {
        const std::string def = pf::JoinWinPath(m_store.ProgramFolder(), "Data\\Custom.dic");
        const std::string user = pf::JoinWinPath(m_store.UserDataFolder(), "Custom.dic");
        // The user's own copy is preferred, and it is made from the program's file when it does
        // not exist yet. If the copy cannot be made, the program's file itself is used.
        const std::string chosen = pf::PathExists(user) || CopyWholeFile(def, user) ? user : def;
        if (pf::PathExists(chosen)) {
            m_settings.CustDictionary.push_back(chosen);
            // With no custom dictionary configured, the default also becomes the active one, which
            // is where added words are written. StoreCustomDictionaries later saves the choice
            // from what the checker has open.
            m_settings.LastCustDict = chosen;
        }
    }
    for (const std::string& path : m_settings.CustDictionary) {
        switch (binding->OpenCustomDictionary(path)) {
        case kSpellFileMissing: Warn("Specified custom dictionary file does not exist.", path); break;
        case kSpellNotDictionary: Warn("Specified custom dictionary file is not a valid LEX dictionary.", path); break;
        case kSpellIncompatible: Warn(kIncompatible, path); break;
        default: break;
        }
    }
    // The active path is set after the opening loop, and an empty setting leaves the checker's
    // current choice alone.
    if (!m_settings.LastCustDict.empty()) binding->SetActiveCustomDictionaryPath(m_settings.LastCustDict);
}

void CSpellCheckState::ApplySpellOptions() {
    if (!On()) return;
    m_store.Load(m_settings);
    binding->SetAlwaysSuggest(m_settings.AlwaysSuggestCorrections);
    binding->SetSuggestFromMainDictionariesOnly(m_settings.SuggestFromMainDictionariesOnly);
    binding->SetIgnoreWordsInUppercase(m_settings.IgnoreWordsInUppercase);
    binding->SetIgnoreWordsWithNumbers(m_settings.IgnoreWordsWithNumbers);
    binding->SetIgnoreInternetAndFileAddresses(m_settings.IgnoreInternetAddresses);
    binding->SetCapitalizeSentence(m_settings.CapitalizeSentences);
}

bool CSpellCheckState::OnCheckSpelling(std::string& text) {
    if (!On()) return false;
    // Picks up dictionaries added to the preferences since the last check; those already open are
    // skipped by the engine.
    OpenMainDictionaries();
    int flag = 0;
    std::string corrected;
    // A failed or cancelled check leaves the caller's text as it was and shows no completion
    // message.
    if (binding->CheckText(text, &flag, corrected) != 0 || flag != 0) return false;
    text = std::move(corrected);
    pf::PromptRequest r;
    r.text = "The spelling check is complete.";
    r.caption = "Quorvane";
    r.icon = pf::PromptIcon::Information;
    pf::GetServices().Ask(r);
    return true;
}

void CSpellCheckState::StoreMainDictionaries(bool close) {
    // The binding is tested rather than On, so the list can be stored even after spellChecking was
    // switched off.
    if (!binding) return;
    m_settings.Dictionary.clear();
    int count = 0;
    binding->GetDictionaryCount(&count);
    for (int i = 0; i < count; ++i) {
        std::string path;
        // Closing removes the entry and moves the others down, so the next one is again at index
        // 1. With A, B and C open, closing reads index 1 three times and still stores A, B, C;
        // without closing it reads 1, 2, 3.
        if (binding->GetDictionaryPath(close ? 1 : i + 1, path) == kSpellNoPath) continue;
        m_settings.Dictionary.push_back(path);
        if (close) binding->CloseDictionary(path);
    }
    m_store.Save(m_settings);
}

void CSpellCheckState::StoreCustomDictionaries(bool close) {
    if (!binding) return;
    m_settings.CustDictionary.clear();
    // Read before the loop closes anything, so the active path is taken while its dictionary is
    // still open.
    binding->GetActiveCustomDictionaryPath(m_settings.LastCustDict);
    int count = 0;
    binding->GetCustomDictionaryCount(&count);
    for (int i = 0; i < count; ++i) {
        std::string path;
        if (binding->GetCustomDictionaryPath(close ? 1 : i + 1, path) == kSpellNoPath) continue;
        m_settings.CustDictionary.push_back(path);
        if (close) binding->CloseCustomDictionary(path);
    }
    m_store.Save(m_settings);
}

void CSpellCheckState::StoreSpellOptions() {
    if (!binding) return;
    binding->GetAlwaysSuggest(&m_settings.AlwaysSuggestCorrections);
    binding->GetSuggestFromMainDictionariesOnly(&m_settings.SuggestFromMainDictionariesOnly);
    binding->GetIgnoreWordsInUppercase(&m_settings.IgnoreWordsInUppercase);
    binding->GetIgnoreWordsWithNumbers(&m_settings.IgnoreWordsWithNumbers);
    binding->GetIgnoreInternetAndFileAddresses(&m_settings.IgnoreInternetAddresses);
    binding->GetCapitalizeSentence(&m_settings.CapitalizeSentences);
    m_store.Save(m_settings);
}

void CSpellCheckState::StoreAll(bool close) {
    // The options can be read after the dictionaries are closed, because closing them leaves the
    // checker itself in place.
    if (!On()) return;
    StoreMainDictionaries(close);
    StoreCustomDictionaries(close);
    StoreSpellOptions();
}
