// The two archive stages of the build: the gathered files at level 9,
// under the build's password when there is one, then the configuration
// file added to that archive. The build's own writer leaves its archive
// open after the first, so that the second adds the file before the
// archive is written, once.

#include "builder/PatchBuilder.h"

#include "builder/ZipArchive.h"
#include "core/WindowSinks.h"

int32_t CPatchBuilder::CompressArchive(CZipArchiveWriter* writer, const std::string& archivePath,
                                       const std::string& password) {
    if (!writer)
        return Report(BuildMessage::InvalidPointer);
    writer->SetArchiveName(archivePath);
    writer->SetCompressionLevel(9);
    writer->SetStorePaths(false);
    if (MainProgressBar) {
        MainProgressBar->SetRange(0, 100);
        if (SecondProgressBar)
            SecondProgressBar->SetRange(0, 100);
        writer->SetProgressWindows(MainProgressBar, nullptr, SecondProgressBar);
    }
    // The writer shows no message boxes and zips hidden files like any other.
    writer->SetAbortFlag(AbortFlag);
    writer->SetPassword(!password.empty(), password);
    // Never merged into an archive an earlier run left at that path.
    writer->SetStartNew(true);
    // The entries are compressed on the build's threads; the front-end is
    // kept alive and asked for a cancellation on this one meanwhile.
    writer->SetThreads(BuildThreads);
    // Beside the diff cache, the entries' streams are kept for the next
    // build: an entry that did not change is not compressed again.
    const CProjectData* project = ProjectData.get();
    writer->SetStreamCache(project && project->CacheDiffFiles ? project->CacheFolder : std::string());
    writer->SetIdle([this] {
        PumpMessages();
        return !IsCancelled();
    });
    writer->SetLeaveOpen(writer == m_firstWriter.get());
    const int code = writer->Create();
    writer->SetProgressWindows(nullptr, nullptr, nullptr);
    writer->SetIdle(nullptr);
    return ArchiveResult(*writer, code, BuildMessage::CompressStage1Failed);
}

int32_t CPatchBuilder::AddConfigurationFile(const std::string& archivePath, const std::string& configPath) {
    // Added to what stage 1 compressed, at the default level, unencrypted,
    // and the archive written.
    CZipArchiveWriter* open = m_firstWriter.get();
    if (open && open->IsOpen() && open->ArchiveName() == archivePath) {
        if (MainProgressBar)
            open->SetProgressWindows(MainProgressBar, nullptr, SecondProgressBar);
        const int code = open->AddLastFile(configPath, CZipArchiveWriter().CompressionLevel());
        open->SetProgressWindows(nullptr, nullptr, nullptr);
        return ArchiveResult(*open, code, BuildMessage::CompressStage2Failed);
    }
    CZipArchiveWriter writer;
    writer.ClearFiles();
    writer.SetArchiveName(archivePath);
    writer.SetPassword(false, std::string());
    writer.SetAbortFlag(AbortFlag);
    writer.AddFile(configPath);
    // Added to what stage 1 wrote, at the default level, unencrypted.
    return ArchiveResult(writer, writer.Create(), BuildMessage::CompressStage2Failed);
}

int32_t CPatchBuilder::ArchiveResult(const CZipArchiveWriter& writer, int code, BuildMessage failed) {
    if (code == 0)
        return 0;
    if (IsCancelled())
        return Report(BuildMessage::Cancelled);
    if (!writer.LastError().empty())
        Log(writer.LastError(), kLogDetail);
    return Report(failed, code);
}
