/*
 * Carries one entry's values through its property sheet: a load copies them out, the page checks
 * and Browse change only the copy, and a store writes them back. The checks must pass before a
 * store, because both stores join folder and name with a backslash and rely on the checks having
 * stripped trailing ones. A file entry may then be read again from disk, while a folder reference
 * is only written. Check results travel as a PageCheck whose empty text means success.
 */
#include "shell/FileProperties.h"

#include "controls/PathUtils.h"
#include "core/FileMaskList.h"
#include "document/DesignDoc.h"
#include "document/DesignViewModel.h"
#include "document/SourceFolderGroups.h"
#include "platform/WinPath.h"
#include "platform/WinPathString.h"
#include "project/FolderPaths.h"
#include "project/SetupFileData.h"

#include <cstdio>
#include <memory>

using qv::platform::PromptIcon;
using qv::platform::StripTrailingBackslashes;

namespace {

constexpr const char* kNotice = "Notice";

// The text must not be empty, since PageCheck::ok() looks at nothing else.
PageCheck Fail(std::string text, int field, const char* caption = kNotice, PromptIcon icon = PromptIcon::Warning) {
    PageCheck c;
    c.text = std::move(text);
    c.caption = caption;
    c.icon = icon;
    c.field = field;
    return c;
}

} // namespace

FilePropertyValues LoadFileProperties(CDesignDoc& doc, const std::string& versionName, const CSetupFileData& e) {
    FilePropertyValues v;
    v.folderReference = e.FldRef != 0;
    v.VersionName = versionName;
    doc.GetAllVariableNames(v.VariableNames);
    v.FileName = e.FileName;
    v.LocalFolder = e.Source;
    v.InstallTo = e.Dest;
    v.KeyFile = e.Key;
    v.ForceInstall = e.ForceInstall;
    v.Recurse = e.Recurse;
    // Brings any non-zero stored mode to 1, so the page sees just 0 or 1 and not the struct's
    // initial -1.
    v.MatchMode = e.MatchMode != 0 ? 1 : 0;
    v.OSCond = e.OSCond;
    v.BuildConfigs = e.BuildConfigs;
    v.ScriptCondition = e.RTCond;
    v.Notes = e.Notes;
    return v;
}

// Recurse and MatchMode are not written here; they belong to folder references.
bool StoreFileProperties(CDesignDoc& doc, const FilePropertyValues& v, CSetupFileData& e) {
    // Taken before the fields are overwritten, as the comparison at the end needs the path the
    // entry had on opening.
    const std::string oldFullName = e.FullName;
    e.FileName = v.FileName;
    e.Source = v.LocalFolder;
    // Folder "C:\src" and name "a.dll" give "C:\src\a.dll"; a folder still ending in a backslash
    // would give a doubled one and count as a changed path.
    e.FullName = e.Source + "\\" + e.FileName;
    e.Key = v.KeyFile ? 1 : 0;
    e.Dest = v.InstallTo;
    e.ForceInstall = v.ForceInstall ? 1 : 0;
    e.Ext = GetFileExtensionLower(e.FileName);
    e.OSCond = v.OSCond;
    // Cleared first so that configurations the user has deselected do not survive the insert.
    e.BuildConfigs.clear();
    e.BuildConfigs.insert(e.BuildConfigs.end(), v.BuildConfigs.begin(), v.BuildConfigs.end());
    e.RTCond = v.ScriptCondition;
    e.Notes = v.Notes;
    // Changing "A.dll" to "a.dll" still stores the new spelling but skips the refresh. The refresh
    // comes last so that it works on the entry's new path.
    if (qv::platform::EqualsNoCase(oldFullName, e.FullName)) return false;
    doc.RefreshFileEntry(&e);
    return true;
}

void StoreFolderReferenceProperties(const FilePropertyValues& v, CSetupFileData& e) {
    e.Source = v.LocalFolder;
    e.Recurse = v.Recurse ? 1 : 0;
    // The initial -1 is stored as 0, and 1 stays 1.
    e.MatchMode = v.MatchMode > 0 ? 1 : 0;
    e.FileName = v.FileName;
    e.Dest = v.InstallTo;
    // FileName is a mask here, so the full name is a folder plus mask, for example "C:\src\*.dll",
    // and not the path of one file.
    e.FullName = e.Source + "\\" + e.FileName;
    e.OSCond = v.OSCond;
    e.BuildConfigs.clear();
    e.BuildConfigs.insert(e.BuildConfigs.end(), v.BuildConfigs.begin(), v.BuildConfigs.end());
    e.RTCond = v.ScriptCondition;
    e.Notes = v.Notes;
}

std::string DestinationPathMessage(int result) {
    switch (result) {
    case kDestinationValid: return {};
    case kDestinationEndsWithBackslash: return "Destination path cannot end in a slash (\"\\\").";
    case kDestinationTooShort: return "Destination path must be at least three characters.";
    // Any result without a case of its own still yields a non-empty message, so the page check
    // cannot take it for success.
    default: return "Invalid path.";
    }
}

