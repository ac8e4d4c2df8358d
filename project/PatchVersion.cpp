#include "project/PatchVersion.h"

#include "core/Archive.h"
#include "core/XmlDocument.h"
#include "core/XmlValues.h"
#include "platform/WinPath.h"
#include "project/SessionVar.h"
#include "project/SessionVarManager.h"

#include <algorithm>

IMPLEMENT_SERIAL(CPatchVersion, CArchivable, 1)

namespace {

// The texts CSetupFileData::ExpandVariables expands.
using EntryText = std::string CSetupFileData::*;
const EntryText kEntryTexts[] = {&CSetupFileData::FullName, &CSetupFileData::FileName, &CSetupFileData::Source,
                                 &CSetupFileData::Ext,      &CSetupFileData::RTSource, &CSetupFileData::Dest,
                                 &CSetupFileData::RTCond};

// What decides, before any text is expanded, which texts may change.
struct NameStarts {
    explicit NameStarts(const CSessionVarManager& vars) {
        for (const auto& var : vars.GetList())
            if (var && !var->Name.empty() && bytes.find(var->Name[0]) == std::string::npos) bytes += var->Name[0];
        for (const auto& var : vars.GetList()) {
            if (!var || var->Name.empty()) continue;
            plainValues = plainValues && var->Value.find_first_of(bytes) == std::string::npos;
            longestValue = std::max(longestValue, var->Value.size());
        }
    }
    // A text without one of these bytes holds no name and expands to itself.
    bool MayChange(const std::string& text) const { return text.find_first_of(bytes) != std::string::npos; }
    // When no value holds such a byte, every pass that changes a text takes
    // at least one of them away and adds none: a text with few of them is
    // done within the pass limit and grows less than the growth limit, so
    // its expansion never reports a runaway.
    bool ExpandsQuietly(const std::string& text) const {
        if (!plainValues) return false;
        size_t count = 0;
        for (char c : text) count += bytes.find(c) != std::string::npos;
        return count + 1 < static_cast<size_t>(CSessionVarManager::kMaxExpandPasses) &&
               count * longestValue < CSessionVarManager::kMaxExpandGrowth;
    }

    std::string bytes;  // the first bytes of the names
    bool plainValues = true;
    size_t longestValue = 0;
};

// Expands the entry's texts that may change; with `quietOnly`, nothing
// unless every one of them expands quietly (false then).
bool ExpandEntry(CSetupFileData& f, const CSessionVarManager& vars, const NameStarts& starts, bool quietOnly) {
    if (quietOnly) {
        for (EntryText text : kEntryTexts)
            if (starts.MayChange(f.*text) && !starts.ExpandsQuietly(f.*text)) return false;
    }
    for (EntryText text : kEntryTexts)
        if (starts.MayChange(f.*text)) f.*text = vars.Expand(f.*text);
    return true;
}

} // namespace

using qv::platform::EqualsNoCase;

CPatchVersion::CPatchVersion() { Reset(); }

void CPatchVersion::Clear() {
    VersionName.clear();
    BaseDir.clear();
    Files.clear();
}

void CPatchVersion::Reset() {
    Clear();
    VersionName = "New Version";
    BuildEnabled = 1;
}

int CPatchVersion::WriteXml(CXmlDocument& doc) const {
    if (!doc.AddElement("PatchVersionData", nullptr, false, true) || !doc.EnterElement()) return 0;
    XmlWriteString(doc, "VersionName", VersionName);
    XmlWriteString(doc, "BaseDir", BaseDir);
    doc.AddElement("Files", nullptr, false, true);
    if (doc.EnterElement()) {
        for (const auto& f : Files)
            if (f) f->WriteXml(doc);
        doc.LeaveElement();
    }
    doc.LeaveElement();
    return 1;
}

namespace {
// Entries a part when the text is made on several threads.
constexpr size_t kEntriesAPart = 64;
} // namespace

void CPatchVersion::WriteXml(CXmlTextWriter& out, const ForEachRange& inRanges) const {
    out.OpenElement("PatchVersionData");
    out.AddElement("VersionName", VersionName);
    out.AddElement("BaseDir", BaseDir);
    out.OpenElement("Files");
    if (inRanges && Files.size() > kEntriesAPart) {
        // One window's parts are held at a time: a few megabytes, however
        // many entries there are. An entry's text depends on nothing but
        // the entry.
        constexpr size_t kPartsAWindow = 64;
        std::vector<std::string> parts(kPartsAWindow);
        for (size_t first = 0; first < Files.size(); first += kPartsAWindow * kEntriesAPart) {
            const size_t left = Files.size() - first;
            const size_t count = std::min(kPartsAWindow, (left + kEntriesAPart - 1) / kEntriesAPart);
            inRanges(count, [&](size_t begin, size_t end) {
                for (size_t p = begin; p < end; ++p) {
                    CXmlTextWriter part;
                    const size_t from = first + p * kEntriesAPart;
                    const size_t to = std::min(Files.size(), from + kEntriesAPart);
                    for (size_t i = from; i < to; ++i)
                        if (Files[i]) Files[i]->WriteXml(part);
                    parts[p] = part.TakeText();
                }
            });
            for (size_t p = 0; p < count; ++p) {
                out.AddXml(parts[p]);
                std::string().swap(parts[p]);
            }
        }
    } else {
        for (const auto& f : Files)
            if (f) f->WriteXml(out);
    }
    out.CloseElement();
    out.CloseElement();
}

