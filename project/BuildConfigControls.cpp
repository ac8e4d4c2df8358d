/*
 * Connects build configurations to a check tree for choosing a set of them, a combo box for
 * picking one, a list of one configuration's constants and a dialog that checks a name. The tree
 * turns name sets into check states and back: 1 is unchecked, 2 checked, 3 a parent whose children
 * differ, 4 mixed. The combo box and the constants list work on objects owned elsewhere and report
 * to their parent through Notify.
 */
#include "project/BuildConfigControls.h"

#include "platform/Services.h"
#include "platform/WinPath.h"

// ---- Check tree.

void CBuildConfigCheckTree::PreSubclassWindow() {
    // The root goes in even without a ConfigList. The children mirror the list as it is now, and
    // later lookups go by their text.
    RootItem = InsertCheckItem(kRootText, 1, kTreeRoot, kTreeLast);
    if (ConfigList) {
        for (const auto& config : ConfigList->Configs) InsertCheckItem(config->Name, 1, RootItem, kTreeLast);
        Expand(RootItem);
    }
}

void CBuildConfigCheckTree::SetCheckedConfigs() {
    if (!ConfigList) return;
    if (ConfigList->IsCompleteSet(ConfigNames)) {
        SetCheckState(RootItem, 2);
        SetDescendantStates(RootItem, 2);
    } else if (IsConfigSetEmpty(ConfigNames)) {
        SetCheckState(RootItem, 1);
        SetDescendantStates(RootItem, 1);
    } else {
        SetCheckState(RootItem, 3);
        for (TreeItem child : GetChildren(RootItem))
            SetCheckState(child, ConfigList->IsInConfigSet(GetItemText(child), ConfigNames) ? 2 : 1);
    }
}

void CBuildConfigCheckTree::GetCheckedConfigs() {
    if (!ConfigList) return;
    const int root = GetCheckState(RootItem);
    if (root == 2) {
        SetConfigSetToAll(ConfigNames);
    } else if (root == 1) {
        ClearConfigSet(ConfigNames);
    } else if (HasChildren(RootItem)) {
        // The root shows neither state for all, so the set is rebuilt from the children's names.
        // Such a root without children leaves ConfigNames as it was.
        ClearConfigSet(ConfigNames);
        for (TreeItem child : GetChildren(RootItem))
            if (GetCheckState(child) == 2) ConfigList->AddToConfigSet(GetItemText(child), ConfigNames);
    }
}

void CBuildConfigCheckTree::SetMultiSelectionStates(const BuildConfigMultiStates& s) {
    if (!ConfigList) return;
    // Stays 0 when no single state fits the whole tree. With configurations A and B, A in Checked
    // and B in Mixed, no test matches: the root gets 3, A gets 2 and B gets 4.
    int all = 0;
    if (ConfigList->IsCompleteSet(s.Checked)) all = 2;
    else if (ConfigList->IsCompleteSet(s.Mixed)) all = 4;
    else if (IsConfigSetEmpty(s.Checked) && IsConfigSetEmpty(s.Mixed)) all = 1;
    if (all) {
        SetCheckState(RootItem, all);
        SetDescendantStates(RootItem, all);
        return;
    }
    SetCheckState(RootItem, 3);
    for (TreeItem child : GetChildren(RootItem)) {
        const std::string name = GetItemText(child);
        int state = 1;
        if (ConfigList->IsInConfigSet(name, s.Checked)) state = 2;
        else if (ConfigList->IsInConfigSet(name, s.Mixed)) state = 4;
        SetCheckState(child, state);
    }
}

void CBuildConfigCheckTree::GetMultiSelectionStates(BuildConfigMultiStates& s) const {
    if (!ConfigList) return;
    const int root = GetCheckState(RootItem);
    // A uniform root fills one set with everything and leaves the other two empty, so the children
    // need not be read.
    if (root == 2 || root == 1 || root == 4) {
        ClearConfigSet(s.Checked);
        ClearConfigSet(s.Mixed);
        ClearConfigSet(s.Unchecked);
        SetConfigSetToAll(root == 2 ? s.Checked : root == 1 ? s.Unchecked : s.Mixed);
        return;
    }
    if (!HasChildren(RootItem)) return;
    ClearConfigSet(s.Checked);
    ClearConfigSet(s.Mixed);
    ClearConfigSet(s.Unchecked);
    for (TreeItem child : GetChildren(RootItem)) {
        const int state = GetCheckState(child);
        const std::string name = GetItemText(child);
        if (state == 2) ConfigList->AddToConfigSet(name, s.Checked);
        else if (state == 1) ConfigList->AddToConfigSet(name, s.Unchecked);
        else if (state == 4) ConfigList->AddToConfigSet(name, s.Mixed);
    }
}

