/*
 * Turns a project file of the old 1.0 format into versions and file entries of the current
 * document. The document starts out empty, the old file is read whole into m_project, and only
 * then is each file set added as a version and each of its file records converted into an entry
 * owned by that version. A progress window, when the platform gives one, shares the m_cancel flag
 * with the loops, which test it together with the status before going on. After a cancel or a
 * failure the document is reset, so a half-converted project does not remain.
 */
#include "document/LegacyProjectImporter.h"

#include "core/Archive.h"
#include "core/File.h"
#include "core/StringHelper.h"
#include "project/ConfigNameSet.h"
#include "project/OSConditionMask.h"
#include "project/PatchVersion.h"
#include "project/SetupFileData.h"
#include "document/DesignDoc.h"
#include "document/DocumentHost.h"
#include "platform/Services.h"

#include <algorithm>
#include <cstring>

namespace {

// The percent signs are part of the match, so %DeskTop% is not found inside %DeskTopNT%. No new
// name is also an old name, so the order of the rows does not matter.
const char* const kVariableMap[17][2] = {
    {"%AppDir%", "%AppFolder%"},
    {"%CommonFiles%", "%CommonFilesFolder%"},
    {"%DeskTop%", "%DesktopFolder%"},
    {"%DeskTopNT%", "%DesktopFolderCommon%"},
    {"%FontDir%", "%FontsFolder%"},
    {"%ProgramFiles%", "%ProgramFilesFolder%"},
    {"%SrcDir%", "%SourceFolder%"},
    {"%SrcDrv%", "%SourceDrive%"},
    {"%StartMenu%", "%StartFolder%"},
    {"%StartMenuNT%", "%StartFolderCommon%"},
    {"%StartMenuPrograms%", "%StartProgramsFolder%"},
    {"%StartMenuProgramsNT%", "%StartProgramsFolderCommon%"},
    {"%Startup%", "%StartupFolder%"},
    {"%StartupNT%", "%StartupFolderCommon%"},
    {"%SysDir%", "%SystemFolder%"},
    {"%TempDir%", "%TempFolder%"},
    {"%WinDir%", "%WindowsFolder%"},
};

struct OSFlagCode {
    uint32_t bit;
    uint16_t code;
};
// The codes do not follow the order of the bits: WinME is bit 0x40 but code 3, ahead of NT3 with
// bit 0x08 and code 4. A shift could not replace this table.
const OSFlagCode kOSFlagCodes[] = {
    {kLegacyOSWin95, 1}, {kLegacyOSWin98, 2},   {kLegacyOSWinME, 3}, {kLegacyOSWinNT3, 4},
    {kLegacyOSWinNT4, 5}, {kLegacyOSWin2000, 6}, {kLegacyOSWinXP, 7},
};

} // namespace

CLegacyProjectImporter::CLegacyProjectImporter(CDesignDoc& document) : m_document(document) {}

// Defined here because the header only forward-declares IProgressWindow, and its unique_ptr needs
// the full type to delete it.
CLegacyProjectImporter::~CLegacyProjectImporter() { DestroyProgressWindow(); }

// The unnamed arguments are for overrides: Import passes code 1 for a failed open and 2 for a
// failed read.
void CLegacyProjectImporter::ReportMessage(const std::string& text, int, int) { qv::platform::Warn(text); }

// A second call does nothing, which ConvertVersions and Import rely on when both close the window.
void CLegacyProjectImporter::DestroyProgressWindow() { m_progress.reset(); }

std::string CLegacyProjectImporter::MapLegacyVariables(const std::string& text) {
    CStringHelper helper;
    std::string out = text;
    for (const auto& row : kVariableMap) helper.ReplaceAllInPlace(out, row[0], row[1], false);
    return out;
}

int CLegacyProjectImporter::Import(const std::string& path) {
    DestroyProgressWindow();
    m_progress = qv::platform::GetServices().OpenProgressWindow("");
    if (m_progress) {
        m_cancel = 0;
        // The window holds the address of m_cancel, so it must be gone before the importer is.
        m_progress->SetCancelFlag(&m_cancel);
        m_progress->SetStatus("Importing versions...");
        m_progress->SetCaption("Importing Quorvane 1.0 Project");
        m_progress->SetStep(1);
    }

    int status = kDone;
    CDiskFile file;
    // Opened for reading only (no share modes here).
    if (!file.Open(path, CDiskFile::modeRead)) {
        status = kOpenFailed;
        const std::string reason = std::string(std::strerror(file.GetLastErrno())).substr(0, 1023);
        ReportMessage("Failed to open file: " + path + " (" + reason + ")", 2, 1);
    }
    if (ShouldContinue(status)) {
        // The archive lives only in this block; the conversion works from m_project and needs
        // neither archive nor file.
        CArchive ar(file, CArchive::load, 4096);
        if (!m_project.Read(ar)) {
            status = kReadFailed;
            ReportMessage("Failed to serialize file: " + path + " (" + m_project.ErrorText + ")", 2, 2);
        }
    }
    // The result can be ignored: the conversion steps return 0, and a cancel is seen in m_cancel
    // below.
    if (ShouldContinue(status)) ConvertVersions();
    DestroyProgressWindow();
    // A cancel outranks the status, so a failed read that was also cancelled gives kCancelled.
    return m_cancel ? kCancelled : status;
}

