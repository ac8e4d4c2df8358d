#pragma once
// The entries of one version grouped by the folder they come from. A new
// file from a folder that already has a group goes where that group's files
// go; a new folder's destination follows its place below the version's base
// folder (or the Windows or System folder). The same groups tell whether a
// file is already listed, so nothing is added twice.
//
// The groups are a cache of the version's file list: valid from one Rebuild
// to the next and grown by every GetDefaultsForNewFile that answers false.
// Deleting entries does not update them; the owner rebuilds afterwards.

#include "project/PatchVersion.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class CDesignDoc;

class CSourceFolderGroup {
public:
    // Both ignore ASCII case.
    bool HasFileName(const std::string& name) const;
    // Adds unless present; true when it was added.
    bool AddFileName(const std::string& name);

    std::string Folder;  // expanded, without trailing backslashes
    std::string Type;    // the RTSource of new files
    std::vector<std::string> FileNames;  // in the order they were added
    std::string Destination;

private:
    std::unordered_set<std::string> m_folded;  // FileNames folded to upper case
};

class CSourceFolderGroups {
public:
    // The document expands the folders' constants and knows the Windows
    // and System folders; without one the texts are taken as they are.
    explicit CSourceFolderGroups(CDesignDoc* doc = nullptr) : m_doc(doc) {}
    virtual ~CSourceFolderGroups() = default;
    void SetDocument(CDesignDoc* doc) { m_doc = doc; }

    // Deletes every group; with a list, regroups its entries in order, so a
    // group's destination and type are those of the last entry whose name
    // was new to it.
    void Rebuild(const CPatchVersion::FileList* files);
    // True when the file's folder group lists its name already (nothing
    // changes). Otherwise fills the destination and run-time source for a
    // new file, records the name and answers false. A path without a
    // backslash answers false and leaves the outputs alone.
    bool GetDefaultsForNewFile(const std::string& path, const std::string& baseFolder, std::string& dest,
                               std::string& rtSource);
    // After an entry whose name GetDefaultsForNewFile recorded was added:
    // its group takes the entry's destination and type, as a Rebuild would
    // give it.
    void NoteAddedEntry(const CSetupFileData& entry);
    CSourceFolderGroup* FindGroup(const std::string& folder) const;
    std::string GetEntryFolderKey(const CSetupFileData& entry) const;
    void AddEntryToGroup(const CSetupFileData& entry, CSourceFolderGroup& group) const;

    const std::vector<std::unique_ptr<CSourceFolderGroup>>& Groups() const { return m_groups; }

private:
    std::string Expand(const std::string& text) const;
    CSourceFolderGroup* NewGroup(const std::string& folder);

    CDesignDoc* m_doc;
    std::vector<std::unique_ptr<CSourceFolderGroup>> m_groups;
    std::unordered_map<std::string, CSourceFolderGroup*> m_byFolder;  // folded folder -> first group
};

