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

void CDesignDocBuildDocument::BuildDesignTimeConstants(const CBuildConfig& config, CDesignTimeConstants& target) {
    m_doc.BuildDesignTimeConstants(&config, &target);
}

bool CDesignDocBuildDocument::RefreshFileEntry(CSetupFileData& entry, const std::string& versionName) {
    return m_doc.RefreshFileEntry(&entry, versionName);
}

int32_t CDesignDocBuildDocument::GetUserPrivilegeLevel() const { return m_doc.ProjectData.UserPrivilegeLevel; }

const CActionPluginList* CDesignDocBuildDocument::GetActionPlugins() const { return &m_doc.ActionPlugins; }

std::string CDesignDocBuildDocument::ResolveThemeFile(const std::string& name, bool keep) const {
    return m_doc.ResolveThemeFile(name, keep);
}
