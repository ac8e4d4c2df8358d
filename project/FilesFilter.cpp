/*
 * Tests a setup file entry against one filter, made of a property, a rule and a criteria text, and
 * keeps that filter in XML and archive form. Matches turns the chosen property into text, or into
 * a 64-bit number for the size, and then applies the rule to it. The ordering rules compare
 * versions as versions and other texts without regard to case. Property and Rule are stored as
 * bare numbers, so renumbering them would change the meaning of saved filters.
 */
#include "project/FilesFilter.h"

#include "core/Archive.h"
#include "core/StringMatch.h"
#include "core/XmlDocument.h"
#include "core/XmlValues.h"
#include "platform/WinPath.h"
#include "project/ConfigNameSet.h"
#include "project/OSConditionNames.h"
#include "project/SetupFileData.h"

#include <cstdio>
#include <ctime>
#include <limits>

IMPLEMENT_SERIAL(CKLNFilesFilter, CArchivable, VERSIONABLE_SCHEMA | 1)

namespace {

// Indexed by the property number, as kRuleNames is by the rule number, so the order must follow
// the constants. GetPropertyName and GetRuleName take kPropStatus and kRuleNotEqual as the last
// valid index.
const char* const kPropertyNames[] = {
    "Build Configurations", "Date", "Description", "Destination", "File Extension",
    "File Version", "Filename", "Keyfile", "Local Folder", "OS Condition",
    "Product Version", "Script Condition", "Size", "Status",
};
const char* const kRuleNames[] = {
    "Does Not Match Pattern", "Equal To", "Greater Than", "Greater Than or Equal To", "Is Empty",
    "Is Not Empty", "Less Than", "Less Than or Equal To", "Matches Pattern", "Not Equal To",
};

// As atoi, but 64 bits wide (saturating), so sizes of 4 GiB and more can be
// given: white space, an optional sign, digits; 0 when there are none.
int64_t ParseCriteriaNumber(const std::string& s) {
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    uint64_t v = 0;
    // The negative side reaches one further, since the smallest 64-bit value has the magnitude
    // 2^63.
    const uint64_t limit = neg ? uint64_t(std::numeric_limits<int64_t>::max()) + 1
                               : uint64_t(std::numeric_limits<int64_t>::max());
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        const unsigned d = unsigned(s[i] - '0');
        // Tested before multiplying, so v never passes the limit. With v at 922337203685477580 and
        // a positive number, a next digit 7 still fits and 8 saturates.
        if (v > (limit - d) / 10) {
            v = limit;
            break;
        }
        v = v * 10 + d;
    }
    // The smallest value is returned directly, because 2^63 has no positive int64_t to negate.
    if (neg) return v == limit ? std::numeric_limits<int64_t>::min() : -int64_t(v);
    return int64_t(v);
}

std::string VersionText(uint8_t useTrueVer, uint32_t ms, uint32_t ls) {
    if (!useTrueVer) return {};
    char buf[64];
    std::snprintf(buf, sizeof buf, "%u.%u.%u.%u", ms >> 16, ms & 0xFFFFu, ls >> 16, ls & 0xFFFFu);
    return buf;
}

// Local date with the year first and zero padding, so the text comparison in Matches also orders
// by time: "2024-03-05" comes before "2024-11-01".
std::string DateText(uint32_t seconds) {
    const time_t t = static_cast<time_t>(seconds);
    struct tm tmv {};
    if (!localtime_r(&t, &tmv)) return {};
    char buf[32];
    if (std::strftime(buf, sizeof buf, "%Y-%m-%d", &tmv) == 0) return {};
    return buf;
}

std::string OSConditionText(const OSConditionMask& mask) {
    COSConditionNames names;
    std::vector<std::string> lines;
    names.DescribeMask(mask, lines);
    return JoinStringList(lines, ",");
}

// Sign of a comparison result as the rule asks for it.
bool RuleHolds(int32_t rule, int cmp) {
    switch (rule) {
    case CKLNFilesFilter::kRuleGreater: return cmp > 0;
    case CKLNFilesFilter::kRuleGreaterOrEqual: return cmp >= 0;
    case CKLNFilesFilter::kRuleLess: return cmp < 0;
    case CKLNFilesFilter::kRuleLessOrEqual: return cmp <= 0;
    default: return false;
    }
}

} // namespace

const char* CKLNFilesFilter::GetPropertyName(int32_t property) {
    if (property < 0 || property > kPropStatus) return "";
    return kPropertyNames[property];
}

const char* CKLNFilesFilter::GetRuleName(int32_t rule) {
    if (rule < 0 || rule > kRuleNotEqual) return "";
    return kRuleNames[rule];
}

