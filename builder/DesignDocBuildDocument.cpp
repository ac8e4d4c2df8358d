/*
 * Lets the builder work on the open project document: calls are passed on to one CDesignDoc, held
 * by reference, which must outlive this object. The state kept here serves the refresh of a
 * version's file entries. BeginFileRefresh prepares data that later reads share, ReadFileEntry
 * fills a plain record from it, TakeFileEntryRead hands such a record to the document for the
 * entry, and EndFileRefresh drops the shared data.
 */
#include "builder/DesignDocBuildDocument.h"

#include "document/DesignDoc.h"

#include <algorithm>
#include <iterator>

std::string CDesignDocBuildDocument::GetPathName() const { return m_doc.GetPathName(); }

const PreferencesData& CDesignDocBuildDocument::GetPreferences() const { return m_doc.Preferences; }

CBuildConfigList& CDesignDocBuildDocument::GetBuildConfigurations() { return m_doc.BuildConfigs; }

void CDesignDocBuildDocument::WriteAutoSaveCopy(const CPatchVersion::ForEachRange& inRanges) {
    m_doc.AutoSaveProject(inRanges);
}

// Never asks for a theme folder.
void CDesignDocBuildDocument::ApplyProjectTheme() { m_doc.Themes.ApplyProjectTheme(false, std::string()); }

std::string CDesignDocBuildDocument::ExpandDesignTimeConstants(const CBuildConfig& config, const std::string& text) {
    // Rebuilds the document's own constants, so they stay set for this configuration after the
    // call.
    m_doc.BuildDesignTimeConstants(&config);
    return m_doc.DesignTimeConstants.Expand(text);
}

std::atomic<int32_t>& CDesignDocBuildDocument::BuildingFlag() { return m_doc.IsBuilding; }

void CDesignDocBuildDocument::SerializeSnapshot(CArchive& ar) { m_doc.Serialize(ar); }

void CDesignDocBuildDocument::ReleaseFileEntries() {
    // Without ServeOneBuild this does nothing, and the document keeps its entries.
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

// Defined here, where Refresh is complete, because the unique_ptr member has to delete it.
CDesignDocBuildDocument::~CDesignDocBuildDocument() = default;

bool CDesignDocBuildDocument::RefreshFileEntry(CSetupFileData& entry, const std::string& versionName) {
    // The shared data fits one version only: after a begin for "1.2", an entry asked for under
    // "1.3" is refreshed by name instead.
    if (m_refresh && m_refresh->versionName == versionName) return m_doc.RefreshFileEntry(&entry, m_refresh->shared);
    return m_doc.RefreshFileEntry(&entry, versionName);
}

void CDesignDocBuildDocument::BeginFileRefresh(const std::string& versionName) {
    // A second begin without an end replaces the earlier data.
    m_refresh = std::make_unique<Refresh>();
    m_refresh->versionName = versionName;
    m_doc.PrepareFileRefresh(m_refresh->shared, versionName);
}

void CDesignDocBuildDocument::EndFileRefresh() { m_refresh.reset(); }

bool CDesignDocBuildDocument::ReadFileEntry(const CSetupFileData& entry, FileEntryRead& read) const {
    // On either false return, read is left as the caller passed it.
    if (!m_refresh) return false;
    CDesignDoc::FileRead got;
    if (!m_doc.ReadFileEntry(entry, m_refresh->shared, got)) return false;
    read.found = got.found;
    read.size = got.size;
    read.attrib = got.attrib;
    read.useTrueVer = got.useTrueVer;
    std::copy(std::begin(got.words), std::end(got.words), std::begin(read.words));
    return true;
}

bool CDesignDocBuildDocument::TakeFileEntryRead(CSetupFileData& entry, const FileEntryRead& read) {
    // Works from the record alone and does not look at m_refresh.
    CDesignDoc::FileRead got;
    got.found = read.found;
    got.size = read.size;
    got.attrib = read.attrib;
    got.useTrueVer = read.useTrueVer;
    std::copy(std::begin(read.words), std::end(read.words), std::begin(got.words));
    return m_doc.TakeFileRead(&entry, got);
}

int32_t CDesignDocBuildDocument::GetUserPrivilegeLevel() const { return m_doc.ProjectData.UserPrivilegeLevel; }

// Points into the document, so it is never null.
const CActionPluginList* CDesignDocBuildDocument::GetActionPlugins() const { return &m_doc.ActionPlugins; }

std::string CDesignDocBuildDocument::ResolveThemeFile(const std::string& name, bool keep) const {
    return m_doc.ResolveThemeFile(name, keep);
}
