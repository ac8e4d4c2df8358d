/*
 * Runs the build's diff stage and turns its reports into the builder's log lines, progress steps
 * and error counts. CreateDiffFiles checks its inputs and hands over to RunBuildDiffStep, which
 * sets up the generator and engine from the project, generates the diffs and queues the resulting
 * patch files in the archive writer. While the stage works it calls back into Notify, IsCancelled
 * and Idle, which reach the builder through one pointer.
 */
#include "builder/BuildDiffGenerator.h"

#include "builder/BuildDocument.h"
#include "builder/BuildErrors.h"
#include "builder/WorkerPool.h"
#include "builder/ZipArchive.h"
#include "platform/WinPathString.h"
#include "project/PatchVersion.h"
#include "project/PreferencesData.h"
#include "project/ProjectData.h"
#include "project/SetupFileData.h"

#include <cstdio>

// Returns true on every path, also without a builder; a cancelled build is told to the stage
// through IsCancelled instead.
bool CBuildDiffGenerator::Notify(const std::string& text, int kind) {
    if (!m_builder)
        return true;
    switch (kind) {
    case kDiffDetail:
        if (m_verbose)
            m_builder->Log(" - " + text, CPatchBuilder::kLogDetail);
        break;
    case kDiffFileStart:
        // The range is set at the first file start, before the first step: with 40 entries in
        // Versions[0] it becomes 40, and with no such version 0. Steps are counted whether or not
        // the log is verbose.
        if (m_firstFile) {
            m_firstFile = false;
            size_t n = m_builder->Versions.empty() || !m_builder->Versions[0] ? 0 : m_builder->Versions[0]->Files.size();
            m_builder->SetProgressRange(static_cast<int32_t>(n));
        }
        if (m_verbose)
            m_builder->Log("\r\n> " + text, CPatchBuilder::kLogDetail);
        m_builder->StepProgress();
        break;
    case kDiffError:
        // A diff stopped because the build was cancelled is the
        // cancellation, which the step reports.
        if (!m_builder->IsCancelled())
            m_builder->Error(text, 3210);
        break;
    case kDiffWarning:
        m_builder->Warning(text, 7210);
        break;
    case kDiffHeading:
        if (m_verbose)
            m_builder->Log(text, CPatchBuilder::kLogDetail);
        break;
    default:
        break;
    }
    return true;
}

bool CBuildDiffGenerator::IsCancelled() { return m_builder && m_builder->IsCancelled(); }

void CBuildDiffGenerator::Idle() {
    if (m_builder)
        m_builder->PumpMessages();
}

int32_t RunBuildDiffStep(CPatchBuilder& builder, CZipArchiveWriter& writer, const PreferencesData* prefs) {
    CBuildDiffGenerator gen(&builder);
    // Without preferences the step logs in full.
    const bool verbose = prefs ? prefs->VerboseBuildLog != 0 : true;
    gen.SetVerbose(verbose);
    gen.SetPreferences(prefs);
    gen.SetUnattended(builder.Unattended.BuildMode);
    gen.SetPrivateFolder(builder.GetTempFolder());
    gen.SetThreads(builder.BuildThreads);
    if (builder.DiffProgress)
        gen.Engine().SetProgress(builder.DiffProgress);
    if (builder.SecondProgressBar)
        gen.SetProgressControl(builder.SecondProgressBar);

    const CProjectData& project = *builder.ProjectData;
    CDiffEngine& engine = gen.Engine();
    engine.SetMultipass(project.MPEnabled != 0 ? 1 : 0);
    engine.SetMultipassTimeLimit(project.MPThreshold * 1000);
    engine.SetMultipassPasses(project.MPPasses);
    engine.SetLowMemoryMode(project.LMOptimization == 1 ? 1 : 0);

    CPatchVersion* newest = builder.Versions.empty() ? nullptr : builder.Versions[0].get();
    std::string cacheFolder = project.CacheDiffFiles ? project.CacheFolder : std::string();
    int32_t result = 0;
    // A failed run answers the cancellation code when the build was cancelled, so that 3210 stands
    // for a real failure of the stage.
    if (!gen.GenerateAll(newest, project.CacheDiffFiles != 0, project.CacheCompFileSizes != 0, builder.DiffFiles,
                         cacheFolder))
        result = builder.IsCancelled() ? builder.PollCancel(0) : 3210;
    else if (verbose) {
        char line[128];
        std::snprintf(line, sizeof line, ">> Diff engine: %d diff files created in %.3f s", gen.EngineRuns(),
                      gen.EngineSeconds());
        builder.Log(line, CPatchBuilder::kLogDetail);
    }
    // A run in a folder of its own (caching off, or a cache that could not
    // be loaded) leaves nothing behind, also after a failure.
    if (!project.CacheDiffFiles || gen.WasTemporary())
        builder.TempFiles.insert(builder.TempFiles.end(), builder.DiffFiles.begin(), builder.DiffFiles.end());
    if (result != 0 || !newest)
        return result;

    for (auto& file : newest->Files) {
        for (auto& rec : file->Updates) {
            // The writer must get PatchFileName first, because the next line overwrites it with
            // its WinPathName form. A cancellation between records leaves the earlier ones already
            // converted and queued.
            writer.AddFile(rec->PatchFileName);
            rec->PatchFileName = qv::platform::WinPathName(rec->PatchFileName);
            if ((result = builder.PollCancel(result)) != 0)
                return result;
        }
        if ((result = builder.PollCancel(result)) != 0)
            return result;
    }
    return result;
}

// Needs a writer and a build configuration, otherwise it reports InvalidPointer (code 1010).
// Without a document the preferences are null.
int32_t CPatchBuilder::CreateDiffFiles(CZipArchiveWriter* writer) {
    if (!writer || !Config())
        return Report(BuildMessage::InvalidPointer);
    const PreferencesData* prefs = Document ? &Document->GetPreferences() : nullptr;
    return RunBuildDiffStep(*this, *writer, prefs);
}
