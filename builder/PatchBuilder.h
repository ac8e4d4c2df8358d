#pragma once
// The builder frame and the build driver. One object runs one build: it
// holds the build copy of the project, the texts and counters of the build
// log and the hooks through which the front-ends show the build (log
// lines, cancellation, message pumping, progress). Build() runs the steps
// in a fixed order and stops at the first one that returns an error;
// whatever happens it deletes its temporary files, logs the final line and
// writes the build log.
//
// Steps of work that is not in this program yet are virtual operations
// whose stand-ins stop the build with error 2099 naming the step.

#include "builder/BuildErrors.h"
#include "builder/BuildRequest.h"
#include "builder/BuildTempFolder.h"
#include "builder/EmbeddedFontCollection.h"
#include "builder/VersionResourceInfo.h"
#include "builder/WorkerPool.h"
#include "core/QXEvent.h"
#include "core/SpooledText.h"
#include "project/BuildConfigList.h"
#include "project/DesignTimeConstants.h"
#include "project/PatchVersion.h"
#include "project/ProjectData.h"
#include "project/SessionVarManager.h"
#include "project/SetupFileData.h"
#include "scripting/GlobalIncludeLuaFile.h"
#include "settings/DuringInstallingScreenData.h"
#include "settings/ImageInfo.h"

#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

class CDiffProgress;
class CKLNLanguageFile;
class CKLNLanguageMap;
class CKLNScreenBase;
class CMemFile;
class CProgressBarSink;
class CZipArchiveWriter;
class IBuildDocument;

class CPatchBuilder {
public:
    // Log levels.
    static constexpr int kLogStatus = 0;
    static constexpr int kLogDetail = 1;
    static constexpr int kLogError = 2;
    static constexpr int kLogWarning = 3;

    // document: the open project; nullptr when there is none (Build then
    // answers 1010 at once).
    explicit CPatchBuilder(IBuildDocument* document = nullptr);
    virtual ~CPatchBuilder();
    CPatchBuilder(const CPatchBuilder&) = delete;
    CPatchBuilder& operator=(const CPatchBuilder&) = delete;

    // Runs the whole build: 0 when the patch was built, else the number of
    // the error that stopped it (1000: cancelled).
    int32_t Build(CBuildRequest* request);

    // ---- Hooks of the front-ends.
    // Appends the text and CR LF to LogText; a status line (level 0) also
    // becomes StatusText.
    virtual void Log(const std::string& text, int level);
    // Counts, logs "Warning %d: %s" at level 3 and adds the entry (status
    // line, CR LF, numbered line, two CR LF) to WarningsText.
    virtual void Warning(const std::string& text, int32_t number);
    // The same with ErrorCount, "Error %d: %s" at level 2 and ErrorsText.
    virtual void Error(const std::string& text, int32_t number);
    virtual bool IsCancelled();
    virtual void PumpMessages();
    virtual void SetProgressRange(int32_t steps);
    virtual void StepProgress();
    virtual void LogDetail(const std::string& text);
    // Logs "> Setup segment created: %s" and lists the path in CreatedFiles.
    virtual void ReportSegmentCreated(const std::string& path);
    virtual void SetStageText(const std::string& text);
    // Empties the build copy and the texts; the counters and Request stay.
    virtual void ResetBuildData();

    // Reports a row of the error table with its arguments through Error or
    // Warning; answers the row's number.
    template <class... Args>
    int32_t Report(BuildMessage id, const Args&... args) {
        const BuildMessageRow& row = GetBuildMessageRow(id);
        return ReportText(row, FormatBuildText(row.text, CArg(args)...));
    }

    // The cancellation poll: pumps, then asks IsCancelled. When cancelled
    // and the step has no error yet (result 0), records 1000 and answers
    // it; otherwise answers the result unchanged.
    int32_t PollCancel(int32_t result);

