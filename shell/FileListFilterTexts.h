#pragma once
// The texts of the file-list filters: the property and rule names in the
// order of the Filter Properties boxes (the index is the code), the texts
// of the Filters page's list, and the toolbar choice of the current filter.

#include <cstdint>
#include <string>

class CDesignDoc;
class CKLNFilesFilter;

inline constexpr int kFilterPropertyCount = 14;
inline constexpr int kFilterRuleCount = 10;

// The text of a code; a code below the table gives the first text, one
// above it the last.
std::string GetFilterPropertyText(int32_t code);
std::string GetFilterRuleText(int32_t code);
// False for the rules that need no criteria ("Is Empty", "Is Not Empty"):
// the dialog greys the criteria then.
bool FilterRuleTakesCriteria(const std::string& ruleText);

// The Filters page's text of a filter in the named column ("Name",
// "Property", "Rule", "Criteria"); empty for any other column.
std::string GetFilterListItemText(const CKLNFilesFilter& filter, const std::string& columnName);

// The toolbar's selection: a non-empty text becomes the current filter's
// name; true when it did.
bool SelectCurrentFilter(CDesignDoc& doc, const std::string& selectedText);
