/*
 * Puts a guard between the edits and the spell engine, so that callers need no test of their own
 * for a missing checker. The engine is owned by m_module for the life of the library, while
 * m_checker points to it only between CreateSpellChecker and DestroySpellChecker. Calls go through
 * m_checker, and while it is null they return 0 and leave their output arguments untouched.
 */
#include "controls/SpellCheckerLibrary.h"

CSpellCheckerLibrary::CSpellCheckerLibrary() : CSpellCheckerLibrary(std::make_unique<CSpellEngine>()) {}

// The members are initialised in their declared order, m_available first; it has to test the
// engine before the move into m_module empties the pointer.
CSpellCheckerLibrary::CSpellCheckerLibrary(std::unique_ptr<CSpellEngine> engine)
    : m_available(engine ? 1 : 0), m_module(std::move(engine)) {}

CSpellCheckerLibrary::~CSpellCheckerLibrary() { DestroySpellChecker(); }

int CSpellCheckerLibrary::CreateSpellChecker() {
    if (!m_available) return 0;
    // No new engine is made here, so dictionaries and options survive a destroy followed by a
    // create.
    m_checker = m_module.get();
    return 0;
}

int CSpellCheckerLibrary::DestroySpellChecker() {
    // Cuts the access only; the engine is freed together with m_module.
    m_checker = nullptr;
    return 0;
}

// Expands to two statements with a return in each, so it must be the whole body of a function and
// cannot stand under an unbraced if.
#define QV_SPELL_CALL(expr) \
    if (!m_checker) return 0; \
    return (expr)

int CSpellCheckerLibrary::OpenDictionary(const std::string& path) { QV_SPELL_CALL(m_checker->OpenDictionary(path)); }
int CSpellCheckerLibrary::CloseDictionary(const std::string& path) { QV_SPELL_CALL(m_checker->CloseDictionary(path)); }

int CSpellCheckerLibrary::GetDictionaryCount(int* count) {
    // The count is not set to 0 without a checker, so callers initialise their variable first.
    if (!m_checker || !count) return 0;
    *count = m_checker->GetDictionaryCount();
    return 0;
}

int CSpellCheckerLibrary::GetDictionaryPath(int index, std::string& path) {
    QV_SPELL_CALL(m_checker->GetDictionaryPath(index, path));
}

int CSpellCheckerLibrary::OpenCustomDictionary(const std::string& path) {
    QV_SPELL_CALL(m_checker->OpenCustomDictionary(path));
}

int CSpellCheckerLibrary::CloseCustomDictionary(const std::string& path) {
    QV_SPELL_CALL(m_checker->CloseCustomDictionary(path));
}

int CSpellCheckerLibrary::GetCustomDictionaryCount(int* count) {
    if (!m_checker || !count) return 0;
    *count = m_checker->GetCustomDictionaryCount();
    return 0;
}

int CSpellCheckerLibrary::GetCustomDictionaryPath(int index, std::string& path) {
    QV_SPELL_CALL(m_checker->GetCustomDictionaryPath(index, path));
}

int CSpellCheckerLibrary::SetActiveCustomDictionaryPath(const std::string& path) {
    if (!m_checker) return 0;
    m_checker->SetActiveCustomDictionaryPath(path);
    return 0;
}

int CSpellCheckerLibrary::GetActiveCustomDictionaryPath(std::string& path) {
    if (!m_checker) return 0;
    path = m_checker->GetActiveCustomDictionaryPath();
    return 0;
}

// Makes a setter and getter pair over one engine field. The setter reduces any nonzero value to 1,
// so setting 5 reads back as 1.
#define QV_SPELL_FLAG(Name, field)                                  \
    int CSpellCheckerLibrary::Set##Name(int flag) {                 \
        if (!m_checker) return 0;                                   \
        m_checker->field = flag != 0 ? 1 : 0;                       \
        return 0;                                                   \
    }                                                               \
    int CSpellCheckerLibrary::Get##Name(int* flag) {                \
        if (!m_checker || !flag) return 0;                          \
        *flag = m_checker->field;                                   \
        return 0;                                                   \
    }

QV_SPELL_FLAG(AlwaysSuggest, alwaysSuggest)
QV_SPELL_FLAG(SuggestFromMainDictionariesOnly, suggestFromMainOnly)
QV_SPELL_FLAG(IgnoreWordsInUppercase, ignoreUppercase)
QV_SPELL_FLAG(IgnoreWordsWithNumbers, ignoreWithNumbers)
QV_SPELL_FLAG(IgnoreInternetAndFileAddresses, ignoreAddresses)
QV_SPELL_FLAG(CapitalizeSentence, capitalizeSentence)

int CSpellCheckerLibrary::CheckText(const std::string& text, int* flag, std::string& corrected) {
    // A return of 0 alone does not prove that a check took place: without a checker, flag and
    // corrected keep the values the caller gave them.
    if (!m_checker || !flag) return 0;
    int32_t cancelled = 0;
    const int rc = m_checker->CheckText(text, cancelled, corrected, m_corrector);
    *flag = cancelled;
    return rc;
}
