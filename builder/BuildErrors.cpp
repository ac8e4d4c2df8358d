/*
 * Holds the table that ties each build message id to its numeric code, its kind and its text, and
 * the printf-style formatter for build texts. Callers look up one row by id or take the whole
 * table with its row count; both give access to the same constant data, which is never copied or
 * changed here. The formatter keeps no state and does not consult the table, so looking up a
 * message and filling in its text are separate steps.
 */
#include "builder/BuildErrors.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {

using K = BuildMessageKind;
using M = BuildMessage;

// Rows are found by id, not by code, and codes repeat: 1010 belongs to InvalidPointer,
// InvalidVersionPointer and MissingObject alike, so a code alone does not identify a message. The
// placeholders in a text fix the number, type and order of the values it needs: ScriptError takes
// a string, an integer and two more strings. The diff step also uses 3210 and 7210 as plain
// numbers, so changing those codes here means changing them there too. Keep Cancelled first, since
// the lookup falls back to the first row.
const BuildMessageRow kRows[] = {
    {M::Cancelled, 1000, K::StoppingError, "Build cancelled by user"},
    {M::NoTempPath, 1001, K::StoppingError, "Could not get temp path."},
    {M::InvalidPointer, 1010, K::StoppingError, "Invalid Pointer"},
    {M::InvalidVersionPointer, 1010, K::StoppingError, "Invalid pointer in version list."},
    {M::MissingObject, 1010, K::StoppingError, ""},
    {M::GlobalIncludeLoadFailed, 1022, K::StoppingError, "Failed to load global include file: %s"},
    {M::ConstantsFileMissing, 1023, K::StoppingError, "Could not locate constants file: %s"},
    {M::OutputFolderEmpty, 1024, K::StoppingError, "Output folder cannot be empty."},
    {M::OutputFolderNotCreated, 1024, K::StoppingError, "Output folder does not exist and cannot be created."},
    {M::SetupNameEmpty, 1025, K::StoppingError, "Setup file name cannot be empty."},
    {M::SetupNameTooShort, 1025, K::StoppingError, "Setup file name must be at least 5 characters."},
    {M::SetupNameNotExe, 1025, K::StoppingError, "Setup file name must have the .exe file extension."},
    {M::UnattendedConstantsMissing, 1026, K::StoppingError, "Could not find unattended build constants file: %s"},
    {M::UnattendedConstantsUnreadable, 1027, K::StoppingError, "Could not read build constants file: %s"},
    {M::PluginSupportFileMissing, 1033, K::StoppingError, "Plugin support file: \"%s\" not found."},
    {M::PreBuildProgramMissing, 2001, K::StoppingError, "Run before build program \"%s\" does not exist."},
    {M::PostBuildProgramMissing, 2002, K::StoppingError, "Run after build program \"%s\" does not exist."},
    {M::NoLanguageFiles, 2040, K::StoppingError, "There are no language files included in the project."},
    {M::PrimerFileMissing, 2050, K::StoppingError, "Primer file not found: %s"},
    {M::FileMissing, 2051, K::StoppingError, "File missing: %s"},
    {M::FileTooLargeForPatch, 2052, K::StoppingError, "File too large for a patch (4 GB or more): %s"},
    {M::GatheredNameClash, 2058, K::StoppingError,
     "Two files would have one name in the patch: %s and %s"},
    {M::ScreenImageMissing, 2053, K::Error, "Image file not found (screen: %s): %s"},
    {M::BackgroundImageMissing, 2054, K::StoppingError, "Background image was not found: %s"},
    {M::ConvertedImageSaveFailed, 2057, K::Error, "Error saving converted image: %s :: %s"},
    {M::NoDefaultLanguage, 2080, K::StoppingError, "There is no default language specified for the project."},
    {M::DefaultLanguageNoMessages, 2081, K::StoppingError,
     "Default language \"%s\" does not have a messages file specified."},
    {M::DefaultMessagesUnreadable, 2082, K::StoppingError, "Failed to read default messages file: %s."},
    {M::CompressStage1Failed, 2091, K::StoppingError, "Failed to compress files (%d) stage 1"},
    {M::CompressStage2Failed, 2091, K::StoppingError, "Failed to compress files (%d) stage 2"},
    {M::StepNotAvailable, 2099, K::StoppingError, "Build step not available in this version: %s"},
    {M::ConfigFileOpenFailed, 3010, K::StoppingError, "Failed to open config file for writing: %s"},
    {M::ConfigFileWriteFailed, 3010, K::StoppingError, "Failed to write config file: %s (%s)"},
    {M::LauncherMissing, 3012, K::StoppingError, "Could not find launcher file: %s"},
    {M::RuntimeMissing, 3012, K::StoppingError, "Could not find runtime file: %s"},
    {M::OldStubNotDeleted, 3012, K::StoppingError, "Could not delete old patch stub file: %s"},
    {M::LauncherCopyFailed, 3013, K::StoppingError, "Could not copy launcher to patch stub: %s -> %s"},
    {M::EngineDecryptFailed, 3013, K::StoppingError, "Failed to decrypt patch engine file: %d"},
    {M::PatchExecutableOpenFailed, 3013, K::StoppingError, "Failed to open patch executable: %s"},
    {M::EngineAddFailed, 3013, K::StoppingError, "Failed to add patch engine file to archive header: %s"},
    {M::DataMarkerFailed, 3014, K::StoppingError, "Could not add the data marker to the archive header"},
    {M::EngineSizeFailed, 3014, K::StoppingError, "Could not add the patch engine size to the archive header"},
    {M::FinalCopyFailed, 3040, K::StoppingError, "Failed to copy patch stub to final executable"},
    {M::FinalSizeFailed, 3040, K::StoppingError, "Failed to append patch executable size to final executable"},
    {M::FinalArchiveFailed, 3040, K::StoppingError, "Failed to append patch archive to final executable"},
    {M::FinalTooLarge, 3040, K::StoppingError, "Patch executable is larger than 4 GB"},
    {M::PluginNotAvailable, 3051, K::StoppingError, "Error: Plugin \"%s\" is not available"},
    {M::PluginLibraryMissing, 3051, K::StoppingError, ""},
    {M::ScriptError, 3100, K::StoppingError, "Script Error: %s, Line=%d] Error Detail: [%s] in [%s]"},
    {M::NotEnoughVersions, 3150, K::StoppingError, "Not Enough versions in project."},
    {M::NoKeyFiles, 3151, K::StoppingError, "No key files found in version: %s"},
    {M::NoFilesInVersion, 3152, K::StoppingError, "No files included in version: %s"},
    {M::VersionAnalysisFailed, 3200, K::StoppingError, "%sError Analyzing versions"},
    {M::DiffStageFailed, 3210, K::StoppingError, "%s"},
    {M::TopBannerNoImage, 7000, K::Warning, "Screen \"%s\" uses top banner style but no image file specified"},
    {M::SideBannerNoImage, 7001, K::Warning, "Screen \"%s\" uses side banner style but no image file specified"},
    {M::VersionAnalysisWarning, 7200, K::Warning, "%s"},
    {M::DiffStageWarning, 7210, K::Warning, "%s"},
    {M::ManifestNotSupported, 7250, K::Warning,
     "Warning: Writing manifest to executable only supported on Windows 2000 and greater. Manifest will not be "
     "updated."},
    {M::ManifestWriteFailed, 7260, K::Warning, "Warning: Failed to write permissions manifest to patch."},
    {M::CodeSignToolMissing, 7270, K::StoppingError, "Code sign tool executable does not exist: %s\r\n"},
    {M::CodeSignCertificateMissing, 7271, K::StoppingError, "Code signing certificate file does not exist: %s\r\n"},
    {M::CodeSignCertificateUndefined, 7271, K::StoppingError, "Code signing certificate not defined.\r\n"},
    {M::CodeSignKeyMissing, 7272, K::StoppingError, "Code sign private key file does not exist: %s\r\n"},
    {M::CodeSignKeyUndefined, 7272, K::StoppingError, "Code sign private key not defined.\r\n"},
    {M::CodeSignOutputMissing, 7273, K::StoppingError, "Code sign output file does not exist: %s\r\n"},
    {M::CodeSignToolFailed, 7274, K::StoppingError, "Execute program error executing code signing tool - %d (%d)\r\n"},
    {M::ResourceReplaceNotSupported, 7280, K::Warning,
     "Skipped - Resource replacement not supported on build operating system."},
    {M::VersionResourceFailed, 7281, K::StoppingError, "Version resource replacement failed. %s"},
    {M::IconResourceFailed, 7282, K::StoppingError, "Icon resource replacement failed. %s"},
    {M::FolderRefFileSkipped, 7500, K::Warning,
     "File Skipped - Folder reference source file already exists in file list: \"%s%s\""},
    // What the folder listing left out, and why, in the listing's words.
    {M::FolderRefFileLeftOut, 7501, K::Warning, "File Skipped - %s"},
};

} // namespace

