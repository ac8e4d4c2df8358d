#pragma once
// Editing several entries of one version's list at once, without the
// sheets: what the selection holds, the records fed from the entries of one
// kind, and the records applied back to them with one checkpoint. Browse's
// start folder and the values a picked folder gives are here too.

#include "shell/ModifyModeRecords.h"

#include <string>

class CDesignViewModel;
class CSetupFileData;

enum class MultiSelectionKind { None, Files, FolderReferences, Mixed };

// The records of one sheet. For files FileName is the file name, for
// folder references the file mask.
struct MultiItemRecords {
    bool folderReferences = false;
    CModifyModeText FileName;
    CModifyModeText LocalFolder;
    CModifyModeText InstallTo;
    CMultiCheckState Key;
    CMultiCheckState ForceInstall;
    CMultiCheckState Recurse;
    // 0 files that match, 1 files that do not match, 2 no change; -1 before
    // the first entry.
    int32_t MatchMode = -1;
    CMultiOSStates OperatingSystems;
    CMultiBuildConfigStates BuildConfigs;
    CModifyModeText ScriptCondition;
};

class CMultiItemPropertiesModel {
public:
    explicit CMultiItemPropertiesModel(CDesignViewModel& list, int32_t destinationLock = 0)
        : m_list(list), m_destinationLock(destinationLock) {}
    virtual ~CMultiItemPropertiesModel() = default;

    // Files, folder references, both (Mixed) or nothing selected.
    MultiSelectionKind Classify() const;
    // Fresh records of the selected entries of one kind (the others are
    // skipped), with the project's configuration list.
    MultiItemRecords Collect(bool folderReferences) const;
    // Applies the records to every selected entry of their kind in order,
    // refreshes those rows, marks the project modified and takes one
    // checkpoint.
    void Apply(MultiItemRecords& records);

    // Where Browse starts: the picked folder once there is one (the local
    // folder record in mode 1), else the version's base folder.
    std::string BrowseStartFolder(const MultiItemRecords& records) const;
    // A folder picked by Browse: the local folder record becomes "change
    // all" to it and, unless the destination is locked, so does the
    // install-to record, with the list's default destination for the first
    // file name when it has one, else the folder rewritten with its folder
    // variable.
    void ApplyBrowsedFolder(MultiItemRecords& records, const std::string& folder);

private:
    bool IsOfKind(const CSetupFileData& entry, bool folderReferences) const;

    CDesignViewModel& m_list;
    int32_t m_destinationLock;
};
