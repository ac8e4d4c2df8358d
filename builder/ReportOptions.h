#pragma once
// What the project report includes: the eleven switches handed to the
// generator, and the model of the options tree they are chosen in, whose
// check states persist in the settings store ("ReportPrefs").

#include <array>
#include <cstdint>
#include <string>

class CSettingsStore;
class PreferencesData;

struct ReportOptions {
    int32_t General = 0;
    int32_t Files = 0;
    int32_t FileProperties = 0;
    int32_t VerboseFileProperties = 0;
    int32_t SessionVariables = 0;
    int32_t Screens = 0;
    int32_t Actions = 0;
    int32_t Languages = 0;
    int32_t Resources = 0;
    int32_t BuildConfigurations = 0;
    int32_t PatchReport = 0;
};

class CReportOptionsTree {
public:
    enum Item : int {
        kFullReport = 0,
        kFiles,
        kFileProperties,
        kVerboseFileProperties,
        kSessionVariables,
        kScreens,
        kActions,
        kLanguages,
        kResources,
        kBuildConfigurations,
        kPatchReport,
        kItemCount,
    };
    // Check states.
    static constexpr int kUnchecked = 1;
    static constexpr int kChecked = 2;
    static constexpr int kPartly = 3;
    static constexpr int kThirdState = 4;

    struct ItemInfo {
        const char* text;
        int parent;  // -1 for the root
        const char* key;
        bool expanded;
    };
    static const ItemInfo& GetItemInfo(int item);

    // Every item checked.
    CReportOptionsTree();

    // The stored states: a missing key is 2, a stored 0 or 4 and more is
    // shown as 1, a stored 3 stays.
    void LoadStates(const CSettingsStore& store);
    // Every item's state (1, 2 or 3) under its key.
    void SaveOptions(CSettingsStore& store) const;

    int GetState(int item) const { return m_states[static_cast<size_t>(item)]; }
    void SetState(int item, int state) { m_states[static_cast<size_t>(item)] = state; }

    // After the item's state changed: the items below take it, then each
    // ancestor takes it when the items below it are uniform, else 3.
    void OnCheckStateChanged(int item);
    // The space bar on the item: 3 counts as 1, then 2 becomes 1 and any
    // other state 2; the change propagates.
    void ToggleWithSpace(int item);

    ReportOptions CollectOptions() const;

private:
    bool HasChildren(int item) const;
    void SetBelow(int item, int state);
    bool IsUniformBelow(int item) const;

    std::array<int, kItemCount> m_states;
};

// The report path the dialog proposes: beside a saved project in
// "Reports", else "Report.html" in the last report folder (default: the
// projects folder's "Project Reports").
std::string DefaultReportPath(const std::string& projectPath, const PreferencesData& preferences,
                              const CSettingsStore& store);
// Remembers the folder of the report path (text before its last
// backslash) as the last report folder; nothing for a path without one.
void RememberReportFolder(const std::string& reportPath, CSettingsStore& store);
// "Reports" / "DisplayReport", default 1.
int GetDisplayReportFlag(const CSettingsStore& store);
void SetDisplayReportFlag(CSettingsStore& store, int flag);
