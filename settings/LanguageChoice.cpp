/*
 * Filters the language map for the add dialog and settles which item a language combo box shows or
 * hands over. The entries and items are plain pointers to languages owned elsewhere, so those
 * lists must outlive them. Choosing an item copies its fields into the current language, and a
 * later call can find the item again from the copied identifiers.
 */
#include "settings/LanguageChoice.h"

#include "platform/HostFile.h"
#include "platform/Services.h"

std::vector<AddLanguageEntry> BuildAddLanguageEntries(const std::vector<std::unique_ptr<CKLNLanguageMap>>& map,
                                                      const CKLNLanguageMapPtrList& projectLanguages, bool showAll) {
    std::vector<AddLanguageEntry> out;
    for (const auto& entry : map) {
        if (!entry) continue;
        if (!showAll) {
            bool inProject = false;
            for (const auto& lang : projectLanguages) {
                if (lang && IsSameLanguage(entry.get(), lang.get())) {
                    inProject = true;
                    break;
                }
            }
            if (inProject) continue;
        }
        AddLanguageEntry item;
        item.text = entry->Name;
        // A folder under that name would pass the existence test alone, so it is ruled out before
        // the mark is added.
        if (!entry->MsgFile.empty() && qv::platform::PathExists(entry->MsgFile) &&
            !qv::platform::IsDirectory(entry->MsgFile))
            item.text += " *";
        item.entry = entry.get();
        out.push_back(std::move(item));
    }
    return out;
}

DialogCheckResult CheckAddLanguageChoice(const CKLNLanguageMap* selected) {
    if (selected) return DialogCheckResult::Accept();
    qv::platform::ShowPrompt("You must select a language to add to your project.", "Data Validation Error",
                             qv::platform::PromptButtons::Ok, qv::platform::PromptIcon::Warning);
    return DialogCheckResult::Stay();
}

int SelectLanguageIndex(const std::vector<const CKLNLanguageMap*>& items, int32_t primary,
                        const std::vector<uint8_t>& secondary) {
    if (items.empty()) return -1;
    for (size_t i = 0; i < items.size(); ++i) {
        const CKLNLanguageMap* item = items[i];
        // With identifiers {1} given, an item holding {1, 2} matches; with {1, 3} it does not.
        // List order decides between several matches.
        if (item && item->Primary == primary && SecondaryIdsWithin(secondary, item->Secondary))
            return static_cast<int>(i);
    }
    // A result of 0 can therefore mean a match on the first item or no match at all.
    return 0;
}

int InitialLanguageComboIndex(const std::vector<const CKLNLanguageMap*>& items, const CKLNLanguageMap& current) {
    if (items.empty()) return -1;
    if (current.Primary == -1) {
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i] && items[i]->Default) return static_cast<int>(i);
        return 0;
    }
    return SelectLanguageIndex(items, current.Primary, current.Secondary);
}

const CKLNLanguageMap* TakeComboLanguage(const std::vector<const CKLNLanguageMap*>& items, int index,
                                         CKLNLanguageMap& current) {
    // The sign is tested before the cast, so an index of -1 for no selection is refused as it
    // stands. A null item is refused too, before anything is copied.
    if (index < 0 || static_cast<size_t>(index) >= items.size() || !items[index]) return nullptr;
    CopyLanguageMap(items[index], &current);
    return items[index];
}
