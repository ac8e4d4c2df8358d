#pragma once
// The one table of build error and warning numbers and their texts. Every
// step reports through it (CPatchBuilder::Report); a text may hold printf
// conversions (%s, %d) filled by the caller's arguments.

#include <cstdint>
#include <string>

enum class BuildMessageKind {
    Error,         // counted; the build goes on
    StoppingError, // the step returns the number and the build stops
    Warning,       // counted; the build goes on
};

enum class BuildMessage {
    Cancelled,                 // 1000
    NoTempPath,                // 1001
    InvalidPointer,            // 1010
    InvalidVersionPointer,     // 1010
    MissingObject,             // 1010, no text
    GlobalIncludeLoadFailed,   // 1022
    ConstantsFileMissing,      // 1023
    OutputFolderEmpty,         // 1024
    OutputFolderNotCreated,    // 1024
    SetupNameEmpty,            // 1025
    SetupNameTooShort,         // 1025
    SetupNameNotExe,           // 1025
    UnattendedConstantsMissing,   // 1026
    UnattendedConstantsUnreadable,// 1027
    PluginSupportFileMissing,  // 1033
    PreBuildProgramMissing,    // 2001
    PostBuildProgramMissing,   // 2002
    NoLanguageFiles,           // 2040
    PrimerFileMissing,         // 2050
    FileMissing,               // 2051
    FileTooLargeForPatch,      // 2052
    GatheredNameClash,         // 2058
    ScreenImageMissing,        // 2053
    BackgroundImageMissing,    // 2054
    ConvertedImageSaveFailed,  // 2057
    NoDefaultLanguage,         // 2080
    DefaultLanguageNoMessages, // 2081
    DefaultMessagesUnreadable, // 2082
    CompressStage1Failed,      // 2091
    CompressStage2Failed,      // 2091
    StepNotAvailable,          // 2099
    ConfigFileOpenFailed,      // 3010
    ConfigFileWriteFailed,     // 3010
    LauncherMissing,           // 3012
    RuntimeMissing,            // 3012
    OldStubNotDeleted,         // 3012
    LauncherCopyFailed,        // 3013
    EngineDecryptFailed,       // 3013
    PatchExecutableOpenFailed, // 3013
    EngineAddFailed,           // 3013
    DataMarkerFailed,          // 3014
    EngineSizeFailed,          // 3014
    FinalCopyFailed,           // 3040
    FinalSizeFailed,           // 3040
    FinalArchiveFailed,        // 3040
    FinalTooLarge,             // 3040
    PluginNotAvailable,        // 3051
    PluginLibraryMissing,      // 3051, no text
    ScriptError,               // 3100
    NotEnoughVersions,         // 3150
    NoKeyFiles,                // 3151
    NoFilesInVersion,          // 3152
    VersionAnalysisFailed,     // 3200, the analyser's text first
    DiffStageFailed,           // 3210, the diff stage's text
    TopBannerNoImage,          // 7000
    SideBannerNoImage,         // 7001
    VersionAnalysisWarning,    // 7200
    DiffStageWarning,          // 7210
    ManifestNotSupported,      // 7250
    ManifestWriteFailed,       // 7260
    CodeSignToolMissing,       // 7270
    CodeSignCertificateMissing,    // 7271
    CodeSignCertificateUndefined,  // 7271
    CodeSignKeyMissing,        // 7272
    CodeSignKeyUndefined,      // 7272
    CodeSignOutputMissing,     // 7273
    CodeSignToolFailed,        // 7274
    ResourceReplaceNotSupported,   // 7280
    VersionResourceFailed,     // 7281
    IconResourceFailed,        // 7282
    FolderRefFileSkipped,      // 7500
    FolderRefFileLeftOut,      // 7501
};

struct BuildMessageRow {
    BuildMessage id;
    int32_t number;
    BuildMessageKind kind;
    const char* text;
};

// The row of a message.
const BuildMessageRow& GetBuildMessageRow(BuildMessage id);
// Every row, in table order.
const BuildMessageRow* GetBuildMessageTable(size_t& count);

// printf formatting of a table text (C strings and integers; the builder's
// Report passes std::string arguments as their C strings).
std::string FormatBuildText(const char* format, ...);
