#pragma once
// A document, a builder whose steps are recorded and a clock for the
// builder tests.

#include "builder/BuildDocument.h"
#include "builder/ConsoleBuilder.h"
#include "builder/PatchBuilder.h"
#include "core/Archive.h"
#include "core/FileStatus.h"
#include "core/MemFile.h"
#include "platform/HostFile.h"
#include "project/BuildConfig.h"
#include "project/BuildConfigList.h"
#include "project/DesignTimeConstants.h"
#include "project/PreferencesData.h"
#include "support/TestSupport.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <vector>
#include <thread>

namespace buildtest {

// 15-Dec-2026 08:05:09 UTC.
constexpr std::time_t kStartTime = 1797321909;

class FakeDocument : public IBuildDocument {
public:
    FakeDocument() { building.store(1); }
    std::string GetPathName() const override { return path; }
    const PreferencesData& GetPreferences() const override { return prefs; }
    CBuildConfigList& GetBuildConfigurations() override { return configs; }
    void WriteAutoSaveCopy(const CPatchVersion::ForEachRange&) override { ++autosaves; }
    void ApplyProjectTheme() override { ++themes; }
    // "#OUT#" stands for the configuration's constant of that name.
    std::string ExpandDesignTimeConstants(const CBuildConfig& config, const std::string& text) override {
        std::string out = text;
        for (const auto& var : config.Vars) {
            for (size_t at; (at = out.find(var->Name)) != std::string::npos;)
                out.replace(at, var->Name.size(), var->Value);
        }
        return out;
    }
    std::atomic<int32_t>& BuildingFlag() override { return building; }
    void SerializeSnapshot(CArchive& ar) override {
        if (writeSnapshot) writeSnapshot(ar);
    }
    // The configuration's constants, in order.
    void BuildDesignTimeConstants(const CBuildConfig& config, CDesignTimeConstants& target) override {
        target.RemoveAll();
        for (const auto& var : config.Vars) target.Set(var->Name, var->Value, 10);
    }
    // The file's status, as the document reads it (no version words).
    bool RefreshFileEntry(CSetupFileData& entry, const std::string& versionName) override {
        refreshed.push_back(versionName + ":" + entry.FullName);
        CFileStatus status;
        if (!GetFileStatus(entry.FldRef ? entry.Source : entry.FullName, status)) return false;
        entry.TakeFileStatus(status);
        return true;
    }

    std::string path;
    PreferencesData prefs;
    CBuildConfigList configs;
    std::atomic<int32_t> building{1};
    int autosaves = 0;
    int themes = 0;

    // Patch stub.
    int32_t GetUserPrivilegeLevel() const override { return privilegeLevel; }
    int32_t privilegeLevel = 2;
    std::function<void(CArchive&)> writeSnapshot;
    std::vector<std::string> refreshed;  // "version:path" of every refresh
};

// How a recorded step ends.
struct StepPlan {
    int32_t fail = 0;         // the step's own error (reported, then returned)
    bool cancel = false;      // the building flag is cleared inside the step, which then polls
};

// Every step of the driver is recorded by name; a step can fail, or see a
// cancellation at its poll. The steps that make files make them in the
// private temporary folder as the real ones will.
template <class Base>
class RecordingBuilderT : public Base {
public:
    explicit RecordingBuilderT(FakeDocument* doc) : Base(doc), m_doc(doc) {}

    std::vector<std::string> steps;
    std::map<std::string, StepPlan> plans;
    std::time_t now = kStartTime;
    uint32_t outputSize = 1024;
    std::vector<std::string> stages;

    std::time_t CurrentTime() const override { return now; }
    void SetStageText(const std::string& text) override { stages.push_back(text); }

