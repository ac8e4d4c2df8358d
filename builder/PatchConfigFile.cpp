// The patch configuration file: the build copy in the archive form the
// patch runtime reads.

#include "builder/PatchBuilder.h"
#include "builder/PatchConfigFile.h"
#include "core/Archive.h"
#include "platform/FileAttributes.h"
#include "platform/HostFile.h"
#include "screens/KLNLanguageFile.h"
#include "screens/KLNScreenBase.h"

using namespace qv::platform;

// The order of these calls is the file format. Nothing written here names a part, so a part that
// is moved, added or dropped shifts everything behind it, and files stored earlier no longer load.
void SerializePatchConfiguration(CArchive& ar, PatchConfigurationParts& parts) {
    parts.globalIncludeScripts->Serialize(ar);
    ar.ObjectList(*parts.versions);
    ar.ObjectList(*parts.beforeScreens);
    parts.duringScreens->Serialize(ar);
    ar.ObjectList(*parts.afterScreens);
    parts.sessionVariables->Serialize(ar);
    parts.projectData->Serialize(ar);
    parts.images->Serialize(ar);
    parts.embeddedFonts->Serialize(ar);
    ar.ObjectList(*parts.languageFiles);
    ar.Time(parts.buildTime);
    ar.ObjectList(*parts.legacyFiles);
}

int32_t CPatchBuilder::WriteConfigurationFile(const std::string& path) {
    Log("Creating patch configuration file...", kLogStatus);
    int64_t buildTime = static_cast<int64_t>(CurrentTime());

    // Attributes left on an earlier file, such as read-only, could block its removal, so they are
    // reset first.
    if (GetFileAttributes(path) != kInvalidFileAttributes) {
        SetFileAttributes(path, kFileAttributeNormal);
        RemoveFile(path);
    }
    CDiskFile file;
    if (!file.Open(path, CDiskFile::modeCreate | CDiskFile::modeWrite))
        return Report(BuildMessage::ConfigFileOpenFailed, path);

    PatchConfigurationParts parts{&GlobalIncludeScripts, &Versions,         &BeforeScreens,  &DuringScreens,
                                  &AfterScreens,         &SessionVariables, ProjectData.get(), &Images,
                                  &EmbeddedFonts,        &LanguageFiles,    buildTime,       &LegacyFiles};
    CArchive ar(file, CArchive::store, 4096);
    SerializePatchConfiguration(ar, parts);
    // Close comes first because the archive may still hold up to a buffer of unwritten data. If it
    // fails, Flush is skipped.
    const bool written = ar.Close() && file.Flush();
    // Asked after Close so that errors from the last write count. An archive without an error
    // means the file itself failed.
    const std::string reason = ar.IsOk() ? std::string("file write failed") : ar.GetErrorText();
    file.Close();
    if (!written) {
        // Removed only after the file is closed, so no truncated configuration stays behind for
        // the next stage.
        RemoveFile(path);
        return Report(BuildMessage::ConfigFileWriteFailed, path, reason);
    }
    return 0;
}