    // ---- Steps of the driver, in its order.
    virtual int32_t SnapshotDocument(CMemFile& memFile);
    virtual int32_t LoadBuildCopy(CMemFile& memFile);
    // Reverses Versions (the document keeps them oldest first).
    virtual void ReverseVersionOrder();
    virtual int32_t ReadUnattendedConstants();
    // Each version's BuildEnabled: the request's configuration lists its
    // name (case-sensitive). Nothing without a configuration.
    virtual void MarkVersionsInBuild();
    virtual int32_t LocateBuildConfiguration();
    virtual int32_t PreBuildChecks();
    virtual int32_t VerifyVersionFiles(CPatchVersion::FileList& files, const std::string& versionName);
    // Starts a pre- or post-build program (never through a shell); its
    // outcome is not judged.
    virtual void RunBuildProgram(const std::string& program, const std::string& arguments, bool wait);
    virtual int32_t ExpandFolderReferences();
    virtual int32_t ExcludeFilesByConfiguration();
    virtual int32_t ExcludeGlobalScripts();
    virtual int32_t IncludeGlobalScripts();
    // A non-empty runtimePath replaces the runtime of the build.
    virtual int32_t ChooseRuntimeAndManifest(std::string& runtimePath);
    virtual int32_t AssemblePatchStub(const std::string& launcherPath, const std::string& runtimePath,
                                      const std::string& stubPath, const std::string& tempFolder);
    virtual int32_t GatherPrimerFiles(CZipArchiveWriter* writer);
    virtual int32_t IncludeActionPlugins(CZipArchiveWriter* writer);
    virtual int32_t CollectFonts();
    virtual int32_t BuildImageFiles(const std::string& tempFolder);
    // Adds the converted file of every image that has one to the archive,
    // polling after each.
    virtual int32_t AddImagesToArchive(CZipArchiveWriter* writer);
    virtual int32_t ScanLegacyFiles();
    virtual int32_t AnalyzeVersions();
    virtual int32_t CheckVersionCount();
    virtual int32_t CreateDiffFiles(CZipArchiveWriter* writer);
    // Reads the messages file of every language into LanguageFiles; a
    // language without a readable one gets the default language's texts.
    virtual int32_t ProcessLanguages(const std::string& tempFolder);
    // Keeps of DuringScreens only the progress screen the patch can show.
    virtual int32_t CheckUnusedProgressScreens();
    // Stage 1: a new archive at archivePath, at level 9, holding the
    // writer's files under bare names; an empty password: no encryption.
    virtual int32_t CompressArchive(CZipArchiveWriter* writer, const std::string& archivePath,
                                    const std::string& password);
    // Every version after the first (the newest) keeps only its key files.
    virtual int32_t PruneOlderVersions();
    virtual int32_t WriteConfigurationFile(const std::string& path);
    // Stage 2: the configuration file added to the archive, unencrypted.
    virtual int32_t AddConfigurationFile(const std::string& archivePath, const std::string& configPath);
    // The stub, the total size and the archive, signed when the build
    // configuration asks, replace outputPath only once all of it succeeded.
    virtual int32_t AssembleFinalExecutable(const std::string& stubPath, const std::string& archivePath,
                                            const std::string& outputPath);
    // Signs the assembled patch at path when the configuration asks: 0 or
    // the signing step's error.
    int32_t SignFinalExecutable(const std::string& path);
    virtual int32_t CodeSignFile(const std::string& path);
    // The build log file; true when one was written.
    virtual bool WriteBuildLog();

    // Build copy.
    // Expands the design-time constants in the configuration's texts, the
    // versions, the screens, the project events and settings, the session
    // variables and the global script names. 0, 1010 without a
    // configuration, 1000 when cancelled.
    virtual int32_t ExpandDesignTimeConstants(CBuildConfig* config);
    // Sorts the list by InstallOrder, keeping the order of equal ones.
    virtual int32_t OrderFileList(CPatchVersion::FileList& list);
    // Inserts behind the last entry whose InstallOrder is not greater, or at
    // the head.
    virtual void InsertOrdered(CPatchVersion::FileList& list, std::unique_ptr<CSetupFileData> entry);
    // The name, expanded by DesignTimeConstants, equals one of the names
    // expanded the same way.
    bool ContainsExpandedName(const std::string& name, const std::vector<std::string>& names) const;
    // The build's own copy of the request's configuration (made with the
    // build copy); the document's configuration is never changed.
    std::unique_ptr<CBuildConfig> BuildConfigCopy;
    CDesignTimeConstants DesignTimeConstants;

