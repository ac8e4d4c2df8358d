#pragma once
// A builder whose steps after the checks and the global scripts do nothing,
// so that a whole build runs the real build copy and checks; the real
// document behind the builder's document interface; small project parts.

#include "BuilderFixtures.h"

#include "builder/DesignDocBuildDocument.h"
#include "builder/BuildRequest.h"
#include "core/QXEvent.h"
#include "project/SetupFileData.h"
#include "document/DesignDoc.h"
#include "screens/KLNLanguageMap.h"
#include "screens/KLNScreenBase.h"

#include <memory>
#include <string>
#include <vector>

namespace buildtest {

class ChecksBuilder : public CConsoleBuilder {
public:
    using CConsoleBuilder::CConsoleBuilder;

    // The build copy as the document gave it, then changed by fill.
    int32_t LoadBuildCopy(CMemFile& memFile) override {
        int32_t result = CConsoleBuilder::LoadBuildCopy(memFile);
        if (fill) fill(*this);
        return result;
    }
    void RunBuildProgram(const std::string& program, const std::string&, bool) override { programs.push_back(program); }
    int32_t ChooseRuntimeAndManifest(std::string&) override { return 0; }
    int32_t AssemblePatchStub(const std::string&, const std::string&, const std::string&, const std::string&) override {
        return 0;
    }
    int32_t GatherPrimerFiles(CZipArchiveWriter*) override { return 0; }
    int32_t IncludeActionPlugins(CZipArchiveWriter*) override { return 0; }
    int32_t CollectFonts() override { return 0; }
    int32_t BuildImageFiles(const std::string&) override { return 0; }
    int32_t AddImagesToArchive(CZipArchiveWriter*) override { return 0; }
    int32_t AnalyzeVersions() override { return 0; }
    int32_t CreateDiffFiles(CZipArchiveWriter*) override { return 0; }
    int32_t ProcessLanguages(const std::string&) override { return 0; }
    int32_t CheckUnusedProgressScreens() override { return 0; }
    int32_t CompressArchive(CZipArchiveWriter*, const std::string&, const std::string&) override { return 0; }
    int32_t WriteConfigurationFile(const std::string&) override { return 0; }
    int32_t AddConfigurationFile(const std::string&, const std::string&) override { return 0; }
    int32_t AssembleFinalExecutable(const std::string&, const std::string&, const std::string&) override { return 0; }
    int32_t CodeSignFile(const std::string&) override { return 0; }
    bool WriteBuildLog() override { return false; }

    // The error lines of the log.
    std::vector<std::string> ErrorLines() const {
        std::vector<std::string> out;
        for (const std::string& line : SplitLines(LogText.str()))
            if (line.rfind("Error ", 0) == 0) out.push_back(line);
        return out;
    }

    std::function<void(ChecksBuilder&)> fill;
    std::vector<std::string> programs;
};

// The document as the builder sees it, without autosave or themes.
class DesignDocBuildDocument : public CDesignDocBuildDocument {
public:
    explicit DesignDocBuildDocument(CDesignDoc& doc) : CDesignDocBuildDocument(doc) { doc.IsBuilding.store(1); }
    void WriteAutoSaveCopy(const CPatchVersion::ForEachRange&) override {}
    void ApplyProjectTheme() override {}
};

inline std::unique_ptr<CSetupFileData> MakeEntry(const std::string& fullName, bool key = false,
                                                 const ConfigNameSet& configs = {"All"}) {
    auto e = std::make_unique<CSetupFileData>();
    e->FullName = fullName;
    size_t slash = fullName.find_last_of('\\');
    e->FileName = slash == std::string::npos ? fullName : fullName.substr(slash + 1);
    e->Source = slash == std::string::npos ? std::string() : fullName.substr(0, slash + 1);
    e->Key = key ? 1 : 0;
    e->BuildConfigs = configs;
    return e;
}

inline std::unique_ptr<CPatchVersion> MakeVersion(const std::string& name) {
    auto v = std::make_unique<CPatchVersion>();
    v->VersionName = name;
    return v;
}

inline std::unique_ptr<CKLNLanguageMap> MakeLanguage(const std::string& name) {
    auto l = std::make_unique<CKLNLanguageMap>();
    l->Name = name;
    l->Primary = 9;
    l->Default = 1;
    l->Secondary = {1};
    return l;
}

// A screen of the static-text type whose event has the script (its other
// events keep their empty default scripts).
inline std::unique_ptr<CKLNScreenBase> MakeScreen(const std::string& name, const std::string& event,
                                                  const std::string& script) {
    auto s = CreateScreenByType(100);
    s->Name = name;
    if (CQXEvent* e = s->FindEvent(event)) e->Script = script;
    else s->AddDefaultEvent(event, "", script);
    return s;
}

} // namespace buildtest
