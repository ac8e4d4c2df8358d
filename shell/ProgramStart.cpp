#include "shell/ProgramStart.h"

#include "platform/FileAttributes.h"
#include "platform/HostFile.h"
#include "builder/DesignDocBuildDocument.h"
#include "document/DesignDoc.h"
#include "shell/AppSettings.h"
#include "shell/CommandLineSwitches.h"
#include "shell/UnattendedBuild.h"

#include <cstdint>

namespace {

int Fail(std::FILE* err, int status, const std::string& message) {
    std::fprintf(err, "quorvane: %s\n", message.c_str());
    std::fflush(err);
    return status;
}

} // namespace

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
    uint32_t attributes = qv::platform::GetFileAttributes(app.ProjectPath);
    if (attributes == qv::platform::kInvalidFileAttributes || (attributes & qv::platform::kFileAttributeDirectory))
        return Fail(err, kExitNoProject, app.ProjectPath + ": File not found.");
    uint64_t size = 0;
    if (!qv::platform::GetFileSize64(app.ProjectPath, size) || size == 0)
        return Fail(err, kExitNoProject, app.ProjectPath + ": Empty project file.");

    // The document opens headless: no host, no question waits for anyone,
    // and the project is never saved.
    CDesignDoc document;
    document.SetUnattendedBuild(true);
    if (!document.OnOpenDocument(app.ProjectPath))
        return Fail(err, kExitNoProject, app.ProjectPath + ": the project could not be opened.");
    CDesignDocBuildDocument buildDocument(document);
    RunUnattendedBuild(buildDocument, app, out);
    return UnattendedExitStatus(app.ExitCode, err);
}
