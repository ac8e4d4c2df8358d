/*
 * Models the tree of report choices, turns its check states into the generator's switches, and
 * proposes where the report goes. LoadStates fills the state array from the settings store,
 * OnCheckStateChanged spreads a change down and then up, CollectOptions reads the result and
 * SaveOptions stores it. The item table supplies parent links and store keys under the same
 * indexes as the states.
 */
#include "builder/ReportOptions.h"

#include "core/SettingsStore.h"
#include "platform/WinPathString.h"
#include "project/PreferencesData.h"

namespace {

const char* const kSection = "ReportPrefs";

// Rows are indexed by the Item enum, so both must keep the same order. The key, not the text,
// finds a saved state: renaming one, such as Uninstall_Settings for Patch Report, would lose the
// stored choice.
const CReportOptionsTree::ItemInfo kItems[CReportOptionsTree::kItemCount] = {
    {"Full Report", -1, "Full_Report", true},
    {"Files", CReportOptionsTree::kFullReport, "Files", true},
    {"Show File Properties", CReportOptionsTree::kFiles, "File_Properties", false},
    {"Show Verbose File Properties", CReportOptionsTree::kFiles, "Verbose_File_Properties", false},
    {"Session Variables", CReportOptionsTree::kFullReport, "Session_Variables", false},
    {"Screen List", CReportOptionsTree::kFullReport, "Screens", false},
    {"Actions", CReportOptionsTree::kFullReport, "Actions", false},
    {"Languages", CReportOptionsTree::kFullReport, "Languages", false},
    {"Resources", CReportOptionsTree::kFullReport, "Resources", false},
    {"Build Configurations", CReportOptionsTree::kFullReport, "Build_Configurations", true},
    {"Patch Report", CReportOptionsTree::kBuildConfigurations, "Uninstall_Settings", false},
};

} // namespace

const CReportOptionsTree::ItemInfo& CReportOptionsTree::GetItemInfo(int item) {
    return kItems[static_cast<size_t>(item)];
}

CReportOptionsTree::CReportOptionsTree() { m_states.fill(kChecked); }

void CReportOptionsTree::LoadStates(const CSettingsStore& store) {
    // Each item is restored by itself without propagation, so a stored parent state is not
    // recomputed from its children.
    for (int i = 0; i < kItemCount; ++i) {
        int state = store.GetProfileInt(kSection, kItems[i].key, kChecked);
        if (state <= 0 || state >= kThirdState) state = kUnchecked;
        m_states[static_cast<size_t>(i)] = state;
    }
}

void CReportOptionsTree::SaveOptions(CSettingsStore& store) const {
    for (int i = 0; i < kItemCount; ++i) store.WriteProfileInt(kSection, kItems[i].key, m_states[static_cast<size_t>(i)]);
}

bool CReportOptionsTree::HasChildren(int item) const {
    for (int i = 0; i < kItemCount; ++i)
        if (kItems[i].parent == item) return true;
    return false;
}

// Finds direct children by scanning the table and recurses into each; the item itself is left to
// the caller, and a leaf ends the recursion.
void CReportOptionsTree::SetBelow(int item, int state) {
    for (int i = 0; i < kItemCount; ++i) {
        if (kItems[i].parent != item) continue;
        m_states[static_cast<size_t>(i)] = state;
        SetBelow(i, state);
    }
}

bool CReportOptionsTree::IsUniformBelow(int item) const {
    // 0 is no check state, so it marks that no child has been seen yet. An item without children
    // counts as uniform.
    int first = 0;
    for (int i = 0; i < kItemCount; ++i) {
        if (kItems[i].parent != item) continue;
        if (first == 0) first = m_states[static_cast<size_t>(i)];
        if (m_states[static_cast<size_t>(i)] != first || !IsUniformBelow(i)) return false;
    }
    return true;
}

void CReportOptionsTree::OnCheckStateChanged(int item) {
    const int state = GetState(item);
    // A partly state is not pushed down, since it would overwrite the mix it describes.
    if (state == kChecked || state == kUnchecked || state == kThirdState) SetBelow(item, state);
    // Goes from the nearest parent up, as each level reads the one just set. With everything
    // checked, clearing File Properties leaves 1 and 2 below Files, so Files becomes 3, and then
    // Full Report does too.
    for (int parent = kItems[item].parent; parent >= 0; parent = kItems[parent].parent)
        m_states[static_cast<size_t>(parent)] = IsUniformBelow(parent) ? state : kPartly;
}

void CReportOptionsTree::ToggleWithSpace(int item) {
    int state = GetState(item);
    // A partly checked item therefore becomes checked, along with the items below it.
    if (state == kPartly) state = kUnchecked;
    const int next = state == kChecked ? kUnchecked : kChecked;
    if (next == GetState(item)) return;
    SetState(item, next);
    OnCheckStateChanged(item);
}

ReportOptions CReportOptionsTree::CollectOptions() const {
    ReportOptions o;
    // Partly passes here and for Files, so clearing File Properties alone still lists the files;
    // the other items need exactly kChecked.
    if (GetState(kFullReport) == kUnchecked) return o;
    o.General = 1;
    if (GetState(kFiles) != kUnchecked) {
        o.Files = 1;
        o.FileProperties = GetState(kFileProperties) == kChecked;
        o.VerboseFileProperties = GetState(kVerboseFileProperties) == kChecked;
    }
    o.SessionVariables = GetState(kSessionVariables) == kChecked;
    o.Screens = GetState(kScreens) == kChecked;
    o.Actions = GetState(kActions) == kChecked;
    o.Languages = GetState(kLanguages) == kChecked;
    o.Resources = GetState(kResources) == kChecked;
    o.BuildConfigurations = GetState(kBuildConfigurations) == kChecked;
    o.PatchReport = GetState(kPatchReport) == kChecked;
    return o;
}

std::string DefaultReportPath(const std::string& projectPath, const PreferencesData& preferences,
                              const CSettingsStore& store) {
    if (!projectPath.empty()) {
        const size_t slash = projectPath.find_last_of('\\');
        const std::string folder =
            qv::platform::StripTrailingBackslashes(slash == std::string::npos ? std::string() : projectPath.substr(0, slash));
        std::string name = slash == std::string::npos ? projectPath : projectPath.substr(slash + 1);
        // The folder is already cut off, so a dot in its name cannot match. Only the last
        // extension goes: C:\Work\App.v2.prj gives C:\Work\Reports\App.v2_Report.html.
        const size_t dot = name.find_last_of('.');
        if (dot != std::string::npos) name.erase(dot);
        return folder + "\\Reports\\" + name + "_Report.html";
    }
    const std::string folder =
        store.GetProfileString("Settings", "Last Report Folder", preferences.ProjectsFolder + "\\Project Reports");
    return folder + "\\Report.html";
}

void RememberReportFolder(const std::string& reportPath, CSettingsStore& store) {
    const size_t slash = reportPath.find_last_of('\\');
    // The last backslash is left out because DefaultReportPath adds its own.
    if (slash != std::string::npos) store.WriteProfileString("Settings", "Last Report Folder", reportPath.substr(0, slash));
}

int GetDisplayReportFlag(const CSettingsStore& store) { return store.GetProfileInt("Reports", "DisplayReport", 1); }

void SetDisplayReportFlag(CSettingsStore& store, int flag) { store.WriteProfileInt("Reports", "DisplayReport", flag); }
