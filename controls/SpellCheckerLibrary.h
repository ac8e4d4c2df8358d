#pragma once
// The spell checker as the edits use it: one method per function of the
// checker, each returning 0 when the checker is not available. The default
// constructor creates the checker engine; constructing with a null engine
// gives a library that is missing (every method returns 0).

#include "controls/SpellEngine.h"

#include <cstdint>
#include <memory>
#include <string>

class CSpellCheckerLibrary {
public:
    CSpellCheckerLibrary();
    explicit CSpellCheckerLibrary(std::unique_ptr<CSpellEngine> engine);
    ~CSpellCheckerLibrary();
    CSpellCheckerLibrary(const CSpellCheckerLibrary&) = delete;
    CSpellCheckerLibrary& operator=(const CSpellCheckerLibrary&) = delete;

    int IsAvailable() const { return m_available; }

    int CreateSpellChecker();
    int DestroySpellChecker();
    int OpenDictionary(const std::string& path);
    int CloseDictionary(const std::string& path);
    int GetDictionaryCount(int* count);
    int GetDictionaryPath(int index, std::string& path);
    int OpenCustomDictionary(const std::string& path);
    int CloseCustomDictionary(const std::string& path);
    int GetCustomDictionaryCount(int* count);
    int GetCustomDictionaryPath(int index, std::string& path);
    int SetActiveCustomDictionaryPath(const std::string& path);
    int GetActiveCustomDictionaryPath(std::string& path);

    int SetAlwaysSuggest(int flag);
    int GetAlwaysSuggest(int* flag);
    int SetSuggestFromMainDictionariesOnly(int flag);
    int GetSuggestFromMainDictionariesOnly(int* flag);
    int SetIgnoreWordsInUppercase(int flag);
    int GetIgnoreWordsInUppercase(int* flag);
    int SetIgnoreWordsWithNumbers(int flag);
    int GetIgnoreWordsWithNumbers(int* flag);
    int SetIgnoreInternetAndFileAddresses(int flag);
    int GetIgnoreInternetAndFileAddresses(int* flag);
    int SetCapitalizeSentence(int flag);
    int GetCapitalizeSentence(int* flag);

    // The corrector that CheckText asks about each unknown word.
    void SetCorrector(SpellCorrector corrector) { m_corrector = std::move(corrector); }
    // 0 with flag 0: corrected holds the whole corrected text. Flag 1: the
    // check was cancelled.
    int CheckText(const std::string& text, int* flag, std::string& corrected);

    // The engine, while the checker exists; for the windows.
    CSpellEngine* Engine() { return m_checker; }

private:
    int m_available = 0;
    std::unique_ptr<CSpellEngine> m_module;
    CSpellEngine* m_checker = nullptr;
    SpellCorrector m_corrector;
};
