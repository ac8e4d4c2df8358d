// The whole-document snapshot behind undo and redo.
//
//   D 3 (format), D 0 (sub-version), T "Quorvane"
//   the versions (object list), the screens before patching (object list),
//   the while-patching data, the screens after patching (object list), the
//   session variables, the build configurations, the project settings, the
//   global include scripts, the project languages (object list)
//   tail: D 2 (tail version), D UserPrivilegeLevel, D entry count, then for
//   each entry of every version in order D CompressedSize, T CompressedMD5
//   and, from tail version 2 on, Q Size (the item form holds 32 bits of it)
//
// The item forms are the records' own; the tail carries what they lack.
// Readers of the items alone (the build copy) stop before the tail.

#include "core/Archive.h"
#include "document/DesignDoc.h"

using qv::platform::PromptIcon;

std::vector<CSetupFileData*> CDesignDoc::AllEntries() const {
    std::vector<CSetupFileData*> out;
    for (const auto& version : Versions)
        if (version)
            for (const auto& entry : version->Files)
                if (entry) out.push_back(entry.get());
    return out;
}

void CDesignDoc::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteDword(kSnapshotFormat);
        ar.WriteDword(kSnapshotSubVersion);
        ar.WriteString(kProductName);
    } else {
        uint32_t format = 0, subVersion = 0;
        std::string product;
        ar.Dword(format);
        ar.Dword(subVersion);
        ar.Text(product);  // not checked
        if (!ar.IsOk()) return;
        const char* refusal = nullptr;
        if (format != kSnapshotFormat)
            refusal = "This is not a valid Quorvane project file.\nUse the Project Converter to update your project.";
        else if (subVersion != kSnapshotSubVersion)
            refusal = "Unrecognized project file version.";
        if (refusal) {
            ShowMessage(refusal, "Error", PromptIcon::Error, true);
            if (m_host) m_host->RefreshViews(true, false);
            return;
        }
    }

    ar.ObjectList(Versions);
    ar.ObjectList(BeforeScreens);
    DuringScreens.Serialize(ar);
    ar.ObjectList(AfterScreens);
    SessionVars.Serialize(ar);
    BuildConfigs.Serialize(ar);
    ProjectData.Serialize(ar);
    GlobalIncludes.Serialize(ar);
    ar.ObjectList(ProjectLanguages);
    SerializeTail(ar);

    if (ar.IsLoading() && m_host) m_host->RefreshViews(true, false);
}

void CDesignDoc::SerializeTail(CArchive& ar) {
    const std::vector<CSetupFileData*> entries = AllEntries();
    if (ar.IsStoring()) {
        ar.WriteDword(kSnapshotTailVersion);
        ar.WriteLong(ProjectData.UserPrivilegeLevel);
        ar.WriteDword(static_cast<uint32_t>(entries.size()));
        for (CSetupFileData* entry : entries) {
            ar.WriteDword(entry->CompressedSize);
            ar.WriteString(entry->CompressedMD5);
            ar.WriteQword(entry->Size);
        }
        return;
    }
    // A snapshot without the tail keeps the values the items gave.
    if (!ar.IsOk() || ar.GetBytesLeft() == 0) return;
    uint32_t version = 0, count = 0;
    int32_t privilege = 0;
    ar.Dword(version);
    // Version 1 lacks the whole sizes; a later tail is not ours to read.
    if (!ar.IsOk() || version < 1 || version > kSnapshotTailVersion) return;
    ar.Dword(privilege);
    ar.Dword(count);
    if (!ar.IsOk()) return;
    ProjectData.UserPrivilegeLevel = privilege;
    // Each entry takes at least five bytes (thirteen with its size); a count
    // that does not match the entries read belongs to other items and is
    // left alone.
    const uint64_t least = version >= 2 ? 13 : 5;
    if (count != entries.size() || ar.GetBytesLeft() < uint64_t(count) * least) return;
    for (CSetupFileData* entry : entries) {
        uint32_t compressed = 0;
        uint64_t size = 0;
        std::string md5;
        ar.Dword(compressed);
        ar.Text(md5);
        if (version >= 2) ar.Qword(size);
        if (!ar.IsOk()) return;
        entry->CompressedSize = compressed;
        entry->CompressedMD5 = std::move(md5);
        if (version >= 2) entry->Size = size;
    }
}

void CDesignDoc::ResetUndoHistory() {
    ClearUndo();
    TakeSnapshot();
}
