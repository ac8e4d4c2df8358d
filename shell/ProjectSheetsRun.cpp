/*
 * Holds the working state of the project sheets while they are open, and carries it to the
 * document on OK or back on Cancel. Two methods are at work: script pages, the theme name, the
 * window settings and the advanced options are edited as copies and written by Ok, while session
 * variables and the resource lists are changed in the document itself and guarded by a snapshot.
 * Constructors load the copies and take the snapshot, so a run has to be created before its sheet
 * changes anything. Each Ok stores its copies first and ends with CommitSheetChanges.
 */
#include "shell/ProjectSheetsRun.h"

#include "core/Archive.h"
#include "core/QXEvent.h"
#include "document/DesignDoc.h"
#include "project/ProjectData.h"

#include <algorithm>

// ---- Script pages -------------------------------------------------------------------

void CProjectScriptPageData::LoadFrom(const CProjectData& data) {
    // EventName must be set before this call, as it is the search key. The event found is kept
    // because StoreBack writes through it; when there is none the page starts empty with the caret
    // at 0, 0.
    Event = data.FindEvent(EventName);
    ScriptText = Event ? Event->Script : std::string();
    CaretLine = Event ? Event->CaretLine : 0;
    CaretColumn = Event ? Event->CaretColumn : 0;
}

void CProjectScriptPageData::StoreBack() const {
    // Without an event there is nowhere to write, so the page's text is not stored.
    if (!Event) return;
    Event->Script = ScriptText;
    Event->CaretLine = CaretLine;
    Event->CaretColumn = CaretColumn;
}

namespace {

// Shared by the Resources and Globals runs, so both edit the same event's script.
CProjectScriptPageData GlobalFunctionsPage(const CProjectData& data) {
    CProjectScriptPageData page;
    page.Title = CResourcesRun::kEventName;
    page.HelpTopic = CResourcesRun::kHelpTopic;
    page.EventName = CResourcesRun::kEventName;
    page.LoadFrom(data);
    return page;
}

// The page's "none chosen" leaves the project's value.
template <class T>
void StoreChoice(int32_t value, T& target) {
    // For example, -1 keeps the stored value and 2 replaces it.
    if (value >= 0) target = static_cast<T>(value);
}

} // namespace

// ---- Project Settings ---------------------------------------------------------------

CProjectSettingsRun::CProjectSettingsRun(CDesignDoc& doc) : m_doc(doc) {
    // Variables() hands out the document's own manager, so edits there take effect before OK. This
    // part lets Cancel undo them: one function serializes the variables, the other empties them.
    m_snapshot.AddPart([&vars = doc.SessionVars](CArchive& ar) { vars.Serialize(ar); },
                       [&vars = doc.SessionVars] { vars.RemoveAll(); });
    m_snapshot.Take();
    // The theme name lies outside the snapshot, so it is kept by hand for Cancel.
    m_keptTheme = doc.ProjectData.ProjectTheme;
    ThemeName = m_keptTheme;
    MainWindow = doc.ProjectData.MainWindowSettings;
    Options = OptionsOf(doc.ProjectData);
}

CSessionVarManager& CProjectSettingsRun::Variables() { return m_doc.SessionVars; }

CAdvancedOptions CProjectSettingsRun::OptionsOf(const CProjectData& data) {
    const CMainWindowSettingsData& window = data.MainWindowSettings;
    CAdvancedOptions o;
    o.BackupFiles = data.BackupFiles;
    o.BackupFolder = data.BackupFolder;
    o.Rollback = data.Rollback;
    o.DeleteLegacyFiles = data.DeleteLegacyFiles;
    o.UseCustomIcon = window.UseCustomIcon;
    o.IconPath = window.CustomIcon;
    o.HideTaskbarIcon = window.HideTaskbarIcon;
    o.AlwaysOnTop = window.AlwaysOnTop;
    o.EnableSilentMode = data.EnableSilentMode;
    o.StartInSilentMode = data.StartInSilentMode;
    o.CreateLogFile = data.Create;
    o.LogFileName = data.Filename;
    o.WriteMode = data.WriteMode;
    o.ActionDetailLevel = data.ActionDetailLevel;
    o.PrivilegeLevel = data.UserPrivilegeLevel;
    return o;
}

