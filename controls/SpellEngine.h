#pragma once
// The spell checker behind CSpellCheckerLibrary: main dictionaries (".lex"
// files naming a Hunspell affix and word file), custom dictionaries (UTF-8
// word lists, one word a line), the six checking options, and the check of
// a text that asks a corrector about every unknown word.
//
// A ".lex" file is a UTF-8 text with the two lines "aff=PATH" and
// "dic=PATH"; the paths are in Windows form, relative ones taken from the
// ".lex" file's folder. Every main dictionary open at once shares one affix
// file. Paths are kept as they were opened; counts and indexes start at 1.

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

class Hunspell;

enum SpellResult : int {
    kSpellOk = 0,
    kSpellFileMissing = 301,
    kSpellNotDictionary = 302,
    kSpellNoPath = 304,
    kSpellIncompatible = 327,
};

// One unknown word, as the corrector sees it.
struct SpellQuery {
    std::string word;
    size_t offset = 0;  // byte offset of the word in the text as corrected so far
    std::vector<std::string> suggestions;
    bool alwaysSuggest = false;  // the option: list the suggestions at once
};

enum class SpellAction { Ignore, IgnoreAll, Change, ChangeAll, Add, Cancel };

struct SpellDecision {
    SpellAction action = SpellAction::Ignore;
    std::string replacement;  // Change and ChangeAll
};

using SpellCorrector = std::function<SpellDecision(const SpellQuery&)>;

class CSpellEngine {
public:
    CSpellEngine();
    ~CSpellEngine();
    CSpellEngine(const CSpellEngine&) = delete;
    CSpellEngine& operator=(const CSpellEngine&) = delete;

    int OpenDictionary(const std::string& lexPath);
    int CloseDictionary(const std::string& lexPath);
    int GetDictionaryCount() const { return static_cast<int>(m_main.size()); }
    int GetDictionaryPath(int index, std::string& path) const;

    int OpenCustomDictionary(const std::string& path);
    int CloseCustomDictionary(const std::string& path);
    int GetCustomDictionaryCount() const { return static_cast<int>(m_custom.size()); }
    int GetCustomDictionaryPath(int index, std::string& path) const;
    void SetActiveCustomDictionaryPath(const std::string& path) { m_active = path; }
    const std::string& GetActiveCustomDictionaryPath() const { return m_active; }

    // The six options, 0 or 1.
    int32_t alwaysSuggest = 0;
    int32_t suggestFromMainOnly = 0;
    int32_t ignoreUppercase = 0;
    int32_t ignoreWithNumbers = 0;
    int32_t ignoreAddresses = 0;
    int32_t capitalizeSentence = 0;

    // True when the word is known (or left alone by the options).
    bool IsKnown(const std::string& word) const;
    std::vector<std::string> Suggest(const std::string& word) const;

    // Walks the text and asks the corrector about each unknown word. Returns
    // kSpellOk; cancelled is 1 when the corrector cancelled (corrected is
    // then the text unchanged). Without a corrector every word is ignored.
    int CheckText(const std::string& text, int32_t& cancelled, std::string& corrected,
                  const SpellCorrector& corrector);

    // The unknown words of a text as byte ranges (offset, length), found as
    // the check finds them; the options apply, no suggestions are made.
    std::vector<std::pair<size_t, size_t>> FindUnknownWords(const std::string& text);

    // Appends a word to the active custom dictionary (file and words); false
    // when there is no active custom dictionary or it cannot be written.
    bool AddToActiveCustom(const std::string& word);

private:
    struct MainDict { std::string path, affHost, dicHost; };
    struct CustomDict { std::string path; std::set<std::string> words; };

    void Rebuild();
    bool InCustom(const std::string& word) const;

    std::vector<MainDict> m_main;
    std::vector<CustomDict> m_custom;
    std::string m_active;
    std::unique_ptr<Hunspell> m_hunspell;
    std::set<std::string> m_ignored;  // Ignore All and Add of this engine
    bool m_noSuggestions = false;
};

// Reads a ".lex" file: kSpellOk with the two host paths, kSpellFileMissing,
// or kSpellNotDictionary (no aff= or dic= line, or a named file missing).
int ReadLexFile(const std::string& lexPath, std::string& affHost, std::string& dicHost);
