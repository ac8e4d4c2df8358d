/*
 * Runs a patch build from start to finish. Build sets up the paths, the clock and the archive
 * writer, RunSteps goes through seven stages, and Build then cleans up and writes the log whether
 * or not the steps succeeded. Steps answer 0 or a message number, and a nonzero answer ends the
 * run, except for one step where only a cancellation counts. Messages gather in LogText, with
 * warnings and errors also kept in blocks of their own for the end of the log. Temporary paths go
 * into TempFiles, which CleanUp empties from the disk after the writer is gone.
 */
#include "builder/PatchBuilder.h"

#include "builder/BuildDocument.h"
#include "builder/OrderedBatches.h"
#include "builder/CodeSigning.h"
#include "builder/VersionAnalyzer.h"
#include "builder/ZipArchive.h"
#include "core/CreateDirectoryPath.h"
#include "core/GuidString.h"
#include "core/MemFile.h"
#include "core/ProcessLauncher.h"
#include "core/ProjectContext.h"
#include "core/TimeFormat.h"
#include "platform/AddressSpace.h"
#include "platform/FileAttributes.h"
#include "platform/HostFile.h"
#include "platform/StatusCache.h"
#include "platform/TempFiles.h"
#include "platform/WinPathString.h"
#include "project/PreferencesData.h"
#include "screens/KLNLanguageFile.h"
#include "screens/KLNLanguageMap.h"
#include "screens/KLNScreenBase.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace qv::platform;

namespace {

// Indexed by stage number less one. The count of 7 is also written out in FormatStageText, so a
// stage added here must be added there and to the EnterStage calls in RunSteps.
const char* const kStageNames[7] = {
    "Initializing Data", "Verifying Files", "Expanding Folder References", "Analyzing Versions",
    "Creating Diff Files", "Compressing Files", "Creating Patch Executable",
};


} // namespace

// The stage must be 1 to 7, as it picks the table entry one lower: 4 reads entry 3 and gives
// "Stage 4 of 7 - Analyzing Versions".
std::string FormatStageText(int stage) {
    return FormatBuildText("Stage %d of %d - %s", stage, 7, kStageNames[stage - 1]);
}

// Picks the unit by size. The KB figure is an integer division and so rounds down, which is why
// the exact bytes follow it: 1536 gives "1 KB (1536 bytes)", while 1572864 is past the KB limit
// and gives "1.50 MB (1572864 bytes)".
std::string FormatCreatedFileLine(const std::string& path, uint32_t size) {
    if (size < 1024) return FormatBuildText("> %s  - %u bytes", path.c_str(), size);
    if (size < 1048576) return FormatBuildText("> %s - %u KB (%u bytes)", path.c_str(), size / 1024, size);
    return FormatBuildText("> %s - %2.2f MB (%u bytes)", path.c_str(), size / 1048576.0, size);
}