void CBuildConfigCheckTree::OnCheckStateChanged(TreeItem item) {
    const int state = GetCheckState(item);
    // A clear state is passed down to everything below the item; 3 is not, since it only sums up
    // children that differ.
    if (state == 1 || state == 2 || state == 4) SetDescendantStates(item, state);
    for (TreeItem up = GetParent(item); up != kTreeRoot && up != kTreeNull; up = GetParent(up)) {
        bool same = true;
        const auto& children = GetChildren(up);
        for (TreeItem c : children)
            if (GetCheckState(c) != GetCheckState(children.front())) same = false;
        // The parent takes the new state once its children agree. With two children at 2, setting
        // one to 1 gives the root 3; setting the other to 1 as well gives it 1.
        SetCheckState(up, same ? state : 3);
    }
}

bool CBuildConfigCheckTree::PreTranslateSpace() {
    if (GetSelectedItem() == kTreeNull) return false;
    PressSpace();
    return true;
}

// ---- Combo box.

void CBuildConfigComboBox::Fill() {
    // The items hold plain pointers into ConfigList, so the box has to be filled again after a
    // configuration is deleted. The first item becomes selected without a message to the parent.
    m_items.clear();
    m_selected = -1;
    if (ConfigList)
        for (const auto& config : ConfigList->Configs) m_items.push_back({config->Name, config.get()});
    if (!m_items.empty()) m_selected = 0;
}

CBuildConfig* CBuildConfigComboBox::GetSelectedConfig() const {
    if (m_selected < 0 || m_selected >= static_cast<int>(m_items.size())) return nullptr;
    return m_items[static_cast<size_t>(m_selected)].config;
}

void CBuildConfigComboBox::NotifyParent(int message) {
    if (Notify) Notify(message, reinterpret_cast<intptr_t>(GetSelectedConfig()), 0);
}

void CBuildConfigComboBox::SelectConfig(const CBuildConfig* config) {
    if (!config || m_items.empty()) return;
    // A configuration that is not in the box selects the first item. The parent is notified even
    // when the selection stays the same.
    int found = 0;
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].config == config) found = static_cast<int>(i);
    m_selected = found;
    NotifyParent(kMsgBuildConfigSelChange);
}

void CBuildConfigComboBox::SelectConfigByName(const std::string& name) {
    if (m_items.empty()) return;
    int found = 0;
    // The loop does not stop at a match, so of two names that differ only in ASCII case the later
    // one wins.
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].config && qv::platform::EqualsNoCase(m_items[i].config->Name, name))
            found = static_cast<int>(i);
    m_selected = found;
    NotifyParent(kMsgBuildConfigSelChange);
}

void CBuildConfigComboBox::OnSelChange(int index) {
    // An index out of range becomes -1, and the parent then receives 0 in place of a configuration
    // pointer.
    m_selected = index >= 0 && index < static_cast<int>(m_items.size()) ? index : -1;
    NotifyParent(kMsgBuildConfigSelChange);
}

void CBuildConfigComboBox::OnDropDown() { NotifyParent(kMsgBuildConfigDropDown); }

// ---- Constants list.

void CBuildConfigConstantsList::SetConfig(CBuildConfig* config) {
    // The adapter works on the configuration's own Vars, so that configuration must outlive it.
    // ItemList has to follow at once, because the previous adapter is destroyed here.
    m_adapter = config ? std::make_unique<CObjectListAdapter<CBCVar>>(config->Vars) : nullptr;
    ItemList = m_adapter.get();
    RebuildItems();
}

std::string CBuildConfigConstantsList::GetItemText(CArchivable* object, int, const std::string& heading) {
    const auto* var = dynamic_cast<CBCVar*>(object);
    if (!var) return {};
    if (heading == "Name") return var->Name;
    if (heading == "Value") return var->Value;
    return {};
}

void CBuildConfigConstantsList::OnListChanged() {
    if (Notify) Notify(kMsgConstantsChanged, 0, 0);
}

void CBuildConfigConstantsList::OnItemDoubleClicked(int row, CArchivable* object) {
    if (Notify) Notify(kMsgConstantDoubleClicked, row, reinterpret_cast<intptr_t>(object));
}

// ---- Name dialog.

CBuildConfigNameDlg::Outcome CBuildConfigNameDlg::OnOK(std::string& editText) {
    using namespace qv::platform;
    // Name is set before the checks, so it also holds a rejected text; it is valid only after
    // Outcome::Ok.
    Name = editText;
    if (Name.empty()) {
        ShowPrompt("The name cannot be empty.", "Notice", PromptButtons::Ok, PromptIcon::Warning);
        return Outcome::EmptyName;
    }
    // An unchanged name skips the lookup, because an existing configuration would otherwise clash
    // with itself.
    if (Name != InitialName && ConfigList && ConfigList->FindByName(Name)) {
        ShowPrompt("A build configuration with that name already exists. Choose a different name.", "Notice",
                   PromptButtons::Ok, PromptIcon::Warning);
        editText = InitialName;
        return Outcome::NameTaken;
    }
    return Outcome::Ok;
}
