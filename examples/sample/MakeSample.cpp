// Writes the sample project through the document, as the design environment
// would save it: three versions whose files are found under the project's
// own folder (#PROJECTFILEDIR#\#VERSIONTABNAME#), the program as key file,
// a folder reference for the data files and a "Release" configuration.
//
//   qv-make-sample PROJECT     (host path; the versions lie beside it)

#include "platform/Services.h"
#include "platform/WinPath.h"
#include "project/SetupFileData.h"
#include "project/document/DesignDoc.h"

#include <cstdio>
#include <string>

namespace {

const char* const kVersions[] = {"1.0", "1.1", "2.0"};

std::unique_ptr<CSetupFileData> FileEntry(CDesignDoc& doc, const std::string& version, const std::string& name,
                                          bool key) {
    auto e = std::make_unique<CSetupFileData>();
    e->FileName = name;
    e->Source = "#PROJECTFILEDIR#\\#VERSIONTABNAME#";
    e->FullName = e->Source + "\\" + name;
    const size_t dot = name.find_last_of('.');
    e->Ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    e->Dest = "%AppFolder%";
    e->RTSource = "Archive";
    e->Key = key ? 1 : 0;
    doc.RefreshFileEntry(e.get(), version);
    return e;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: qv-make-sample PROJECT\n", stderr);
        return 64;
    }
    qv::platform::ConsoleServices console;
    qv::platform::ScopedServices services(&console);
    const std::string path = qv::platform::HostToWinPath(argv[1]);

    CDesignDoc doc;
    doc.SetUnattendedBuild(true);
    doc.OnNewDocument();
    doc.SetPathName(path);
    while (!doc.Versions.empty()) doc.RemoveVersion(doc.Versions.front()->VersionName);
    for (auto& config : doc.BuildConfigs.Configs) config->VersionsInBuild.clear();

    for (const char* version : kVersions) {
        CPatchVersion* v = doc.AddVersion(version);
        const std::string name = version;
        v->Files.push_back(FileEntry(doc, name, "SampleApp.exe", true));
        v->Files.push_back(FileEntry(doc, name, "SampleLib.dll", false));
        v->Files.push_back(FileEntry(doc, name, "Readme.txt", false));
        v->Files.push_back(FileEntry(doc, name, "License.txt", false));
        v->Files.push_back(FileEntry(doc, name, name == "2.0" ? "WhatsNew.txt" : "OldHelp.txt", false));
        auto data = std::make_unique<CSetupFileData>();
        data->FldRef = 1;
        data->Source = "#PROJECTFILEDIR#\\#VERSIONTABNAME#\\Data";
        data->FileName = "*.dat";
        data->Dest = "%AppFolder%\\Data";
        data->Recurse = 1;
        v->Files.push_back(std::move(data));
    }

    doc.ProjectData.DeleteLegacyFiles = 1;
    doc.ProjectData.ProjFileDesc = "Sample Application";
    doc.ProjectData.ProjFileCompany = "Sample Company";
    CBuildConfig* release = doc.BuildConfigs.Configs.empty() ? doc.BuildConfigs.AddConfig("Release")
                                                             : doc.BuildConfigs.Configs.front().get();
    release->Name = "Release";
    release->OutputFolder = "#PROJECTFILEDIR#\\Output";
    release->Filename = "SamplePatch.exe";
    release->VersionsInBuild = {"1.0", "1.1", "2.0"};
    doc.SelectedBuildConfig = "Release";

    if (!doc.DoSave(path, true)) {
        std::fprintf(stderr, "qv-make-sample: cannot save %s\n", argv[1]);
        return 1;
    }
    return 0;
}