    // Pre-build and script checks.
    virtual int32_t CheckScreenListScripts(std::vector<std::unique_ptr<CKLNScreenBase>>& screens,
                                           const std::string& label);
    virtual int32_t CheckEventScripts(CQXEventList* events, const std::string& location);
    // Compiles the script as a chunk named by the label, without running
    // it; 3100 when it does not compile.
    virtual int32_t CheckScript(const std::string& script, const std::string& label);
    virtual int32_t CheckVersionContents();

    // The clock of the log's dates and the build time.
    virtual std::time_t CurrentTime() const;

    // The log file's content as it is written; the same in pieces to the
    // sink (false when the sink refused one).
    std::string ComposeBuildLog() const;
    bool ComposeBuildLog(const std::function<bool(std::string_view)>& sink) const;
    // The private temporary folder of the running build; empty before it
    // is made or when it could not be.
    const std::string& GetTempFolder() const { return m_tempFolder; }

    const std::string& GetWarningsText() const { return WarningsText; }
    const std::string& GetErrorsText() const { return ErrorsText; }
    std::string GetLogText() const { return LogText.str(); }
    const std::string& GetLogFilePath() const { return LogFilePath; }

    // ---- Members.
    IBuildDocument* Document = nullptr;  // not owned
    CUnattendedBuildMode Unattended;

    // The build copy.
    std::vector<std::unique_ptr<CPatchVersion>> Versions;
    std::unique_ptr<CProjectData> ProjectData;  // never null
    std::vector<std::unique_ptr<CKLNScreenBase>> BeforeScreens;
    std::vector<std::unique_ptr<CKLNScreenBase>> AfterScreens;
    CSessionVarManager SessionVariables;
    CBuildConfigList BuildConfigurations;
    std::vector<std::unique_ptr<CKLNLanguageMap>> Languages;
    std::vector<std::unique_ptr<CKLNLanguageFile>> LanguageFiles;
    std::vector<std::unique_ptr<CSetupFileData>> LegacyFiles;

    int32_t WarningCount = 0;
    int32_t ErrorCount = 0;
    CBuildRequest* Request = nullptr;  // not owned
    std::vector<std::string> CreatedFiles;
    std::vector<std::string> TempFiles;
    // The lines logged, spooled to a scratch file beyond a part.
    CSpooledText LogText;
    std::string StatusText;
    std::string WarningsText;
    std::string ErrorsText;
    std::string LogFilePath;
    CDiffProgress* DiffProgress = nullptr;          // not owned
    CProgressBarSink* MainProgressBar = nullptr;    // not owned
    CProgressBarSink* SecondProgressBar = nullptr;  // not owned
    int32_t* AbortFlag = nullptr;                   // not owned
    // Threads for the diff stage and the archive's compression (1: all on
    // the build's own thread).
    unsigned BuildThreads = BuildThreadCount();
    std::vector<std::string> DiffFiles;
    uint32_t ManifestWanted = 0;
    std::string ManifestPath;

    // Patch stub, configuration file and final executable.
    // The build copy's parts that the configuration file carries besides
    // the members above.
    CGlobalIncludeScriptList GlobalIncludeScripts;
    CDuringInstallingScreenData DuringScreens;
    CEmbeddedFontCollection EmbeddedFonts;
    CImageInfoList Images;
    // The stub's version resource and icon: 0, 7281 or 7282.
    virtual int32_t InsertVersionResource(const std::string& stubPath);
    // The resource replacement calls (a seam for tests).
    virtual int ResourceReplaceSupported();
    virtual int ReplaceStubVersionResources(const std::string& stubPath, const VersionResourceInfo& info,
                                            std::string& errorText);
    virtual int ReplaceStubIcon(const std::string& stubPath, const std::string& iconPath, std::string& errorText);
    // Appends the source file to the end of the target in 32768-byte
    // chunks, stepping the progress once per chunk: 0, or 1 on failure.
    virtual int32_t AppendFileToFile(const std::string& source, const std::string& target);
    // The version record the configuration's resource texts make.
    VersionResourceInfo MakeVersionResourceInfo() const;

