#include "project/PatchVersion.h"

#include "core/Archive.h"
#include "core/XmlDocument.h"
#include "core/XmlValues.h"
#include "platform/WinPath.h"
#include "project/SessionVar.h"
#include "project/SessionVarManager.h"

IMPLEMENT_SERIAL(CPatchVersion, CArchivable, 1)

namespace {

// Whether any text CSetupFileData::ExpandVariables expands holds one of
// these bytes.
bool HoldsAnyOf(const CSetupFileData& f, const std::string& bytes) {
    for (const std::string* text : {&f.FullName, &f.FileName, &f.Source, &f.Ext, &f.RTSource, &f.Dest, &f.RTCond})
        if (text->find_first_of(bytes) != std::string::npos) return true;
    return false;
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

int CPatchVersion::ReadXml(CXmlDocument& doc) {
    if (!XmlSeekChild(doc, "PatchVersionData") || !doc.EnterElement()) return 0;
    XmlReadString(doc, "VersionName", &VersionName);
    XmlReadString(doc, "BaseDir", &BaseDir);
    // Files may stand anywhere among the children.
    if (XmlSeekChild(doc, "Files") && doc.EnterElement()) {
        Files.clear();
        while (doc.FindChildElement("FileData")) {
            auto entry = std::make_unique<CSetupFileData>();
            if (entry->ReadXml(doc)) Files.push_back(std::move(entry));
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

void CPatchVersion::ExpandVariables(CSessionVarManager& vars) {
    VersionName = vars.Expand(VersionName);
    vars.Set(kVersionTabName, VersionName, CSessionVar::kTypeCustom);
    // Set keeps the type of a variable that was there already; the value is
    // what counts.
    // A text without the first byte of any name holds no name and expands
    // to itself: most entries name none, and are not looked at again.
    std::string starts;
    for (const auto& var : vars.GetList())
        if (var && !var->Name.empty() && starts.find(var->Name[0]) == std::string::npos) starts += var->Name[0];
    for (auto& f : Files)
        if (f && HoldsAnyOf(*f, starts)) f->ExpandVariables(vars);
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
