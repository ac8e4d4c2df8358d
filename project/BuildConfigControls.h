#pragma once
// Models of the build-configuration controls: the check tree of a
// configuration-name set (one record or a multiple selection), the combo
// box of configurations, the list of a configuration's constants and the
// name dialog. The configuration list is the one the owner sets.
#include "controls/ObjectListAdapter.h"
#include "controls/ReportListModel.h"
#include "controls/TriStateCheckTree.h"
#include "project/BuildConfigList.h"
#include "project/ConfigNameSet.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Messages to the parent window (offsets from WM_USER).
inline constexpr int kMsgBuildConfigSelChange = 78;
inline constexpr int kMsgBuildConfigDropDown = 79;
inline constexpr int kMsgConstantDoubleClicked = 115;
inline constexpr int kMsgConstantsChanged = 116;

// The three sets of a multiple selection.
struct BuildConfigMultiStates {
    ConfigNameSet Checked;    // checked for every selected item
    ConfigNameSet Mixed;
    ConfigNameSet Unchecked;  // unchecked for every selected item
};

class CBuildConfigCheckTree : public CTriStateCheckTree {
public:
    static constexpr const char* kRootText = "All Build Configurations";

    // The root, then one child per configuration when ConfigList is set.
    void PreSubclassWindow();
    void SetCheckedConfigs();
    void GetCheckedConfigs();
    void SetMultiSelectionStates(const BuildConfigMultiStates& states);
    void GetMultiSelectionStates(BuildConfigMultiStates& states) const;
    void OnCheckStateChanged(TreeItem item) override;
    // The space key: the click cycle on the selected item; true when the
    // key was taken.
    bool PreTranslateSpace();

    ConfigNameSet ConfigNames;
    const CBuildConfigList* ConfigList = nullptr;
    TreeItem RootItem = kTreeNull;
};

// Notifies the parent: message offset and configuration (or null).
using BuildConfigNotify = std::function<void(int message, intptr_t wParam, intptr_t lParam)>;

class CBuildConfigComboBox {
public:
    struct Item {
        std::string text;
        CBuildConfig* config = nullptr;
    };

    void PreSubclassWindow() { Fill(); }
    void Fill();
    CBuildConfig* GetSelectedConfig() const;
    void SelectConfig(const CBuildConfig* config);
    void SelectConfigByName(const std::string& name);
    // The window's reflected notifications.
    void OnSelChange(int index);
    void OnDropDown();

    const std::vector<Item>& GetItems() const { return m_items; }
    int GetCurSel() const { return m_selected; }

    const CBuildConfigList* ConfigList = nullptr;
    BuildConfigNotify Notify;  // unset: no parent

private:
    void NotifyParent(int message);
    std::vector<Item> m_items;
    int m_selected = -1;
};

class CBuildConfigConstantsList : public CReportListModel {
public:
    // Shows the constants of a configuration (null: none).
    void SetConfig(CBuildConfig* config);
    std::string GetItemText(CArchivable* object, int column, const std::string& heading) override;
    void OnListChanged() override;
    void OnItemDoubleClicked(int row, CArchivable* object) override;

    BuildConfigNotify Notify;

private:
    std::unique_ptr<CObjectListAdapter<CBCVar>> m_adapter;
};

class CBuildConfigNameDlg {
public:
    enum class Outcome { Ok, EmptyName, NameTaken };

    void OnInitDialog() { InitialName = Name; }
    // The edit's text on OK. Empty or taken names are refused with a
    // message (through the prompts); editText is then what the edit shows.
    Outcome OnOK(std::string& editText);

    std::string Name;
    std::string InitialName;
    const CBuildConfigList* ConfigList = nullptr;
};
