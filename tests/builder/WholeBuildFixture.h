#pragma once
// Whole builds of a project on disk, as the unattended build makes them: a
// project of the versions 1.0 and 2.0 saved beside their folders, and one
// build of it by the console front-end.

#include "BuilderFixtures.h"

#include "builder/BuildRequest.h"
#include "builder/ConsoleBuilder.h"
#include "builder/DesignDocBuildDocument.h"
#include "document/DesignDoc.h"
#include "examples/VersionFileEntry.h"
#include "project/BuildConfigList.h"
#include "project/PatchVersion.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

namespace buildtest {

// A new project at dir's projectRel (Windows form below dir) with the
// versions 1.0 and 2.0 only and one configuration, "Release", of both,
// building #PROJECTFILEDIR#\Output\patch; `more` adds the files and
// whatever else the test needs before it is saved.
inline void SaveTwoVersionProject(const qvtest::TempDir& dir, const std::string& projectRel,
                                  const std::string& patch,
                                  const std::function<void(CDesignDoc&, CBuildConfig&)>& more) {
    CDesignDoc doc;
    doc.SetUnattendedBuild(true);
    doc.OnNewDocument();
    doc.SetPathName(dir.winPath(projectRel));
    while (!doc.Versions.empty())
        doc.RemoveVersion(doc.Versions.front()->VersionName);
    for (auto& config : doc.BuildConfigs.Configs)
        config->VersionsInBuild.clear();
    for (const char* v : {"1.0", "2.0"})
        doc.AddVersion(v);
    CBuildConfig* release = doc.BuildConfigs.Configs.empty() ? doc.BuildConfigs.AddConfig("Release")
                                                             : doc.BuildConfigs.Configs.front().get();
    release->Name = "Release";
    release->OutputFolder = "#PROJECTFILEDIR#\\Output";
    release->Filename = patch;
    release->VersionsInBuild = {"1.0", "2.0"};
    doc.SelectedBuildConfig = "Release";
    if (more)
        more(doc, *release);
    ASSERT_TRUE(doc.DoSave(dir.winPath(projectRel), true));
}

// Lists each file of the host folder (not below it) in the version, as
// found under the project's folder; key names the key file.
inline void ListVersionFolder(CDesignDoc& doc, const std::string& version, const std::string& hostFolder,
                              const std::string& key) {
    for (const auto& name : ListHost(hostFolder))
        doc.FindVersion(version)->Files.push_back(VersionFileEntry(doc, version, name, name == key));
}

// The project most whole-build tests take: each file of dir's product\1.0
// and product\2.0 in its version, key.txt the key file, diffs and sizes
// cached in product\Cache, saved as dir's projectRel.
inline void SaveCachedProductProject(const qvtest::TempDir& dir, const std::string& projectRel,
                                     const std::string& patch) {
    SaveTwoVersionProject(dir, projectRel, patch, [&](CDesignDoc& doc, CBuildConfig&) {
        for (const char* v : {"1.0", "2.0"})
            ListVersionFolder(doc, v, dir.hostPath(std::string("product/") + v), "key.txt");
        doc.ProjectData.CacheDiffFiles = 1;
        doc.ProjectData.CacheCompFileSizes = 1;
        doc.ProjectData.CacheFolder = dir.winPath("product\\Cache");
    });
}

struct ConsoleBuild {
    int code = -1;
    std::string log;
    std::string tempFolder;  // the build's temporary folder (Windows form)
    size_t entriesAfter = 0; // the document's file entries once it ended
    bool savedAfter = false; // whether the document then saved (oneBuild only)
};

// One unattended build of the project's "Release" on `threads` threads
// (0: as many as the builder takes), its log written to dir's logName.
// oneBuild: the document serves this build only, as the program's own
// unattended road has it; it is then asked to save over the project.
inline ConsoleBuild RunConsoleBuild(const qvtest::TempDir& dir, const std::string& projectRel, unsigned threads,
                                    const std::string& logName, bool oneBuild = false) {
    ConsoleBuild result;
    CDesignDoc doc;
    doc.SetUnattendedBuild(true);
    EXPECT_TRUE(doc.OnOpenDocument(dir.winPath(projectRel)));
    CDesignDocBuildDocument document(doc);
    if (oneBuild)
        document.ServeOneBuild();
    CBuildRequest request;
    request.BuildConfig = document.GetBuildConfigurations().FindByName("Release");
    CConsoleBuilder builder(&document);
    std::FILE* out = std::tmpfile();
    builder.Output = out;
    builder.WriteToStdout = false;
    builder.Unattended.BuildMode = true;
    if (threads)
        builder.BuildThreads = threads;
    builder.LogFilePath = dir.winPath(logName);
    document.BuildingFlag().store(1);
    result.code = builder.Build(&request);
    document.BuildingFlag().store(0);
    result.tempFolder = builder.GetTempFolder();
    for (const auto& version : doc.Versions)
        result.entriesAfter += version->Files.size();
    if (oneBuild)
        result.savedAfter = doc.OnSaveDocument(dir.winPath(projectRel));
    std::fclose(out);
    result.log = qvtest::ReadHostFile(dir.hostPath(logName));
    return result;
}

} // namespace buildtest