// Hours are not wrapped at a day, and minutes and seconds are taken modulo 60: 3725 seconds is 1
// hour, 62 % 60 = 2 minutes and 5 seconds, so "01:02:05". A negative span, possible when the wall
// clock is set back during a build, counts as zero.
std::string FormatDuration(int64_t seconds) {
    if (seconds < 0) seconds = 0;
    return FormatBuildText("%02lld:%02d:%02d", static_cast<long long>(seconds / 3600),
                           static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
}

CPatchBuilder::CPatchBuilder(IBuildDocument* document)
    : Document(document), ProjectData(std::make_unique<CProjectData>()) {
    ResetBuildData();
}

CPatchBuilder::~CPatchBuilder() { ResetBuildData(); }

// ---- Hooks ---------------------------------------------------------------

void CPatchBuilder::Log(const std::string& text, int level) {
    LogText += text;
    LogText += "\r\n";
    // Only status lines replace StatusText, so it names the step in progress until the next status
    // line; AddEntry puts it at the head of each warning and error.
    if (level == kLogStatus) StatusText = text;
}

// Each entry is the current status line, then the numbered message, then a blank line, so a reader
// of the error block can tell which step it came from without searching the log.
void CPatchBuilder::AddEntry(std::string& block, const char* label, const std::string& text, int32_t number) {
    block += StatusText;
    block += "\r\n";
    block += FormatBuildText("%s %d: %s", label, number, text.c_str());
    block += "\r\n\r\n";
}

// The message goes to two places: the running log, in its order among the other lines, and the
// block that ComposeBuildLog appends at the end. The count decides whether that block is written.
void CPatchBuilder::Warning(const std::string& text, int32_t number) {
    ++WarningCount;
    Log(FormatBuildText("Warning %d: %s", number, text.c_str()), kLogWarning);
    AddEntry(WarningsText, "Warning", text, number);
}

void CPatchBuilder::Error(const std::string& text, int32_t number) {
    ++ErrorCount;
    Log(FormatBuildText("Error %d: %s", number, text.c_str()), kLogError);
    AddEntry(ErrorsText, "Error", text, number);
}

// As defined here nothing cancels, so PollCancel hands its argument back unchanged.
bool CPatchBuilder::IsCancelled() { return false; }
void CPatchBuilder::PumpMessages() {}
void CPatchBuilder::SetProgressRange(int32_t) {}
void CPatchBuilder::StepProgress() {}
void CPatchBuilder::LogDetail(const std::string& text) { Log(text, kLogDetail); }

// Besides logging, this records the path in CreatedFiles, the list from which LogSummary prints
// the files and their sizes.
void CPatchBuilder::ReportSegmentCreated(const std::string& path) {
    Log("> Setup segment created: " + path, kLogDetail);
    CreatedFiles.push_back(path);
}

void CPatchBuilder::SetStageText(const std::string&) {}

// Drops what a build loaded or gathered. ProjectData is replaced by a new object, not set to null,
// because RunSteps reads it without a check in places. Pointers taken from it or from Config()
// before the call must not be used after it.
void CPatchBuilder::ResetBuildData() {
    Versions.clear();
    BeforeScreens.clear();
    AfterScreens.clear();
    LegacyFiles.clear();
    Languages.clear();
    LanguageFiles.clear();
    ProjectData = std::make_unique<CProjectData>();
    SessionVariables.RemoveAll();
    BuildConfigurations.RemoveAll();
    // With the copy gone, Config() falls back to the configuration named by the request.
    BuildConfigCopy.reset();
    DuringScreens.Reset();
    GlobalIncludeScripts.RemoveAll();
    DesignTimeConstants.RemoveAll();
    LogText.clear();
    StatusText.clear();
    WarningsText.clear();
    ErrorsText.clear();
    LogFilePath.clear();
    ManifestWanted = 0;
    ManifestPath.clear();
    EmbeddedFonts.Clear();
    Images.RemoveAll();
}

// Gives back the row's number for warnings as well as errors, so a step can report and return in
// one statement; a caller that wants to go on after a warning has to ignore the answer.
int32_t CPatchBuilder::ReportText(const BuildMessageRow& row, const std::string& text) {
    if (row.kind == BuildMessageKind::Warning) Warning(text, row.number);
    else Error(text, row.number);
    return row.number;
}

// Messages are pumped first, so that a cancel waiting in the queue can be seen by the test after
// it. A result that is already nonzero is kept: a failure is not replaced by the cancellation, and
// no second message is reported for it.
int32_t CPatchBuilder::PollCancel(int32_t result) {
    PumpMessages();
    if (IsCancelled() && result == 0) return Report(BuildMessage::Cancelled);
    return result;
}

int32_t CPatchBuilder::StandIn(const char* step) { return Report(BuildMessage::StepNotAvailable, step); }

// The build's own copy wins once it exists; before that the request's configuration is used. The
// answer may be null, and the caller does not own it.
CBuildConfig* CPatchBuilder::Config() const {
    if (BuildConfigCopy) return BuildConfigCopy.get();
    return Request ? Request->BuildConfig : nullptr;
}

std::time_t CPatchBuilder::CurrentTime() const { return std::time(nullptr); }

// Without a configuration or a document the text comes back as it was, constants unexpanded.
std::string CPatchBuilder::ExpandForConfig(const std::string& text) const {
    CBuildConfig* config = Config();
    return (config && Document) ? Document->ExpandDesignTimeConstants(*config, text) : text;
}

// ---- Steps whose work is in this program -----------------------------------

void CPatchBuilder::ReverseVersionOrder() { std::reverse(Versions.begin(), Versions.end()); }

// A version takes part only if its name is in the configuration's list, matched exactly. Flags are
// set both ways, so a version missing from the list is switched off; with no configuration they
// stay as loaded.
void CPatchBuilder::MarkVersionsInBuild() {
    CBuildConfig* config = Config();
    if (!config) return;
    for (auto& version : Versions) {
        const auto& names = config->VersionsInBuild;
        version->BuildEnabled = std::find(names.begin(), names.end(), version->VersionName) != names.end();
    }
}

int32_t CPatchBuilder::PruneOlderVersions() {
    int32_t result = 0;
    // Starts at 1: the version at index 0 keeps its whole file list, so the order settled early in
    // RunSteps decides which one that is. From the others, files with a zero Key are erased and
    // the rest keep their order.
    for (size_t i = 1; i < Versions.size() && result == 0; ++i) {
        auto& files = Versions[i]->Files;
        files.erase(std::remove_if(files.begin(), files.end(), [](const auto& f) { return !f->Key; }), files.end());
        result = PollCancel(result);
    }
    return result;
}

// The program's outcome is not passed on, so a failing pre-build or post-build program does not
// fail the build. The callback lets messages be handled through PumpMessages during the launch.
void CPatchBuilder::RunBuildProgram(const std::string& program, const std::string& arguments, bool wait) {
    RunProcessAndWait(program, arguments, std::string(), wait, 1, nullptr, nullptr, [this] { PumpMessages(); });
}

int32_t CPatchBuilder::AnalyzeVersions() { return RunVersionAnalysis(*this); }

int32_t CPatchBuilder::CodeSignFile(const std::string& path) {
    if (!Config()) return StandIn("code signing");
    return CodeSignFileWithConfig(*this, *Config(), path);
}

// ---- The driver ----------------------------------------------------------------

int32_t CPatchBuilder::Build(CBuildRequest* request) {
    // Answered before any state is touched, and without a log entry.
    if (!Document) return 1010;
    Request = request;
    // Each path's status is read once for the whole build (what the build
    // writes by means of its own is named below, as its folders are known).
    qv::platform::ScopedStatusCache statuses;
    CMemFile memFile(32768);
    TempFiles.clear();
    m_tempFolder.clear();
    const std::string programFolder = qv::platform::StripTrailingBackslashes(GetProgramFolderPath());
    m_launcherPath = programFolder + "\\data\\w32wiz.da1";
    m_runtimePath = programFolder + "\\data\\w32wiz.da2";
    const std::time_t startTime = CurrentTime();
    m_firstWriter = std::make_unique<CZipArchiveWriter>();

    // Stage times use the steady clock, which a change of the system time cannot disturb. It must
    // be set before RunSteps, since EnterStage measures from it.
    m_buildStarted = std::chrono::steady_clock::now();
    m_stageStarts.clear();
    int32_t result = RunSteps(memFile, startTime);
    // The writer was given an archive path in the temporary folder, so it is destroyed before
    // CleanUp deletes the files there.
    m_firstWriter.reset();
    WriteStageTimes(std::chrono::duration<double>(std::chrono::steady_clock::now() - m_buildStarted).count());

    Log("", kLogDetail);
    CleanUp();
    // Logged ahead of WriteBuildLog so that the closing line is in the file too. The outcome
    // follows the result and not the error count.
    Log(FormatBuildText("%s - %d Error(s), %d Warning(s)",
                        result == 0 ? "Build completed successfully" : "Build failed", ErrorCount, WarningCount),
        kLogDetail);
    WriteBuildLog();
    return result;
}

void CPatchBuilder::EnterStage(int stage) {
    // What the last stage freed goes back before the next one grows.
    qv::platform::ReturnFreeHeapPages();
    // Only the start is stored, in seconds since the build began; a stage's end is the start of
    // the next one.
    m_stageStarts.emplace_back(
        stage, std::chrono::duration<double>(std::chrono::steady_clock::now() - m_buildStarted).count());
    SetStageText(FormatStageText(stage));
}

void CPatchBuilder::WriteStageTimes(double total) const {
    const char* file = std::getenv("QUORVANE_BUILD_TIMES");
    if (!file || !*file) return;
    // A host path given by whoever runs the build; "stage N SECONDS" per
    // stage reached, then "total SECONDS".
    std::string text;
    char line[64];
    for (size_t i = 0; i < m_stageStarts.size(); ++i) {
        double end = i + 1 < m_stageStarts.size() ? m_stageStarts[i + 1].second : total;
        std::snprintf(line, sizeof line, "stage %d %.3f\n", m_stageStarts[i].first, end - m_stageStarts[i].second);
        text += line;
    }
    std::snprintf(line, sizeof line, "total %.3f\n", total);
    text += line;
    // Written beside the target and renamed over it only when complete, so a failed write leaves
    // no partial file under the real name.
    const std::string temp = std::string(file) + ".tmp";
    if (FILE* f = std::fopen(temp.c_str(), "wb")) {
        bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
        // The close is tested too, because buffered bytes may fail only then. It stands first in
        // the condition so that the file is closed even after a short write.
        ok = std::fclose(f) == 0 && ok;
        if (ok) std::rename(temp.c_str(), file);
        else std::remove(temp.c_str());
    }
}

int32_t CPatchBuilder::MakeTempFolder() {
    // One private folder per build, made exclusively and held for the run,
    // in the preferred temporary folder or else the system's; what ended
    // builds left in that area goes first.
    const std::string preferred = qv::platform::StripTrailingBackslashes(Document->GetPreferences().TempFilesFolder);
    // Stays empty on failure, which RunSteps and CleanUp test before they use it.
    m_tempFolder.clear();
    bool made = false;
    if (!preferred.empty()) {
        CreateDirectoryPath(preferred);
        // A preferred folder that cannot be made or used is no error by itself; the system's
        // folder is tried next, and only when both fail is a message reported.
        made = IsDirectory(preferred) && m_tempArea.Create(preferred);
    }
    const std::string system = qv::platform::StripTrailingBackslashes(qv::platform::GetTempFolder());
    if (!made) made = !system.empty() && m_tempArea.Create(system);
    if (!made) return Report(BuildMessage::NoTempPath);
    m_tempFolder = m_tempArea.Path();
    return 0;
}

int32_t CPatchBuilder::RunSteps(CMemFile& memFile, std::time_t startTime) {
    const PreferencesData& prefs = Document->GetPreferences();
    EnterStage(1);
    WarningCount = 0;
    ErrorCount = 0;

    // A failure here is held, not returned at once, so that the opening log lines and the autosave
    // still happen; it is returned after them.
    int32_t result = MakeTempFolder();
    qv::platform::ScopedStatusCache::LeaveUncached(m_tempFolder);

    Log("Starting build...", kLogStatus);
    Log(FormatLocalTimeC("%d-%b-%y  %I:%M:%S %p", CurrentTime()), kLogDetail);
    const std::string projectPath = Document->GetPathName();
    Log(projectPath.empty() ? std::string("Unsaved Document") : "Project file: " + projectPath, kLogDetail);
    for (const std::string& folder : m_tempArea.Removed())
        Log("Removed the temporary folder of an ended build: " + folder, kLogDetail);
    Log("", kLogDetail);

    if (!m_tempFolder.empty()) {
        m_stubPath = m_tempFolder + "\\_qx_qv2_patchstub.dat";
        m_archivePath = m_tempFolder + "\\_qx_qv2_patcharchive.dat";
        m_configPath = m_tempFolder + "\\_qx_qv2_patchbindata.dat";
        // Listed before any of them is written, so that CleanUp finds them however early the build
        // ends.
        TempFiles.push_back(m_stubPath);
        TempFiles.push_back(m_archivePath);
        TempFiles.push_back(m_configPath);
    }
    m_firstWriter->SetArchiveName(m_archivePath);
    m_firstWriter->SetCompressionLevel(9);
    m_firstWriter->SetStorePaths(false);
    // Passing result, not 0, keeps the temporary folder's failure from being lost.
    result = PollCancel(result);

    if (prefs.AutoSaveEnabled) {
        Log("Autosaving document", kLogDetail);
        // The entries' text is made on the build's threads.
        const CBatchRanges parts(BuildThreads, 1);
        Document->WriteAutoSaveCopy(parts.Ranges());
    }
    if (result) return result;

    Log("Updating screen themes", kLogStatus);
    Document->ApplyProjectTheme();

    if ((result = PollCancel(0))) return result;
    Log("Creating build copy of data", kLogStatus);
    if ((result = PollCancel(0))) return result;
    // Each pair stops at its first nonzero answer, which stays in result: the cancel check runs
    // only when the step succeeded. The same memFile goes from the snapshot to the load, so the
    // two must stay in this order.
    if ((result = SnapshotDocument(memFile)) || (result = PollCancel(0))) return result;
    if ((result = LoadBuildCopy(memFile)) || (result = PollCancel(0))) return result;

    // Must come before PruneOlderVersions, which treats index 0 differently from the rest.
    if (prefs.VersionOrder == 0) ReverseVersionOrder();
    if ((result = ReadUnattendedConstants())) return result;
    MarkVersionsInBuild();

    result = LocateBuildConfiguration();
    CBuildConfig* config = Config();
    m_outputPath = config ? qv::platform::StripTrailingBackslashes(config->OutputFolder) + "\\" + config->Filename : std::string();
    if (result) return result;
    // The archive library, the kept streams and the diff cache write there
    // on their own.
    if (config) qv::platform::ScopedStatusCache::LeaveUncached(ExpandForConfig(config->OutputFolder));
    if (ProjectData && ProjectData->CacheDiffFiles) qv::platform::ScopedStatusCache::LeaveUncached(ProjectData->CacheFolder);
    if ((result = PreBuildChecks())) return result;

    // Stage 2.
    EnterStage(2);
    int32_t fileCount = 0;
    for (auto& version : Versions) {
        fileCount += static_cast<int32_t>(version->Files.size());
        if ((result = PollCancel(0))) return result;
    }
    SetProgressRange(fileCount);
    for (auto& version : Versions) {
        // Versions left out by MarkVersionsInBuild are not verified, so the flags must be set
        // before this stage.
        if (version->BuildEnabled && (result = VerifyVersionFiles(version->Files, version->VersionName)))
            return result;
        if ((result = PollCancel(0))) return result;
    }
    if (config && !config->PreBuildProg.empty()) {
        Log("Running pre-build program: " + config->PreBuildProg, kLogStatus);
        RunBuildProgram(config->PreBuildProg, config->PreBuildCmdLine, config->PreBuildWait != 0);
    }

    // Stage 3.
    EnterStage(3);
    if ((result = ExpandFolderReferences())) return result;
    // Only its cancellation counts; no step runs after a cancellation.
    if ((result = ExcludeFilesByConfiguration()) == 1000 || (result = PollCancel(0))) return result;
    if ((result = ExcludeGlobalScripts())) return result;
    if ((result = IncludeGlobalScripts())) return result;

    std::string runtime;
    if ((result = ChooseRuntimeAndManifest(runtime))) return result;
    // An empty choice keeps the default runtime path set in Build. This has to be settled before
    // the stub is assembled from it.
    if (!runtime.empty()) m_runtimePath = runtime;
    if ((result = AssemblePatchStub(m_launcherPath, m_runtimePath, m_stubPath, m_tempFolder))) return result;

    // From here to stage 5 the same writer is handed from step to step; CompressArchive receives
    // it in stage 6, so whatever is to be packed with it must be added before then.
    if ((result = GatherPrimerFiles(m_firstWriter.get()))) return result;
    if ((result = IncludeActionPlugins(m_firstWriter.get()))) return result;
    if ((result = CollectFonts())) return result;
    if ((result = BuildImageFiles(m_tempFolder))) return result;
    if ((result = AddImagesToArchive(m_firstWriter.get()))) return result;

    if (ProjectData->DeleteLegacyFiles) {
        Log("Scanning for legacy files", kLogStatus);
        if ((result = ScanLegacyFiles())) return result;
    }

    // Stage 4.
    Log("Analyzing versions for differences", kLogStatus);
    EnterStage(4);
    if ((result = AnalyzeVersions())) return result;
    Log("Checking versions for errors", kLogStatus);
    if ((result = CheckVersionCount())) return result;

    // Stage 5.
    Log("Creating diff files", kLogStatus);
    EnterStage(5);
    if ((result = CreateDiffFiles(m_firstWriter.get()))) return result;
    if ((result = ProcessLanguages(m_tempFolder))) return result;
    if ((result = CheckUnusedProgressScreens())) return result;

    // Stage 6.
    Log("Compressing files", kLogStatus);
    EnterStage(6);
    std::string password;
    if (config && config->EncryptArchiveData) {
        // A new GUID string for each build. It is stored in ProjectData before
        // WriteConfigurationFile runs and passed to CompressArchive, so both see the same value.
        password = CGuidString().Create();
        ProjectData->ReservedText = password;
    }
    if ((result = CompressArchive(m_firstWriter.get(), m_archivePath, password))) return result;
    // Runs after the archive is compressed and before the configuration is written, so the file
    // lists are still whole for the one and pruned for the other.
    if ((result = PruneOlderVersions())) return result;
    if ((result = WriteConfigurationFile(m_configPath))) return result;
    // The configuration file is written only after compression, so it is added to the finished
    // archive as a separate step.
    if ((result = AddConfigurationFile(m_archivePath, m_configPath))) return result;

    // Stage 7.
    Log("Creating patch executable", kLogStatus);
    EnterStage(7);
    if ((result = AssembleFinalExecutable(m_stubPath, m_archivePath, m_outputPath))) return result;
    if (config && !config->PostBuildProg.empty()) {
        Log("Running post-build program: " + config->PostBuildProg, kLogStatus);
        RunBuildProgram(config->PostBuildProg, config->PostBuildCmdLine, config->PostBuildWait != 0);
    }

    // Reached only when every stage has succeeded; a build that stops early has no summary, just
    // the closing line from Build.
    LogSummary(startTime);
    return 0;
}

void CPatchBuilder::LogSummary(std::time_t startTime) {
    CBuildConfig* config = Config();
    LogDetail("\r\nBuild Summary:");
    LogDetail("Output folder: " +
              qv::platform::StripTrailingBackslashes(config ? ExpandForConfig(config->OutputFolder) : std::string()));
    LogDetail("Patch files created:");
    for (const std::string& path : CreatedFiles) {
        uint64_t size = 0;
        GetFileSize64(path, size);
        LogDetail(FormatCreatedFileLine(path, static_cast<uint32_t>(size)));
    }
    LogDetail("Total build time: " + FormatDuration(static_cast<int64_t>(CurrentTime() - startTime)));
}

void CPatchBuilder::CleanUp() {
    std::vector<std::string> folders;
    for (const std::string& path : TempFiles) {
        uint32_t attributes = qv::platform::GetFileAttributes(path);
        // A path whose attributes cannot be read is put with the folders, so no attempt is made to
        // delete it as a file.
        if (attributes == kInvalidFileAttributes || (attributes & kFileAttributeDirectory)) {
            folders.push_back(path);
            continue;
        }
        // Clears a read-only attribute, which would otherwise make Windows refuse the deletion.
        qv::platform::SetFileAttributes(path, kFileAttributeNormal);
        RemoveFile(path);
    }
    // Folders wait until the listed files are gone, since a folder must be empty to be removed.
    // The build's own folder comes after them, and the hold on the temporary area is released
    // last.
    for (const std::string& folder : folders) RemoveEmptyDirectory(folder);
    if (!m_tempFolder.empty()) RemoveEmptyDirectory(m_tempFolder);
    m_tempArea.Release();
}

// ---- The build log -------------------------------------------------------------

bool CPatchBuilder::ComposeBuildLog(const std::function<bool(std::string_view)>& sink) const {
    // The sink gets the log, then the errors, then the warnings, and the first false from it ends
    // the composing with false. A block is left out, heading included, when its count is zero.
    if (!LogText.ForEachPiece(sink) || !sink("\r\n")) return false;
    if (ErrorCount > 0 &&
        (!sink("\r\n--------- Errors ---------\r\n") || !sink(ErrorsText) || !sink("--------------------------\r\n")))
        return false;
    if (WarningCount > 0 && (!sink("\r\n--------- Warnings ---------\r\n") || !sink(WarningsText) ||
                             !sink("----------------------------\r\n")))
        return false;
    return true;
}

std::string CPatchBuilder::ComposeBuildLog() const {
    std::string out;
    ComposeBuildLog([&out](std::string_view piece) {
        out += piece;
        // This sink accepts every piece, so the answer of the other overload needs no check.
        return true;
    });
    return out;
}

bool CPatchBuilder::WriteBuildLog() {
    CBuildConfig* config = Config();
    if (!config) return false;
    // A path already set is used as it stands, and the preferences are not consulted. Otherwise
    // mode 0 writes no log, mode 2 uses the alternative folder and other modes use the output
    // folder.
    if (LogFilePath.empty()) {
        if (!Document) return false;
        const PreferencesData& prefs = Document->GetPreferences();
        if (prefs.BuildLogMode == 0) return false;
        std::string folder = qv::platform::StripTrailingBackslashes(
            ExpandForConfig(prefs.BuildLogMode == 2 ? prefs.BuildLogAltFolder : config->OutputFolder));
        // No folder: no file (never one at a root or in the current folder).
        if (folder.empty() || !CreateDirectoryPath(folder)) return false;
        std::string name = "Unsaved Project";
        const std::string project = Document->GetPathName();
        if (!project.empty()) {
            // Without a backslash the search gives npos, and npos + 1 wraps to 0, so the whole
            // path is the name. Only the last extension is cut: "C:\Work\App.v2.prj" gives
            // "App.v2".
            name = project.substr(project.find_last_of('\\') + 1);
            size_t dot = name.find_last_of('.');
            if (dot != std::string::npos) name.erase(dot);
        }
        LogFilePath = folder + "\\" + name + "_" + FormatLocalTimeC("%d-%m-%Y_%H-%M-%S", CurrentTime()) + ".txt";
    }
    // An existing file may be read-only, which could block its replacement.
    if (qv::platform::GetFileAttributes(LogFilePath) != kInvalidFileAttributes)
        qv::platform::SetFileAttributes(LogFilePath, kFileAttributeNormal);
    // Written in pieces: the log of a large product is tens of megabytes.
    if (!WriteFileAtomic(LogFilePath, [this](const qv::platform::ByteSink& sink) { return ComposeBuildLog(sink); })) {
        // Forgets the path, so that it does not name a log that was not written and a later call
        // works out a new one.
        LogFilePath.clear();
        return false;
    }
    return true;
}