    int32_t SnapshotDocument(CMemFile&) override { return Step("SnapshotDocument"); }
    int32_t LoadBuildCopy(CMemFile&) override { return Step("LoadBuildCopy"); }
    void ReverseVersionOrder() override { steps.push_back("ReverseVersionOrder"); }
    int32_t ReadUnattendedConstants() override { return Step("ReadUnattendedConstants"); }
    void MarkVersionsInBuild() override { steps.push_back("MarkVersionsInBuild"); }
    int32_t LocateBuildConfiguration() override { return Step("LocateBuildConfiguration"); }
    int32_t PreBuildChecks() override { return Step("PreBuildChecks"); }
    int32_t VerifyVersionFiles(CPatchVersion::FileList&, const std::string& name) override {
        return Step("VerifyVersionFiles " + name);
    }
    void RunBuildProgram(const std::string& program, const std::string& args, bool wait) override {
        steps.push_back("Run " + program + " " + args + (wait ? " wait" : ""));
    }
    int32_t ExpandFolderReferences() override { return Step("ExpandFolderReferences"); }
    int32_t ExcludeFilesByConfiguration() override { return Step("ExcludeFilesByConfiguration"); }
    int32_t ExcludeGlobalScripts() override { return Step("ExcludeGlobalScripts"); }
    int32_t IncludeGlobalScripts() override { return Step("IncludeGlobalScripts"); }
    int32_t ChooseRuntimeAndManifest(std::string& runtime) override {
        runtime = "Z:\\rt\\w32wiz.da3";
        return Step("ChooseRuntimeAndManifest");
    }
    int32_t AssemblePatchStub(const std::string& launcher, const std::string& runtime, const std::string& stub,
                              const std::string& temp) override {
        launcherPath = launcher, runtimePath = runtime, tempFolder = temp;
        qv::platform::WriteFileAtomic(stub, "stub");
        return Step("AssemblePatchStub");
    }
    int32_t GatherPrimerFiles(CZipArchiveWriter*) override { return Step("GatherPrimerFiles"); }
    int32_t IncludeActionPlugins(CZipArchiveWriter*) override { return Step("IncludeActionPlugins"); }
    int32_t CollectFonts() override { return Step("CollectFonts"); }
    int32_t BuildImageFiles(const std::string& temp) override {
        // Converted images in a folder of their own, as the image step does.
        std::string folder = temp + "\\QXIMG";
        qv::platform::MakeDirectory(folder);
        qv::platform::WriteFileAtomic(folder + "\\QXIMG0.bmp", "img");
        this->TempFiles.push_back(folder + "\\QXIMG0.bmp");
        this->TempFiles.push_back(folder);
        return Step("BuildImageFiles");
    }
    int32_t AddImagesToArchive(CZipArchiveWriter*) override { return Step("AddImagesToArchive"); }
    int32_t ScanLegacyFiles() override { return Step("ScanLegacyFiles"); }
    int32_t AnalyzeVersions() override { return Step("AnalyzeVersions"); }
    int32_t CheckVersionCount() override { return Step("CheckVersionCount"); }
    int32_t CreateDiffFiles(CZipArchiveWriter*) override { return Step("CreateDiffFiles"); }
    int32_t ProcessLanguages(const std::string&) override { return Step("ProcessLanguages"); }
    int32_t CheckUnusedProgressScreens() override { return Step("CheckUnusedProgressScreens"); }
    int32_t CompressArchive(CZipArchiveWriter*, const std::string& archive, const std::string& pw) override {
        password = pw;
        qv::platform::WriteFileAtomic(archive, "zip");
        return Step("CompressArchive");
    }
    int32_t PruneOlderVersions() override { return Step("PruneOlderVersions"); }
    int32_t WriteConfigurationFile(const std::string& path) override {
        qv::platform::WriteFileAtomic(path, "cfg");
        return Step("WriteConfigurationFile");
    }
    int32_t AddConfigurationFile(const std::string&, const std::string&) override {
        return Step("AddConfigurationFile");
    }
    int32_t AssembleFinalExecutable(const std::string&, const std::string&, const std::string& output) override {
        outputPath = output;
        if (int32_t result = this->SignFinalExecutable(output)) return result;
        qv::platform::WriteFileAtomic(output, std::string(outputSize, 'x'));
        this->ReportSegmentCreated(output);
        now += 3725;  // the build took 1:02:05
        return Step("AssembleFinalExecutable");
    }
    int32_t CodeSignFile(const std::string&) override { return Step("CodeSignFile"); }
    bool WriteBuildLog() override {
        steps.push_back("WriteBuildLog");
        return Base::WriteBuildLog();
    }

    std::string launcherPath, runtimePath, tempFolder, outputPath, password;

private:
    int32_t Step(const std::string& name) {
        steps.push_back(name);
        auto it = plans.find(name);
        if (it == plans.end()) return 0;
        int32_t result = 0;
        if (it->second.fail) {
            this->Error(name + " failed", it->second.fail);
            result = it->second.fail;
        }
        if (it->second.cancel) {
            m_doc->building.store(0);
            result = this->PollCancel(result);
        }
        return result;
    }
    FakeDocument* m_doc;
};

// The console front-end learns of cancellation from the building flag.
using RecordingBuilder = RecordingBuilderT<CConsoleBuilder>;

// The threads of this process that still hold its memory: a thread whose
// join has returned lets go of it, though its entry stays listed for a
// moment. A thread is started and ended first: a sanitizer's own thread,
// begun with the process's second thread, is then counted in every figure.
inline size_t ThreadsAlive() {
    static const bool warm = [] {
        std::thread([] {}).join();
        return true;
    }();
    (void)warm;
    size_t n = 0;
    if (DIR* d = opendir("/proc/self/task")) {
        while (dirent* e = readdir(d)) {
            if (e->d_name[0] == '.') continue;
            const std::string statm = std::string("/proc/self/task/") + e->d_name + "/statm";
            if (FILE* f = fopen(statm.c_str(), "r")) {
                unsigned long pages = 0;
                if (fscanf(f, "%lu", &pages) == 1 && pages != 0) ++n;
                fclose(f);
            }
        }
        closedir(d);
    }
    return n;
}

// The count to compare with later: once the threads that an earlier test
// joined have gone, it reads the same twice 20 ms apart (or after about two
// seconds).
inline size_t ThreadsAliveSettled() {
    size_t n = ThreadsAlive();
    for (int i = 0; i < 100; ++i) {
        usleep(20000);
        const size_t again = ThreadsAlive();
        if (again == n) break;
        n = again;
    }
    return n;
}

// The threads of this process once those joined have gone: the count once
// it is at most expected, or after about two seconds.
inline size_t ThreadsAliveOnceEnded(size_t expected) {
    size_t n = ThreadsAlive();
    for (int i = 0; i < 200 && n > expected; ++i) {
        usleep(10000);
        n = ThreadsAlive();
    }
    return n;
}

// Names in a host folder, sorted.
inline std::vector<std::string> ListHost(const std::string& host) {
    std::vector<std::string> names;
    if (DIR* d = opendir(host.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            if (n != "." && n != "..") names.push_back(n);
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Lines of a CR LF text.
inline std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2)
        lines.push_back(text.substr(start, at - start));
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

} // namespace buildtest
