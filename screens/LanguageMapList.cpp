/*
 * Keeps the known languages and links each to its messages file. ReadLanguageMapFile fills the
 * entries and ScanLanguageFiles only completes existing ones, so the map has to be read before the
 * scan.
 */
#include "screens/LanguageMapList.h"

#include "core/XmlDocument.h"
#include "platform/FileFind.h"
#include "platform/HostFile.h"
#include "platform/WinPathString.h"
#include "screens/KLNLanguageFile.h"

bool LanguageMapList::ReadLanguageMapFile(const std::string& path) {
    ErrorText.clear();
    if (!qv::platform::PathExists(path)) {
        ErrorText = "File not found";
        return false;
    }
    CXmlDocument doc;
    if (!doc.LoadFile(path)) {
        ErrorText = "Invalid XML file";
        return false;
    }
    if (!doc.FindElement("KLN70LanguageMap")) {
        ErrorText = "Invalid language map file";
        return false;
    }
    // Cleared only after all checks have passed, which is what preserves the old entries on
    // failure. Reading also discards every MsgFile set by an earlier scan.
    Entries.clear();
    while (doc.FindChildElement("Language")) {
        auto entry = std::make_unique<CKLNLanguageMap>();
        if (entry->ReadXml(doc)) Entries.push_back(std::move(entry));
    }
    return true;
}

void LanguageMapList::ScanLanguageFiles(const std::string& folder) {
    const std::string dir = qv::platform::WithSingleTrailingBackslash(folder);
    if (!qv::platform::IsDirectory(dir)) return;
    std::vector<qv::platform::FindData> found;
    if (!qv::platform::FindFiles(dir, "*.xml", found)) return;
    for (const auto& f : found) {
        if (f.attributes & qv::platform::kFileAttributeDirectory) continue;
        const std::string full = dir + f.name;
        CKLNLanguageFile file;
        if (!ReadMessagesFile(full, &file)) continue;
        for (auto& e : Entries) {
            if (IsSameLanguage(e.get(), &file.Language)) {
                // Only the first matching entry is set, but a later file of the same language
                // replaces the path, so the last one listed wins.
                e->MsgFile = full;
                break;
            }
        }
    }
}

CKLNLanguageMap* LanguageMapList::FindLanguage(int32_t primary, const std::vector<uint8_t>& secondary) const {
    for (const auto& e : Entries) {
        if (!e || e->Primary != primary) continue;
        // Unlike MessageStore::FindLanguage, an entry without secondary identifiers does not serve
        // as a match for a specific request.
        if (secondary.empty() || SecondaryIdsWithin(secondary, e->Secondary)) return e.get();
    }
    return nullptr;
}