int CPatchVersion::ReadXml(CXmlDocument& doc, const ForEachRange& inRanges) {
    if (!XmlSeekChild(doc, "PatchVersionData") || !doc.EnterElement()) return 0;
    XmlReadString(doc, "VersionName", &VersionName);
    XmlReadString(doc, "BaseDir", &BaseDir);
    // Files may stand anywhere among the children.
    if (XmlSeekChild(doc, "Files") && doc.EnterElement()) {
        Files.clear();
        if (inRanges) {
            // An entry reads nothing but its own element: each is parsed
            // from a copy of its text, the spans taken here in order.
            std::vector<std::pair<size_t, size_t>> spans;
            size_t begin = 0, end = 0;
            while (doc.FindChildElement("FileData"))
                if (doc.GetElementSpan(doc.GetChildIndex(), begin, end)) spans.emplace_back(begin, end);
            const std::string_view text = doc.GetDocumentView();
            std::vector<std::unique_ptr<CSetupFileData>> read(spans.size());
            inRanges(spans.size(), [&](size_t from, size_t to) {
                // The entry under a root of its own, where the reader finds
                // it as the child it is in the whole text.
                CXmlDocument one;
                std::string copy;
                for (size_t i = from; i < to; ++i) {
                    copy.assign("<Files>");
                    copy.append(text.substr(spans[i].first, spans[i].second - spans[i].first));
                    copy.append("</Files>");
                    auto entry = std::make_unique<CSetupFileData>();
                    if (one.SetDocument(copy) && entry->ReadXml(one)) read[i] = std::move(entry);
                }
            });
            Files.reserve(read.size());
            for (auto& entry : read)
                if (entry) Files.push_back(std::move(entry));
        } else {
            while (doc.FindChildElement("FileData")) {
                auto entry = std::make_unique<CSetupFileData>();
                if (entry->ReadXml(doc)) Files.push_back(std::move(entry));
            }
        }
        doc.LeaveElement();
    }
    doc.LeaveElement();
    return 1;
}

void CPatchVersion::Serialize(CArchive& ar) {
    ar.Text(VersionName);
    ar.Text(BaseDir);
    if (ar.IsLoading()) Files.clear();
    ar.ObjectList(Files);
}

void CPatchVersion::ExpandVariables(CSessionVarManager& vars, const ForEachRange& inRanges) {
    VersionName = vars.Expand(VersionName);
    vars.Set(kVersionTabName, VersionName, CSessionVar::kTypeCustom);
    // Set keeps the type of a variable that was there already; the value is
    // what counts.
    const NameStarts starts(vars);
    std::vector<char> left(Files.size(), 1);  // not expanded through inRanges
    if (inRanges && !Files.empty()) {
        // Each entry is changed by one call of work only; the list is not.
        const CSessionVarManager& shared = vars;
        inRanges(Files.size(), [&](size_t begin, size_t end) {
            for (size_t i = begin; i < end; ++i)
                if (Files[i] && ExpandEntry(*Files[i], shared, starts, true)) left[i] = 0;
        });
    }
    for (size_t i = 0; i < Files.size(); ++i)
        if (left[i] && Files[i]) ExpandEntry(*Files[i], vars, starts, false);
    while (vars.Find(kVersionTabName)) vars.Remove(kVersionTabName);
}

CSetupFileData* CPatchVersion::FindFolderReference(const std::string& source, const std::string& fileName) const {
    if (source.empty() || fileName.empty()) return nullptr;
    for (const auto& f : Files)
        if (f && f->FldRef && EqualsNoCase(f->Source, source) && EqualsNoCase(f->FileName, fileName)) return f.get();
    return nullptr;
}

CSetupFileData* CPatchVersion::FindNextFileByName(const std::string& fileName, ListPos& pos) const {
    if (fileName.empty()) return nullptr;
    size_t i = pos == 0 ? 0 : pos - 1;
    for (; i < Files.size(); ++i) {
        if (Files[i] && EqualsNoCase(Files[i]->FileName, fileName)) {
            pos = i + 1 < Files.size() ? i + 2 : 0;
            return Files[i].get();
        }
    }
    pos = 0;
    return nullptr;
}

CSetupFileData* CPatchVersion::FindFileByFullName(const std::string& path) const {
    if (path.empty()) return nullptr;
    for (const auto& f : Files)
        if (f && EqualsNoCase(f->FullName, path)) return f.get();
    return nullptr;
}

int CPatchVersion::CountHandledFiles() const {
    int n = 0;
    for (const auto& f : Files)
        if (f && (f->Key == 0 || !f->Updates.empty() || f->ForceInstall)) ++n;
    return n;
}
