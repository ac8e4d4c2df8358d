/*
 * Entries and new files are matched to groups by source folder, and each group remembers the
 * destination and type the next new file should inherit. Rebuild seeds the groups from a version's
 * entries; after that GetDefaultsForNewFile answers from them and records what it was asked about.
 * The caller then adds the entry and passes it to NoteAddedEntry, which replaces the guessed
 * defaults with the entry's real ones.
 */
#include "document/SourceFolderGroups.h"

#include "document/DesignDoc.h"
#include "platform/WinPath.h"
#include "platform/WinPathString.h"
#include "project/FolderPaths.h"

using qv::platform::ToUpperAscii;
using qv::platform::StripTrailingBackslashes;

bool CSourceFolderGroup::HasFileName(const std::string& name) const {
    return m_folded.count(ToUpperAscii(name)) != 0;
}

bool CSourceFolderGroup::AddFileName(const std::string& name) {
    // The folded set decides and the list follows, so "A.TXT" after "a.txt" is refused and
    // FileNames keeps the first spelling.
    if (!m_folded.insert(ToUpperAscii(name)).second) return false;
    FileNames.push_back(name);
    return true;
}

std::string CSourceFolderGroups::Expand(const std::string& text) const {
    return m_doc ? m_doc->DesignTimeConstants.Expand(text) : text;
}

void CSourceFolderGroups::Rebuild(const CPatchVersion::FileList* files) {
    m_groups.clear();
    m_byFolder.clear();
    if (!files) return;
    // The constants must be current before the loop, because keys and names are both expanded
    // through them.
    if (m_doc) m_doc->BuildDesignTimeConstants();
    for (const auto& entry : *files) {
        if (!entry) continue;
        const std::string key = GetEntryFolderKey(*entry);
        CSourceFolderGroup* group = FindGroup(key);
        if (!group) group = NewGroup(key);
        AddEntryToGroup(*entry, *group);
    }
}

CSourceFolderGroup* CSourceFolderGroups::NewGroup(const std::string& folder) {
    m_groups.push_back(std::make_unique<CSourceFolderGroup>());
    CSourceFolderGroup* group = m_groups.back().get();
    group->Folder = folder;
    // The map holds a raw pointer into m_groups; it stays good as the vector grows because the
    // group itself is on the heap.
    m_byFolder.emplace(ToUpperAscii(folder), group);
    return group;
}

CSourceFolderGroup* CSourceFolderGroups::FindGroup(const std::string& folder) const {
    auto it = m_byFolder.find(ToUpperAscii(folder));
    return it == m_byFolder.end() ? nullptr : it->second;
}

std::string CSourceFolderGroups::GetEntryFolderKey(const CSetupFileData& entry) const {
    return StripTrailingBackslashes(Expand(entry.Source));
}

void CSourceFolderGroups::AddEntryToGroup(const CSetupFileData& entry, CSourceFolderGroup& group) const {
    // A repeated name changes nothing: a.txt to X, b.txt to Y, then a.txt to Z leaves the group's
    // destination at Y.
    if (!group.AddFileName(Expand(entry.FileName))) return;
    group.Destination = entry.Dest;
    group.Type = entry.RTSource;
}

void CSourceFolderGroups::NoteAddedEntry(const CSetupFileData& entry) {
    CSourceFolderGroup* group = FindGroup(GetEntryFolderKey(entry));
    if (!group) {
        group = NewGroup(GetEntryFolderKey(entry));
        group->AddFileName(Expand(entry.FileName));
    }
    group->Destination = entry.Dest;
    group->Type = entry.RTSource;
}

bool CSourceFolderGroups::GetDefaultsForNewFile(const std::string& path, const std::string& baseFolder,
                                                std::string& dest, std::string& rtSource) {
    const size_t slash = path.rfind('\\');
    if (slash == std::string::npos) return false;
    const std::string folder = StripTrailingBackslashes(path.substr(0, slash));
    const std::string name = path.substr(slash + 1);

    if (CSourceFolderGroup* group = FindGroup(folder)) {
        // The outputs stay as the caller set them when the file is already listed.
        if (group->HasFileName(name)) return true;
        dest = group->Destination;
        rtSource = group->Type;
        group->AddFileName(name);
        return false;
    }

    CSourceFolderGroup* group = NewGroup(folder);
    group->AddFileName(name);
    // The system folders are tested before the base folder, so they win when a folder lies in
    // both.
    if (m_doc && m_doc->IsInWindowsOrSystemFolder(folder))
        group->Destination = m_doc->SubstituteSystemFolders(folder);
    else if (IsPathWithinFolder(folder, baseFolder))
        group->Destination = SubstituteFolderVariable(folder, baseFolder, "%AppFolder%");
    else
        group->Destination = "%AppFolder%";
    group->Type = "Archive";
    dest = group->Destination;
    rtSource = group->Type;
    return false;
}