// Scans the rows from the top and returns the first with this id, so a second row with the same id
// would never be reached here. The reference points into static data and stays valid for the whole
// run.
const BuildMessageRow& GetBuildMessageRow(BuildMessage id) {
    for (const BuildMessageRow& row : kRows)
        if (row.id == id) return row;
    // An id without a row gets the Cancelled row, code 1000, so the caller always has a valid
    // reference. A new id therefore needs its row, or it would be reported as a cancellation.
    return kRows[0];
}

// Gives the rows in table order for callers that walk all of them; count is only written, so its
// earlier value does not matter.
const BuildMessageRow* GetBuildMessageTable(size_t& count) {
    // The count is worked out from the array itself, so it follows when rows are added or removed.
    // This works only where kRows is visible as an array, not through the returned pointer.
    count = sizeof(kRows) / sizeof(kRows[0]);
    return kRows;
}

// Formats in two passes, first measuring and then writing, so the result has no fixed length
// limit. The arguments must match the format as for printf; a std::string has to be passed as
// c_str(), since nothing converts it here.
std::string FormatBuildText(const char* format, ...) {
    va_list args, copy;
    va_start(args, format);
    // Each pass uses up the argument list it is given, so the measuring pass works on a copy and
    // args stays unread for the writing pass.
    va_copy(copy, args);
    // With a null buffer of size 0 nothing is written and the length without the closing zero
    // comes back: ">> %d files excluded from build" with 12 gives 31.
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string out;
    // A length of 0 or a negative one, which means a formatting error, skips the writing and
    // leaves the result empty.
    if (n > 0) {
        // One byte more than the length, because vsnprintf also writes a closing zero: 32 bytes
        // for a text of 31. Without it the last character would be cut off.
        std::vector<char> buf(static_cast<size_t>(n) + 1);
        std::vsnprintf(buf.data(), buf.size(), format, args);
        // Only the n characters are taken, which keeps the closing zero out of the string.
        out.assign(buf.data(), static_cast<size_t>(n));
    }
    // Placed after the branch so that the empty result ends the argument list too.
    va_end(args);
    return out;
}