int CLegacyProjectImporter::ConvertVersions() {
    // The new project's placeholder versions go, with or without a tabbed
    // view, and with them their names in the configurations.
    if (IDocumentHost* host = m_document.GetHost()) host->DeleteAllVersionTabs();
    for (const auto& version : m_document.Versions)
        for (auto& config : m_document.BuildConfigs.Configs) {
            // This has to run before Versions is cleared, since the names to remove are read from
            // the versions themselves.
            auto& names = config->VersionsInBuild;
            names.erase(std::remove(names.begin(), names.end(), version->VersionName), names.end());
        }
    m_document.Versions.clear();

    int result = 0;
    for (const auto& set : m_project.FileSets) {
        // Sets fill the slots from 0 without gaps, so the first empty slot ends the list: after
        // three sets, slot 3 stops the loop.
        if (!set || !ShouldContinue(result)) break;
        result = ConvertFileSet(*set);
    }
    if (ShouldContinue(result)) {
        DestroyProgressWindow();
        if (IDocumentHost* host = m_document.GetHost()) host->RefreshViews(true, true);
    }
    return result;
}

int CLegacyProjectImporter::ConvertFileSet(const CFileSet& set) {
    if (m_progress) {
        m_progress->SetRange(0, static_cast<int32_t>(set.Files.size()));
        m_progress->SetDetail(set.Name);
        m_progress->SetPos(0);
    }
    CPatchVersion* version = m_document.AddVersion(set.Name);
    // A set for which no version is added is passed over; 0 lets the next set go on.
    if (!version) return 0;
    int result = 0;
    for (const auto& object : set.Files) {
        if (!ShouldContinue(result)) break;
        if (m_progress) m_progress->StepIt();
        // Tested again because a cancel raised during StepIt would otherwise still let this file
        // be added.
        if (!ShouldContinue(result)) break;
        if (object) result = AddConvertedFile(object.get(), version);
    }
    return result;
}

int CLegacyProjectImporter::AddConvertedFile(const CArchivable* object, CPatchVersion* version) {
    // Objects of another class in a set's list are skipped.
    const auto* info = dynamic_cast<const CPFFileInfo*>(object);
    if (!info || !version) return 0;
    if (auto entry = ConvertFileInfo(*info)) version->Files.push_back(std::move(entry));
    return 0;
}

std::unique_ptr<CSetupFileData> CLegacyProjectImporter::ConvertFileInfo(const CPFFileInfo& info) {
    auto entry = std::make_unique<CSetupFileData>();
    // These fields have no counterpart in the old record and get fixed starting values.
    entry->FldRef = 0;
    entry->RTSource.clear();
    entry->Desc.clear();
    entry->MD5.clear();
    entry->Notes.clear();
    entry->RTCond.clear();
    entry->CompressedMD5.clear();
    entry->Recurse = 0;
    entry->MatchMode = 0;
    entry->CompressedSize = 0;
    entry->InstallOrder = 1000;
    SetConfigSetToAll(entry->BuildConfigs);
    entry->Updates.clear();

    entry->FullName = MapLegacyVariables(info.FullName);
    entry->FileName = MapLegacyVariables(info.FileName);
    entry->Source = MapLegacyVariables(info.Source);
    entry->Ext = MapLegacyVariables(info.Ext);
    entry->Dest = MapLegacyVariables(info.Dest);
    entry->Size = info.Size;
    entry->Attrib = info.Attrib;
    // The old times are 64-bit values; the low 32 bits are kept.
    entry->TmCreate = static_cast<uint32_t>(info.TmCreate);
    entry->TmAccess = static_cast<uint32_t>(info.TmAccess);
    entry->TmModify = static_cast<uint32_t>(info.TmModify);
    entry->UseTrueVer = info.UseTrueVer;
    entry->ProdVerMS = info.ProdVerMS;
    entry->ProdVerLS = info.ProdVerLS;
    entry->FileVerMS = info.FileVerMS;
    entry->FileVerLS = info.FileVerLS;
    entry->FileDateMS = info.FileDateMS;
    entry->FileDateLS = info.FileDateLS;
    entry->Key = info.Key;
    entry->CompSize = info.CompSize;
    entry->CRC = info.CRC;
    entry->StoreOnly = info.StoreOnly;

    SetOSCondition(entry->OSCond, kOSCodeNone, 0xFFFF);
    // The All bit wins over single systems. Flags 0x102 set only kOSCodeAll, 0x12 sets codes 1
    // (Win95) and 5 (NT4), and 0 leaves just the kOSCodeNone call above.
    if (info.OSFlags & kLegacyOSAll) {
        SetOSCondition(entry->OSCond, kOSCodeAll, 0xFFFF);
    } else {
        for (const OSFlagCode& row : kOSFlagCodes)
            if (info.OSFlags & row.bit) SetOSCondition(entry->OSCond, row.code, 0xFFFF);
    }

    m_document.RefreshFileEntry(entry.get());
    return entry;
}

// The current document is replaced before the file is opened, so even a failed open ends with a
// new, empty document and not the previous one. The path is cleared so that the imported project
// is not tied to any file.
int CDesignDoc::ImportLegacyProject(const std::string& path) {
    OnNewDocument();
    SetPathName(std::string());
    int result = CLegacyProjectImporter::kDone;
    {
        // The inner block destroys the importer, which refers to this document, before the
        // document may be reset below.
        CLegacyProjectImporter importer(*this);
        result = importer.Import(path);
    }
    if (result != CLegacyProjectImporter::kDone) {
        SetModifiedFlag(false);
        OnNewDocument();
        SetPathName(std::string());
    }
    return result;
}