    // Primer files, plugins, fonts and images.
    // The file messages of a scrolling-text screen: each existing file goes
    // to the writer and the primer list, and its message is rewritten to
    // name the file in the patch's launch folder.
    // 0, or the name clash of AddGatheredFile.
    int32_t CollectScrollingTextFiles(CKLNScreenBase* screen, CZipArchiveWriter* writer);
    // Lists path in the writer unless that file is listed already: 0, or
    // the stopping error 2058 naming both files when another file has the
    // same bare name in any letter case (the patch stores bare names, and
    // on its target names that differ only in case are one file).
    int32_t AddGatheredFile(CZipArchiveWriter* writer, const std::string& path);
    // Appends a primer file named by the path's bare file name.
    void AddPrimerFileEntry(const std::string& path);
    // The support files that the plugin library names; 3051 when the
    // library is gone, 1033 for a missing support file.
    virtual int32_t AddPluginSupportFiles(const std::string& libraryPath, CZipArchiveWriter* writer);
    virtual int32_t CollectScreenFonts(const CKLNScreenList* screens);
    // The screens' pictures into Images; widest and tallest grow to the
    // largest screen size met.
    virtual int32_t CollectScreenImages(CKLNScreenList* screens, const std::string& label, int32_t& widest,
                                        int32_t& tallest);

protected:
    // Stops with error 2099 naming the step.
    int32_t StandIn(const char* step);
    CBuildConfig* Config() const;

private:
    template <class T>
    static auto CArg(const T& value) {
        if constexpr (std::is_same_v<T, std::string>) return value.c_str();
        else return value;
    }
    int32_t ReportText(const BuildMessageRow& row, const std::string& text);
    void AddEntry(std::string& block, const char* label, const std::string& text, int32_t number);
    int32_t RunSteps(CMemFile& memFile, std::time_t startTime);
    // Shows the stage's text and notes when it began.
    void EnterStage(int stage);
    // QUORVANE_BUILD_TIMES=FILE: each stage's wall seconds into FILE.
    void WriteStageTimes(double total) const;
    int32_t MakeTempFolder();
    void LogSummary(std::time_t startTime);
    void CleanUp();
    std::string ExpandForConfig(const std::string& text) const;
    // An archive stage's answer: 0, the cancellation, or the stage's error
    // after the writer's own text.
    int32_t ArchiveResult(const CZipArchiveWriter& writer, int code, BuildMessage failed);

    std::string m_launcherPath;
    std::string m_runtimePath;
    std::string m_tempFolder;
    CBuildTempFolder m_tempArea;  // holds m_tempFolder's lock while the build runs
    std::string m_stubPath, m_archivePath, m_configPath, m_outputPath;
    // The archive writer of stage 1, made by Build for the run.
    std::unique_ptr<CZipArchiveWriter> m_firstWriter;
    std::chrono::steady_clock::time_point m_buildStarted;
    std::vector<std::pair<int, double>> m_stageStarts;  // stage, seconds from the start
};

// "Stage %d of %d - %s" of the seven stages.
std::string FormatStageText(int stage);
// One line of the summary's list of created files, by size.
std::string FormatCreatedFileLine(const std::string& path, uint32_t size);
// Elapsed seconds as "%H:%M:%S" (hours beyond 23 keep counting).
std::string FormatDuration(int64_t seconds);

// Pre-build and script checks.
// Splits a Lua load message ("[string \"label\"]:12: text"): the line
// number, the text behind it (leading colons and blanks removed) and that
// line of the script (split at CR LF, leading white space removed). The
// chunk name ends at the first "\"]:" followed by a digit, so a "]" in the
// label does no harm. No such end: line 0 and both texts empty.
void ParseScriptError(const std::string& message, const std::string& script, int& line, std::string& detail,
                      std::string& sourceLine);
