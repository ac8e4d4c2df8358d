#pragma once
// One file-list filter: a property of a file entry, a rule and a criteria
// text. Filters belong to the user's settings (the filter list file).
//
// XML: <Filter><Name/><Property/><Rule/><Criteria/></Filter>.
// Archive: DWORD 1 (version), T Name, D Property, D Rule, T Criteria.

#include "core/RuntimeClass.h"

#include <cstdint>
#include <string>

class CArchive;
class CSetupFileData;
class CXmlDocument;

class CKLNFilesFilter : public CArchivable {
    DECLARE_SERIAL(CKLNFilesFilter)
public:
    // Which value of an entry is tested.
    enum Property : int32_t {
        kPropBuildConfigs = 0,
        kPropDate = 1,
        kPropDescription = 2,
        kPropDestination = 3,
        kPropExtension = 4,
        kPropFileVersion = 5,
        kPropFilename = 6,
        kPropKeyfile = 7,
        kPropLocalFolder = 8,
        kPropOSCondition = 9,
        kPropProductVersion = 10,
        kPropScriptCondition = 11,
        kPropSize = 12,
        kPropStatus = 13,
    };
    // How it is tested.
    enum Rule : int32_t {
        kRuleNotMatchPattern = 0,
        kRuleEqual = 1,
        kRuleGreater = 2,
        kRuleGreaterOrEqual = 3,
        kRuleEmpty = 4,
        kRuleNotEmpty = 5,
        kRuleLess = 6,
        kRuleLessOrEqual = 7,
        kRuleMatchPattern = 8,
        kRuleNotEqual = 9,
    };

    CKLNFilesFilter() = default;
    CKLNFilesFilter(std::string name, int32_t property, int32_t rule, std::string criteria)
        : Name(std::move(name)), Property(property), Rule(rule), Criteria(std::move(criteria)) {}

    // Adds a Filter child under the current element; returns 1.
    int WriteXml(CXmlDocument& doc) const;
    // Reads the Filter child (the current child when it has that name, else
    // the first of that name); 0 without one. Absent fields keep their
    // values.
    int ReadXml(CXmlDocument& doc);
    void Serialize(CArchive& ar) override;

    // Whether the entry passes. Unknown property or rule codes pass nothing.
    bool Matches(const CSetupFileData& entry) const;

    // The names shown for the codes; empty for an unknown code.
    static const char* GetPropertyName(int32_t property);
    static const char* GetRuleName(int32_t rule);

    std::string Name = "New Filter";
    int32_t Property = kPropFilename;
    int32_t Rule = kRuleEqual;
    std::string Criteria;
};