std::string MaskListMessage(int result) {
    switch (result) {
    case kMaskListValid: return {};
    case kMaskListLeadingSeparator: return "File mask cannot begin with a delimiting character (\"|\").";
    case kMaskListTrailingSeparator: return "File mask cannot end with a delimiting character (\"|\").";
    case kMaskListInvalidCharacter: return "File mask contains invalid characters (\"\\/:\"<>\").";
    case kMaskListMaskTooLong: {
        char text[128];
        std::snprintf(text, sizeof text,
                      "File mask too long. (Each file mask cannot be longer than %d characters.)", kMaxMaskLength);
        return text;
    }
    default: return "Invalid file mask.";
    }
}

// Stops at the first failure. The folder is stripped only after the last check, so a refused page
// leaves the values untouched.
PageCheck CheckFileGeneralPage(FilePropertyValues& v) {
    using namespace fileprops;
    if (v.FileName.empty()) return Fail("The filename cannot be empty.", kFileNameEdit);
    if (v.LocalFolder.empty()) return Fail("The local folder cannot be empty.", kLocalFolderEdit);
    const std::string dest = DestinationPathMessage(ValidateDestinationPath(v.InstallTo, true, false));
    if (!dest.empty()) return Fail(dest, kInstallToEdit);
    v.LocalFolder = StripTrailingBackslashes(v.LocalFolder);
    return {};
}

PageCheck CheckFolderGeneralPage(FilePropertyValues& v) {
    using namespace fileprops;
    const std::string dest = DestinationPathMessage(ValidateDestinationPath(v.InstallTo, true, false));
    if (!dest.empty()) return Fail(dest, kInstallToEdit);
    if (v.LocalFolder.empty()) return Fail("Local folder field cannot be empty.", kLocalFolderEdit);
    // Stripped before the mask is checked, so a refusal over the mask leaves the folder already
    // shortened in the values.
    v.LocalFolder = StripTrailingBackslashes(v.LocalFolder);
    const std::string mask = MaskListMessage(ValidateMaskList(v.FileName));
    if (!mask.empty()) return Fail(mask, kFileMaskEdit, "Invalid File Mask");
    return {};
}

// A refusal returns before LocalFolder is assigned, so the page keeps its earlier folder.
PageCheck BrowseFileFolder(CDesignDoc& doc, FilePropertyValues& v, const std::string& folder) {
    const std::string path = folder + "\\" + v.FileName;
    std::unique_ptr<CDesignViewModel> holder;
    // The holder must live as long as the list pointer is used, since it owns a model made just
    // for this question. With no list the duplicate check is skipped and the folder is accepted.
    CDesignViewModel* list = CDesignViewModel::ForVersion(doc, v.VersionName, holder);
    std::string dest, rtSource;
    bool listed = false;
    if (list) {
        // The groups are asked from the list as it is now, and the name the
        // question adds to them is not kept.
        list->RebuildGroups();
        listed = list->GetDefaultsForNewFile(path, dest, rtSource);
        list->RebuildGroups();
    }
    if (listed)
        return Fail("A file already exists in the project with the same path:\r\n" + path,
                    fileprops::kLocalFolderEdit, kNotice, PromptIcon::Error);
    v.LocalFolder = folder;
    return {};
}

void BrowseFolderReferenceFolder(CDesignDoc& doc, FilePropertyValues& v, const std::string& folder) {
    v.LocalFolder = folder;
    // Replaces whatever Install to held, including text the user typed, with the default worked
    // out against the version's base directory.
    v.InstallTo = DefaultFolderDestination(doc, folder, doc.GetVersionBaseDir(v.VersionName));
}

qv::platform::PickerRequest BrowseFolderRequest(const std::string& start) {
    qv::platform::PickerRequest r;
    r.kind = qv::platform::PickerKind::Folder;
    r.title = "Select Folder";
    r.initialFolder = start;
    return r;
}

std::string DetailsPath(CDesignDoc& doc, const FilePropertyValues& v) {
    // The constants are built before each expansion, so the path uses the document's present
    // values.
    doc.BuildDesignTimeConstants();
    return doc.DesignTimeConstants.Expand(StripTrailingBackslashes(v.LocalFolder) + "\\" + v.FileName);
}

const char* ConditionsHelpTopic(bool folderReference) {
    return folderReference ? "FOLDER_REF_PROP_CONDITIONS" : "FILE_PROP_CONDITIONS";
}

const char* NotesHelpTopic(bool folderReference) {
    return folderReference ? "FOLDER_REF_PROP_NOTES" : "FILE_PROP_NOTES";
}

std::string FileSheetCaption(const CSetupFileData& entry) { return entry.FileName + " Properties"; }
