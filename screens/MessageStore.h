#pragma once
// A view over a list of language files with one current language: lookup
// and setting of messages by ID. The store owns nothing; whoever replaces
// the bound list's files selects again before the next lookup.

#include "screens/KLNLanguageFile.h"

#include <cstdint>
#include <string>
#include <vector>

class MessageStore {
public:
    MessageStore() = default;

    // Binds the store; the current language does not change.
    void SetLanguageList(CKLNLanguageFileList* list) { m_list = list; }
    CKLNLanguageFileList* GetLanguageList() const { return m_list; }

    // The first file whose Primary equals primary and whose secondary
    // identifiers hold every one asked for, or that has none at all; an
    // empty request matches any file of the primary.
    CKLNLanguageFile* FindLanguage(int32_t primary, const std::vector<uint8_t>& secondary) const;
    // The first file whose description has Default set.
    CKLNLanguageFile* FindDefaultLanguage() const;
    // Makes the matching language current, else the default one. With
    // neither the current language stays and, when reportMissing is set,
    // "Error finding language." is shown. True when a language was selected.
    bool SelectLanguage(int32_t primary, const std::vector<uint8_t>& secondary, bool reportMissing = true);

    // The current language; none also when its file has left the bound
    // list since it was selected.
    CKLNLanguageFile* GetCurrentLanguage() const;
    // The text of the first message with that ID (case-sensitive) in the
    // current language; the ID itself when there is no such message or no
    // current language.
    std::string GetMessage(const std::string& id) const;
    // Sets the text of the first message with that ID in the current
    // language, or appends one; nothing without a current language.
    void SetMessage(const std::string& id, const std::string& text);
    int32_t GetCurrentRTL() const;

private:
    CKLNLanguageFileList* m_list = nullptr;
    CKLNLanguageFile* m_current = nullptr;
};
