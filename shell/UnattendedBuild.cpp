/*
 * Picks the configuration named in app, or the first one when no name is given, and runs a console
 * builder on it between two passes over one memory file: stored before the build, loaded after it.
 * BuildingFlag is 1 from entry until both branches have joined. A failed lookup and a build alike
 * leave their result in app.ExitCode, and UnattendedExitStatus turns such a code into a process
 * status.
 */
#include "shell/UnattendedBuild.h"

#include "builder/BuildDocument.h"
#include "builder/BuildRequest.h"
#include "builder/BuildSignals.h"
#include "builder/ConsoleBuilder.h"
#include "core/Archive.h"
#include "core/MemFile.h"
#include "platform/Services.h"
#include "project/BuildConfigList.h"

namespace {

// Console prompts of the build become its detail lines, then go back to
// standard error.
class ScopedPromptLog {
public:
    // The log function holds a reference to the builder, so the builder must outlive this object.
    explicit ScopedPromptLog(CConsoleBuilder& builder)
        : m_services(dynamic_cast<qv::platform::ConsoleServices*>(&qv::platform::GetServices())) {
        if (m_services) m_services->SetPromptLog([&builder](const std::string& text) { builder.LogDetail(text); });
    }
    ~ScopedPromptLog() {
        if (m_services) m_services->SetPromptLog({});
    }

private:
    qv::platform::ConsoleServices* m_services;
};

} // namespace

int32_t RunUnattendedBuild(IBuildDocument& document, CDesignAppOptions& app, std::FILE* out,
                           const ConsoleBuilderFactory& makeBuilder) {
    document.BuildingFlag().store(1);
    CBuildRequest request;
    CBuildConfigList& configs = document.GetBuildConfigurations();
    if (app.ConfigName.empty()) request.BuildConfig = configs.Configs.empty() ? nullptr : configs.Configs[0].get();
    else request.BuildConfig = configs.FindByName(app.ConfigName);

    if (!request.BuildConfig) {
        if (app.StdOut && out) {
            std::string message =
                "Error (-3): Unattended build failed.  Could not find build configuration: " + app.ConfigName + "\r\n";
            std::fwrite(message.data(), 1, message.size(), out);
            std::fflush(out);
        }
        app.ExitCode = -3;
    } else {
        // The build changes the configuration (constants, expanded texts);
        // a snapshot gives it its values back.
        CMemFile snapshot(32768);
        {
            CArchive ar(snapshot, CArchive::store, 4096);
            ar.SerializeObject(*request.BuildConfig);
            // Closed before the builder is made, so the copy is finished while the values are
            // still the ones to keep.
            ar.Close();
        }
        std::unique_ptr<CConsoleBuilder> builder =
            makeBuilder ? makeBuilder(&document) : std::make_unique<CConsoleBuilder>(&document);
        builder->WriteToStdout = app.StdOut;
        if (out) builder->Output = out;
        builder->LogFilePath = app.LogPath;
        builder->Unattended.BuildMode = true;
        builder->Unattended.ConstantsPath = app.ConstantsPath;
        {
            // This scope ends both helpers before the configuration is restored and while the
            // builder still exists.
            CScopedBuildSignals signals(document.BuildingFlag());
            ScopedPromptLog prompts(*builder);
            app.ExitCode = builder->Build(&request);
        }
        // Storing left the position at the end, so it goes back to the start. The load fills the
        // same object in place, after a failed result too.
        snapshot.Seek(0, CFile::begin);
        CArchive ar(snapshot, CArchive::load, 4096);
        ar.SerializeObject(*request.BuildConfig);
        ar.Close();
    }
    document.BuildingFlag().store(0);
    return app.ExitCode;
}

int UnattendedExitStatus(int32_t exitCode, std::FILE* err) {
    if (exitCode == 0) return 0;
    // Returns 2 without a line on err; a code of 5 is reported there and gives 1.
    if (exitCode == -3) return 2;
    if (err) {
        std::fprintf(err, "quorvane: build failed with error %d\n", static_cast<int>(exitCode));
        std::fflush(err);
    }
    return 1;
}
