#include "builder/DesignDocBuildDocument.h"

#include "document/DesignDoc.h"

std::string CDesignDocBuildDocument::GetPathName() const { return m_doc.GetPathName(); }

const PreferencesData& CDesignDocBuildDocument::GetPreferences() const { return m_doc.Preferences; }

CBuildConfigList& CDesignDocBuildDocument::GetBuildConfigurations() { return m_doc.BuildConfigs; }

void CDesignDocBuildDocument::WriteAutoSaveCopy() { m_doc.AutoSaveProject(); }

// Never asks for a theme folder.
void CDesignDocBuildDocument::ApplyProjectTheme() { m_doc.Themes.ApplyProjectTheme(false, std::string()); }

std::string CDesignDocBuildDocument::ExpandDesignTimeConstants(const CBuildConfig& config, const std::string& text) {
    m_doc.BuildDesignTimeConstants(&config);
    return m_doc.DesignTimeConstants.Expand(text);
}

std::atomic<int32_t>& CDesignDocBuildDocument::BuildingFlag() { return m_doc.IsBuilding; }

void CDesignDocBuildDocument::SerializeSnapshot(CArchive& ar) { m_doc.Serialize(ar); }

void CDesignDocBuildDocument::ReleaseFileEntries() {
    if (m_oneBuild) m_doc.ReleaseFileEntriesForBuild();
}

void CDesignDocBuildDocument::BuildDesignTimeConstants(const CBuildConfig& config, CDesignTimeConstants& target) {
    m_doc.BuildDesignTimeConstants(&config, &target);
}

struct CDesignDocBuildDocument::Refresh {
    std::string versionName;
    CDesignDoc::FileRefresh shared;
};

CDesignDocBuildDocument::CDesignDocBuildDocument(CDesignDoc& document) : m_doc(document) {}

CDesignDocBuildDocument::~CDesignDocBuildDocument() = default;

bool CDesignDocBuildDocument::RefreshFileEntry(CSetupFileData& entry, const std::string& versionName) {
    if (m_refresh && m_refresh->versionName == versionName) return m_doc.RefreshFileEntry(&entry, m_refresh->shared);
    return m_doc.RefreshFileEntry(&entry, versionName);
}

void CDesignDocBuildDocument::BeginFileRefresh(const std::string& versionName) {
    m_refresh = std::make_unique<Refresh>();
    m_refresh->versionName = versionName;
    m_doc.PrepareFileRefresh(m_refresh->shared, versionName);
}

void CDesignDocBuildDocument::EndFileRefresh() { m_refresh.reset(); }

int32_t CDesignDocBuildDocument::GetUserPrivilegeLevel() const { return m_doc.ProjectData.UserPrivilegeLevel; }

const CActionPluginList* CDesignDocBuildDocument::GetActionPlugins() const { return &m_doc.ActionPlugins; }

std::string CDesignDocBuildDocument::ResolveThemeFile(const std::string& name, bool keep) const {
    return m_doc.ResolveThemeFile(name, keep);
}
