#pragma once
// The property sheets of one file entry or one folder reference without
// their windows: the values the pages edit, copied out of the entry before
// the sheet shows and back after OK, the General pages' checks in their
// order, what Browse and Details do with the values, and the help topics.
// The pages never hold the entry itself.

#include "platform/Services.h"
#include "project/ConfigNameSet.h"
#include "project/OSConditionMask.h"

#include <cstdint>
#include <string>
#include <vector>

class CDesignDoc;
class CSetupFileData;

// Control ids of the pages, shared by the windows and the checks.
namespace fileprops {
enum : int {
    kFileNameEdit = 1032,
    kLocalFolderEdit = 1641,
    kInstallToEdit = 1643,
    kKeyFileCheck = 1012,
    kRecurseCheck = 1012,
    kForceInstallCheck = 1013,
    kFileMaskEdit = 1516,
    kBrowseButton = 1018,
    kDetailsButton = 1019,
    kSourceGroup = 1309,
    kDestinationGroup = 1437,
    kMatchRadio = 1519,
    kNotMatchRadio = 1521,
    kNoChangeRadio = 1523,
    kBuildConfigTree = 1546,
    kOSTree = 1528,
    kScriptConditionEdit = 1547,
    kBuildConfigGroup = 1529,
    kOSGroup = 1527,
    kNotesEdit = 1514,
    kFileNameMore = 1021,
    kLocalFolderMore = 1020,
    kInstallToMore = 1024,
    kScriptConditionMore = 1708,
};
inline constexpr int kMaxLocalFolder = 255;
inline constexpr int kTabBitmap = 600;
inline constexpr uint32_t kTabMask = 0xC0C0C0;
inline constexpr int kDetailsIcon = 549;
inline constexpr int kMoreIcon = 655;
} // namespace fileprops

// What the pages of one sheet edit. For a folder reference FileName is its
// file mask.
struct FilePropertyValues {
    bool folderReference = false;
    std::string VersionName;
    std::vector<std::string> VariableNames;
    std::string FileName;
    std::string LocalFolder;
    std::string InstallTo;
    int32_t KeyFile = 0;
    int32_t ForceInstall = 0;
    int32_t Recurse = 0;
    // 0 files that match, 1 files that do not match.
    int32_t MatchMode = -1;
    OSConditionMask OSCond;
    ConfigNameSet BuildConfigs;
    std::string ScriptCondition;
    std::string Notes;
};

// The entry's values for its sheet (a file's or a folder reference's, by
// its flag); the variable names come from the document.
FilePropertyValues LoadFileProperties(CDesignDoc& doc, const std::string& versionName, const CSetupFileData& entry);

// Writes a file sheet's values back after OK: the fields, the full name
// and extension made from them, the configuration set replaced. When the
// full name changed (letter case aside) the file is read again from disk.
// True when it was read again.
bool StoreFileProperties(CDesignDoc& doc, const FilePropertyValues& values, CSetupFileData& entry);
// The same for a folder reference; any non-zero match mode is stored as 1
// and nothing is read from disk.
void StoreFolderReferenceProperties(const FilePropertyValues& values, CSetupFileData& entry);

// The outcome of leaving a General page: empty text when it may be left,
// else the message with its caption and icon and the control to focus.
struct PageCheck {
    std::string text;
    std::string caption;
    qv::platform::PromptIcon icon = qv::platform::PromptIcon::Warning;
    int field = 0;
    bool ok() const { return text.empty(); }
};

// The file General page: file name, local folder, then Install to. On
// success the local folder loses its trailing backslashes.
PageCheck CheckFileGeneralPage(FilePropertyValues& values);
// The folder General page: Install to, local folder (then its trailing
// backslashes go), then the file mask.
PageCheck CheckFolderGeneralPage(FilePropertyValues& values);
// The message of an Install to result (0: none).
std::string DestinationPathMessage(int result);
// The message of a file mask result (0: none).
std::string MaskListMessage(int result);

// Browse on the file General page with a picked folder: refused with the
// "already exists" message (error icon) when the version lists a file of
// that name in the folder; else the local folder becomes the folder. The
// version's list is the host's model, else one made for the version.
PageCheck BrowseFileFolder(CDesignDoc& doc, FilePropertyValues& values, const std::string& folder);
// Browse on the folder General page: the local folder and the Install to
// derived from it.
void BrowseFolderReferenceFolder(CDesignDoc& doc, FilePropertyValues& values, const std::string& folder);
// The folder picker's request of both pages, starting at a folder.
qv::platform::PickerRequest BrowseFolderRequest(const std::string& start);

// The file Details shows: the local folder without trailing backslashes,
// the file name, the project's variables expanded.
std::string DetailsPath(CDesignDoc& doc, const FilePropertyValues& values);

// Help topics of the pages.
const char* ConditionsHelpTopic(bool folderReference);
const char* NotesHelpTopic(bool folderReference);
inline constexpr const char* kFileGeneralHelp = "FILE_PROP_GENERAL";
inline constexpr const char* kFolderGeneralHelp = "FOLDER_REF_PROP_GENERAL";

// The caption of a file's sheet ("%s Properties" with its file name) and
// of a folder reference's.
std::string FileSheetCaption(const CSetupFileData& entry);
inline constexpr const char* kFolderReferenceSheetCaption = "Folder Reference Properties";

// The two messages of opening a sheet without an entry.
inline constexpr const char* kNoItemDataText = "Error accessing item data.";
inline constexpr const char* kNoItemDataCaption = "OnEditProperties";
inline constexpr const char* kNoFileDataText = "Error accessing file properties.";
inline constexpr const char* kNoFileDataCaption = "EditFileProperties";