int CKLNFilesFilter::WriteXml(CXmlDocument& doc) const {
    if (!doc.AddElement("Filter", nullptr, false, true) || !doc.EnterElement()) return 0;
    XmlWriteString(doc, "Name", Name);
    XmlWriteInt(doc, "Property", Property);
    XmlWriteInt(doc, "Rule", Rule);
    XmlWriteString(doc, "Criteria", Criteria);
    doc.LeaveElement();
    return 1;
}

int CKLNFilesFilter::ReadXml(CXmlDocument& doc) {
    if (!XmlSeekChild(doc, "Filter") || !doc.EnterElement()) return 0;
    XmlReadString(doc, "Name", &Name);
    XmlReadInt(doc, "Property", &Property);
    XmlReadInt(doc, "Rule", &Rule);
    XmlReadString(doc, "Criteria", &Criteria);
    doc.LeaveElement();
    return 1;
}

void CKLNFilesFilter::Serialize(CArchive& ar) {
    // The same sequence serves storing and loading, so the order of these calls is the binary
    // format.
    ar.Version();
    ar.Text(Name);
    ar.Dword(Property);
    ar.Dword(Rule);
    ar.Text(Criteria);
}

bool CKLNFilesFilter::Matches(const CSetupFileData& e) const {
    std::string text;
    bool isVersion = false;
    const bool isNumber = Property == kPropSize;
    switch (Property) {
    case kPropBuildConfigs: text = JoinStringList(e.BuildConfigs, ","); break;
    case kPropDate: text = DateText(e.TmModify); break;
    case kPropDescription: text = e.Desc; break;
    case kPropDestination: text = e.Dest; break;
    case kPropExtension: text = e.Ext; break;
    case kPropFileVersion:
        text = VersionText(e.UseTrueVer, e.FileVerMS, e.FileVerLS);
        // Without a true version the text is empty, so the entry satisfies kRuleEmpty and the
        // ordering rules fall back to text comparison.
        isVersion = e.UseTrueVer != 0;
        break;
    case kPropFilename: text = e.FileName; break;
    // An entry that is no keyfile gives an empty text, so kRuleEmpty finds it, while kRuleEqual
    // with "FALSE" finds nothing.
    case kPropKeyfile: text = e.Key ? "TRUE" : ""; break;
    case kPropLocalFolder: text = e.Source; break;
    case kPropOSCondition: text = OSConditionText(e.OSCond); break;
    case kPropProductVersion:
        text = VersionText(e.UseTrueVer, e.ProdVerMS, e.ProdVerLS);
        isVersion = e.UseTrueVer != 0;
        break;
    case kPropScriptCondition: text = e.RTCond; break;
    // The text stays empty for a size, so each rule below has to look at isNumber before using it.
    case kPropSize: break;
    case kPropStatus: text = e.Missing ? "Missing" : "OK"; break;
    // An unknown property matches nothing, even under the negated rules; an unknown rule ends the
    // same way.
    default: return false;
    }

    // Sizes are compared in 64 bits; no file size reaches 2^63.
    const int64_t value = isNumber ? static_cast<int64_t>(e.Size) : 0;
    // Used only for sizes. Reading stops at the first character after the digits, so "10 MB"
    // counts as 10 bytes.
    const int64_t n = ParseCriteriaNumber(Criteria);

    switch (Rule) {
    case kRuleEqual:
    case kRuleNotEqual: {
        const bool eq = isNumber ? value == n : qv::platform::EqualsNoCase(text, Criteria);
        return Rule == kRuleEqual ? eq : !eq;
    }
    case kRuleGreater:
    case kRuleGreaterOrEqual:
    case kRuleLess:
    case kRuleLessOrEqual: {
        int cmp;
        if (isNumber) cmp = value < n ? -1 : (value > n ? 1 : 0);
        else if (isVersion) cmp = VersionStringCompare(text, Criteria);
        else cmp = qv::platform::CompareNoCase(text, Criteria);
        return RuleHolds(Rule, cmp);
    }
    case kRuleEmpty:
    case kRuleNotEmpty: {
        // A size counts as empty when it is 0.
        const bool empty = isNumber ? value == 0 : text.empty();
        return Rule == kRuleEmpty ? empty : !empty;
    }
    case kRuleMatchPattern:
    case kRuleNotMatchPattern: {
        // A size is matched through its decimal digits, so the pattern "10*" takes a file of 1024
        // bytes.
        const bool m = WildcardMatch(isNumber ? std::to_string(e.Size) : text, Criteria);
        return Rule == kRuleMatchPattern ? m : !m;
    }
    default: return false;
    }
}
