#pragma once
// The languages the installation knows: the entries of the language map
// file (root KLN70LanguageMap, one Language element each), completed by a
// scan of the Languages folder for messages files.

#include "screens/KLNLanguageMap.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class LanguageMapList {
public:
    LanguageMapList() = default;
    LanguageMapList(const LanguageMapList&) = delete;
    LanguageMapList& operator=(const LanguageMapList&) = delete;

    // Replaces the entries with those of the file; entries without Name or
    // Primary are dropped. On failure the entries stay as they were and the
    // error text is "File not found", "Invalid XML file" or "Invalid
    // language map file".
    bool ReadLanguageMapFile(const std::string& path);
    // Sets MsgFile of the first entry that each messages file of the folder
    // ("*.xml", not recursive, in listing order) is the same language as.
    void ScanLanguageFiles(const std::string& folder);

    // The first entry with the primary identifier whose secondary
    // identifiers hold every one asked for (an empty request matches any
    // entry of the primary; an entry without any only an empty request).
    CKLNLanguageMap* FindLanguage(int32_t primary, const std::vector<uint8_t>& secondary) const;

    std::string GetErrorText() const { return ErrorText; }

    std::vector<std::unique_ptr<CKLNLanguageMap>> Entries;
    std::string ErrorText;
};
