/*
 * Turns a filter's stored codes into display text through two fixed tables and builds the Filters
 * page's cells from them. The filter itself keeps numbers for property and rule, so the tables
 * alone decide what the user reads.
 */
#include "shell/FileListFilterTexts.h"

#include "document/DesignDoc.h"
#include "project/FilesFilter.h"

namespace {

// The position is the stored code: 6 reads "Filename". Inserting or reordering entries changes the
// meaning of filters already saved.
const char* const kPropertyTexts[kFilterPropertyCount] = {
    "Build Configurations", "Date",     "Description", "Destination",     "File Extension",
    "File Version",         "Filename", "Keyfile",     "Local Folder",    "OS Condition",
    "Product Version",      "Script Condition", "Size", "Status",
};

const char* const kRuleTexts[kFilterRuleCount] = {
    "Does Not Match Pattern", "Equal To",  "Greater Than",          "Greater Than or Equal To",
    "Is Empty",               "Is Not Empty", "Less Than",          "Less Than or Equal To",
    "Matches Pattern",        "Not Equal To",
};

// Code -1 gives the first text and code 14 in the property table gives entry 13, "Status", so no
// code reads outside the array.
template <size_t N> std::string Clamped(const char* const (&table)[N], int32_t code) {
    if (code < 0) return table[0];
    if (code >= static_cast<int32_t>(N)) return table[N - 1];
    return table[code];
}

} // namespace

std::string GetFilterPropertyText(int32_t code) { return Clamped(kPropertyTexts, code); }

std::string GetFilterRuleText(int32_t code) { return Clamped(kRuleTexts, code); }

// Compares spellings, so these two must stay identical to their entries in kRuleTexts.
bool FilterRuleTakesCriteria(const std::string& ruleText) {
    return ruleText != "Is Empty" && ruleText != "Is Not Empty";
}

std::string GetFilterListItemText(const CKLNFilesFilter& filter, const std::string& columnName) {
    if (columnName == "Name") return filter.Name;
    if (columnName == "Property") return GetFilterPropertyText(filter.Property);
    if (columnName == "Rule") return GetFilterRuleText(filter.Rule);
    if (columnName == "Criteria") return filter.Criteria;
    return {};
}

// An empty selection leaves the current filter as it was.
bool SelectCurrentFilter(CDesignDoc& doc, const std::string& selectedText) {
    if (selectedText.empty()) return false;
    doc.CurrentFilter = selectedText;
    return true;
}
