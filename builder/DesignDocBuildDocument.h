#pragma once
// The project document as the builder sees it.

#include "builder/BuildDocument.h"

#include <memory>
#include <string>

class CDesignDoc;

class CDesignDocBuildDocument : public IBuildDocument {
public:
    explicit CDesignDocBuildDocument(CDesignDoc& document);
    ~CDesignDocBuildDocument() override;

    std::string GetPathName() const override;
    const PreferencesData& GetPreferences() const override;
    CBuildConfigList& GetBuildConfigurations() override;
    void WriteAutoSaveCopy(const CPatchVersion::ForEachRange& inRanges) override;
    void ApplyProjectTheme() override;
    std::string ExpandDesignTimeConstants(const CBuildConfig& config, const std::string& text) override;
    std::atomic<int32_t>& BuildingFlag() override;
    void SerializeSnapshot(CArchive& ar) override;
    void ReleaseFileEntries() override;
    void BuildDesignTimeConstants(const CBuildConfig& config, CDesignTimeConstants& target) override;
    bool RefreshFileEntry(CSetupFileData& entry, const std::string& versionName) override;
    void BeginFileRefresh(const std::string& versionName) override;
    void EndFileRefresh() override;
    bool ReadFileEntry(const CSetupFileData& entry, FileEntryRead& read) const override;
    bool TakeFileEntryRead(CSetupFileData& entry, const FileEntryRead& read) override;
    int32_t GetUserPrivilegeLevel() const override;
    const CActionPluginList* GetActionPlugins() const override;
    std::string ResolveThemeFile(const std::string& name, bool keep) const override;

    CDesignDoc& Document() const { return m_doc; }
    // For a document that serves one unattended build and is then closed:
    // its file entries go once the build has its copy.
    void ServeOneBuild() { m_oneBuild = true; }

private:
    struct Refresh;

    CDesignDoc& m_doc;
    std::unique_ptr<Refresh> m_refresh;  // while a version's entries are refreshed
    bool m_oneBuild = false;
};