// Flags are reduced to 0 or 1, so a 5 is stored as 1. The three choices at the end go through
// StoreChoice, where a negative value changes nothing.
void CProjectSettingsRun::StoreOptions(const CAdvancedOptions& o, CProjectData& data) {
    CMainWindowSettingsData& window = data.MainWindowSettings;
    auto flag = [](int32_t v) { return static_cast<uint8_t>(v != 0 ? 1 : 0); };
    data.BackupFiles = flag(o.BackupFiles);
    data.BackupFolder = o.BackupFolder;
    data.Rollback = flag(o.Rollback);
    data.DeleteLegacyFiles = flag(o.DeleteLegacyFiles);
    window.UseCustomIcon = flag(o.UseCustomIcon);
    window.CustomIcon = o.IconPath;
    window.HideTaskbarIcon = flag(o.HideTaskbarIcon);
    window.AlwaysOnTop = flag(o.AlwaysOnTop);
    data.EnableSilentMode = flag(o.EnableSilentMode);
    data.StartInSilentMode = flag(o.StartInSilentMode);
    data.Create = flag(o.CreateLogFile);
    data.Filename = o.LogFileName;
    StoreChoice(o.WriteMode, data.WriteMode);
    StoreChoice(o.ActionDetailLevel, data.ActionDetailLevel);
    StoreChoice(o.PrivilegeLevel, data.UserPrivilegeLevel);
}

void CProjectSettingsRun::Ok() {
    CProjectData& data = m_doc.ProjectData;
    data.ProjectTheme = ThemeName;
    m_doc.Themes.ApplyProjectTheme(false, std::string());
    // The Background page's copy first: the icon, task-bar and on-top
    // flags it carries are the Advanced page's to set.
    data.MainWindowSettings = MainWindow;
    // If the sheet opened with AlwaysOnTop 0 and the Advanced page set it to 1, the copy above
    // writes 0 and this call then writes 1; the other order would lose the change.
    StoreOptions(Options, data);
    CommitSheetChanges(m_doc);
}

bool CProjectSettingsRun::Cancel() {
    // MainWindow and Options need no undoing, since only Ok writes them. The theme is put back
    // even when the snapshot fails to restore.
    const bool restored = m_snapshot.Restore();
    m_doc.ProjectData.ProjectTheme = m_keptTheme;
    return restored;
}

// ---- Actions ------------------------------------------------------------------------

CActionsRun::CActionsRun(CDesignDoc& doc) : m_doc(doc) {
    // Pages, kEventNames and kHelpTopics run in parallel: one index gives a page its title, event
    // and help topic.
    for (size_t i = 0; i < Pages.size(); ++i) {
        Pages[i].Title = kEventNames[i];
        Pages[i].HelpTopic = kHelpTopics[i];
        Pages[i].EventName = kEventNames[i];
        Pages[i].LoadFrom(doc.ProjectData);
    }
}

void CActionsRun::Ok() {
    for (const CProjectScriptPageData& page : Pages) page.StoreBack();
    CommitSheetChanges(m_doc);
}

// ---- Resources ----------------------------------------------------------------------

CResourcesRun::CResourcesRun(CDesignDoc& doc)
    : GlobalFunctions(GlobalFunctionsPage(doc.ProjectData)), m_doc(doc),
      m_keptPlugins(doc.ProjectData.ActionPlugins) {
    // These three lists are covered by the snapshot because they change in the document while the
    // sheet is open. The global functions script is a page copy and needs no part here.
    CProjectData& data = doc.ProjectData;
    m_snapshot.AddPart([&list = data.PrimerFiles](CArchive& ar) { ar.ObjectList(list); },
                       [&list = data.PrimerFiles] { list.clear(); });
    m_snapshot.AddPart([&list = data.ActionPlugins](CArchive& ar) { ar.StringList(list); },
                       [&list = data.ActionPlugins] { list.clear(); });
    m_snapshot.AddPart([&list = doc.GlobalIncludes](CArchive& ar) { list.Serialize(ar); },
                       [&list = doc.GlobalIncludes] { list.RemoveAll(); });
    m_snapshot.Take();
}

// Order does not count but repeats do: {a, b} against {b, a} is unchanged, {a, a, b} against {a,
// b, b} is changed. Copies are sorted, so the project's own order is kept.
bool CResourcesRun::PluginListChanged(const std::vector<std::string>& kept, const std::vector<std::string>& now) {
    if (kept.size() != now.size()) return true;
    std::vector<std::string> a = kept, b = now;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return a != b;
}

// Returns true when the plugin actions were loaded again, which happens only if the list differs
// from the one kept at construction.
bool CResourcesRun::Ok() {
    GlobalFunctions.StoreBack();
    const bool reload = PluginListChanged(m_keptPlugins, m_doc.ProjectData.ActionPlugins);
    if (reload) m_doc.ActionTemplates.LoadProjectPluginActions(m_doc.ProjectData.ActionPlugins, m_doc.ActionPlugins);
    CommitSheetChanges(m_doc);
    return reload;
}

// Plugin actions need no reload here, as only Ok loads them from the edited list.
bool CResourcesRun::Cancel() { return m_snapshot.Restore(); }

// ---- Globals ------------------------------------------------------------------------

CGlobalsRun::CGlobalsRun(CDesignDoc& doc) : GlobalFunctions(GlobalFunctionsPage(doc.ProjectData)), m_doc(doc) {}

// The script is the one thing this run edits, so it works without a snapshot.
void CGlobalsRun::Ok() {
    GlobalFunctions.StoreBack();
    CommitSheetChanges(m_doc);
}
