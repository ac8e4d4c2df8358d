#pragma once
// Choosing a language: the entries the Add New Language dialog offers and
// its OK check, and the rule by which a language combo box picks its item.

#include "screens/KLNLanguageMap.h"
#include "screens/ScreenLanguages.h"
#include "settings/SettingsDialogChecks.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct AddLanguageEntry {
    std::string text;                      // the name, " *" when its messages file exists
    const CKLNLanguageMap* entry = nullptr; // the language map's own entry
};

// The language map's entries in map order; unless showAll, those that are
// the same language as one of the project's (IsSameLanguage) are left out.
std::vector<AddLanguageEntry> BuildAddLanguageEntries(const std::vector<std::unique_ptr<CKLNLanguageMap>>& map,
                                                      const CKLNLanguageMapPtrList& projectLanguages, bool showAll);

// OK of the Add New Language dialog: a language must be selected.
DialogCheckResult CheckAddLanguageChoice(const CKLNLanguageMap* selected);

// The first item of that primary identifier whose secondary identifiers hold
// every one given (an empty list matches on the primary alone); the first
// item (0) when none matches; -1 for no items.
int SelectLanguageIndex(const std::vector<const CKLNLanguageMap*>& items, int32_t primary,
                        const std::vector<uint8_t>& secondary);

// The item a combo box of the project's languages starts on: the default
// language's (the first when none is the default) while the current
// language is not chosen (Primary -1), else SelectLanguageIndex for it.
int InitialLanguageComboIndex(const std::vector<const CKLNLanguageMap*>& items, const CKLNLanguageMap& current);

// The combo box's chosen item: the entry at index, copied with all its fields
// into current (the document's current language); nullptr, and current left
// alone, for no item.
const CKLNLanguageMap* TakeComboLanguage(const std::vector<const CKLNLanguageMap*>& items, int index,
                                         CKLNLanguageMap& current);
