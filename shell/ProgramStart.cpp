#include "shell/ProgramStart.h"

#include "core/XmlDocument.h"
#include "platform/AddressSpace.h"
#include "platform/HostFile.h"
#include "builder/DesignDocBuildDocument.h"
#include "builder/OrderedBatches.h"
#include "builder/WorkerPool.h"
#include "document/DesignDoc.h"
#include "shell/AppSettings.h"
#include "shell/CommandLineSwitches.h"
#include "shell/UnattendedBuild.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include <unistd.h>

namespace {

// Entries a task when the project is read on several threads.
constexpr size_t kEntryReadBatch = 256;

int Fail(std::FILE* err, int status, const std::string& message) {
    std::fprintf(err, "quorvane: %s\n", message.c_str());
    std::fflush(err);
    return status;
}

} // namespace

std::string ProjectPathProblem(const std::string& path) {
    std::string why = qv::platform::NonRegularFileReason(path);
    if (!why.empty()) return why;
    // A file this user may not read is said so before anything asks about
    // it: opened without blocking and closed at once, nothing read.
    const int fd = qv::platform::OpenRegularFileForReading(path, &why);
    if (fd < 0) {
        const int e = errno;
        // The path became something else since it was looked at.
        if (!why.empty() && why != std::strerror(e)) return why;
        std::string system = std::strerror(e);
        if (!system.empty()) system[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(system[0])));
        return "cannot be read (" + system + ")";
    }
    close(fd);
    uint64_t size = 0;
    if (qv::platform::GetFileSize64(path, size) && size > CXmlDocument::kMaxTextSize)
        return "is too large to be a project (" + std::to_string(size) + " bytes; a project has at most " +
               std::to_string(CXmlDocument::kMaxTextSize) + ")";
    return {};
}

std::string ProjectPathMessage(const std::string& path, const std::string& problem) {
    return "Cannot open \"" + path + "\": it " + problem + ".";
}

int RunProgram(const std::vector<std::string>& args, std::FILE* out, std::FILE* err,
               const InteractiveRoad& interactive) {
    CDesignAppOptions app;
    // Registry-initialisation mode ends before anything is created.
    app.RegistryInitMode = !FindCommandLineSwitch(args, "/REGISTRYINIT", true).empty();
    if (app.RegistryInitMode) return 0;

    ParseBuildSwitches(args, app);
    PrepareAppSettingsStore();
    app.ProjectPath = FindProjectArgument(args);
    app.OpenedFromCommandLine = !app.ProjectPath.empty();

    if (!app.BuildMode) {
        if (interactive) return interactive(args, app);
        return Fail(err, 1, "the design environment has no windows in this version; only /BUILD is read");
    }

    // Build mode never makes a new project.
    if (app.ProjectPath.empty()) return Fail(err, kExitNoProject, "no project file named.");
    const std::string problem = ProjectPathProblem(app.ProjectPath);
    if (problem == qv::platform::kNoSuchFile) return Fail(err, kExitNoProject, app.ProjectPath + ": File not found.");
    if (!problem.empty()) return Fail(err, kExitNoProject, ProjectPathMessage(app.ProjectPath, problem));
    uint64_t size = 0;
    if (!qv::platform::GetFileSize64(app.ProjectPath, size) || size == 0)
        return Fail(err, kExitNoProject, app.ProjectPath + ": Empty project file.");

    // A build of many small files frees large passing buffers (file
    // contents, streams, the project's text) among entries that live to
    // the end: mapped apart, they leave no holes the heap keeps.
    qv::platform::KeepLargeAllocationsApart(size_t(256) << 10, size_t(4) << 20);

    // The document opens headless: no host, no question waits for anyone,
    // and the project is never saved.
    CDesignDoc document;
    document.SetUnattendedBuild(true);
    bool opened = false;
    {
        // The versions' entries are read on as many threads as the build uses.
        const CBatchRanges readers(BuildThreadCount(), kEntryReadBatch);
        document.SetEntryRanges(readers.Ranges());
        opened = document.OnOpenDocument(app.ProjectPath);
        document.SetEntryRanges({});
    }
    if (!opened)
        return Fail(err, kExitNoProject, app.ProjectPath + ": the project could not be opened.");
    CDesignDocBuildDocument buildDocument(document);
    buildDocument.ServeOneBuild();
    RunUnattendedBuild(buildDocument, app, out);
    return UnattendedExitStatus(app.ExitCode, err);
}
