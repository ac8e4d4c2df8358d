/*
 * Keeps a sorted, selectable view of the build configurations and moves values between them and
 * the controls through the Load and Store callbacks. The items hold plain pointers to
 * configurations that m_list owns in its own order, so a removal must update both. m_selected
 * indexes the sorted items, with -1 for none, while m_shown is the configuration last loaded.
 * SelectIndex and Add store the shown one before loading another, whereas Remove drops its edits.
 */
#include "builder/BuildConfigSelector.h"

#include "document/BuildConfigTransactions.h"
#include "platform/Services.h"
#include "platform/WinPath.h"

#include <algorithm>

CBuildConfigSelector::CBuildConfigSelector(CBuildConfigList& list, CBuildConfigTransactionManager& log)
    : m_list(list), m_log(log) {}

// Case is ignored first and breaks ties afterwards, so "Debug" and "debug" have a fixed order, the
// capital first.
bool CBuildConfigSelector::NameLess(const std::string& a, const std::string& b) {
    const int folded = qv::platform::CompareNoCase(a, b);
    return folded != 0 ? folded < 0 : a < b;
}

int CBuildConfigSelector::SelectionAfterRemoving(int index, int count) {
    // The answer is valid after the removal: of 4 items, removing index 2 gives 1 and removing
    // index 0 gives 0.
    if (count <= 1 || index < 0 || index >= count) return -1;
    // The item above keeps its index; the second item moves up to 0.
    return index == 0 ? 0 : index - 1;
}

CBuildConfig* CBuildConfigSelector::GetSelectedConfig() const {
    if (m_selected < 0 || m_selected >= static_cast<int>(m_items.size())) return nullptr;
    return m_items[static_cast<size_t>(m_selected)].config;
}

// Compares addresses without reading through the pointer, so m_shown can be checked after its
// configuration has left the list.
bool CBuildConfigSelector::IsListed(const CBuildConfig* config) const {
    if (!config) return false;
    for (const auto& c : m_list.Configs)
        if (c.get() == config) return true;
    return false;
}

int CBuildConfigSelector::InsertSorted(const std::string& text, CBuildConfig* config) {
    // Needs the items already sorted by NameLess; an equal name goes after those present.
    auto at = std::upper_bound(m_items.begin(), m_items.end(), text,
                               [](const std::string& t, const Item& item) { return NameLess(t, item.text); });
    const auto inserted = m_items.insert(at, Item{text, config});
    return static_cast<int>(inserted - m_items.begin());
}

void CBuildConfigSelector::LoadSelection() {
    CBuildConfig* config = GetSelectedConfig();
    if (!config) return;
    m_shown = config;
    if (Load) Load(*config);
}

void CBuildConfigSelector::Activate(CBuildConfig* current) {
    m_items.clear();
    m_selected = -1;
    m_shown = nullptr;
    for (const auto& config : m_list.Configs)
        if (config) InsertSorted(config->Name, config.get());
    // Without a current configuration the first item is selected but not loaded, so m_shown stays
    // null and Leave stores nothing.
    if (!m_items.empty()) m_selected = 0;
    if (!current) return;
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].config == current) m_selected = static_cast<int>(i);
    LoadSelection();
}

CBuildConfig* CBuildConfigSelector::Leave() {
    CBuildConfig* selected = GetSelectedConfig();
    // Only the configuration on view takes the controls' values.
    if (selected && selected == m_shown && Store) Store(*selected);
    return selected;
}

void CBuildConfigSelector::DropDown() {
    if (m_shown && IsListed(m_shown) && Store) Store(*m_shown);
}

void CBuildConfigSelector::SelectIndex(int index) {
    if (index < 0 || index >= static_cast<int>(m_items.size())) return;
    if (m_shown && IsListed(m_shown) && Store) Store(*m_shown);
    m_selected = index;
    LoadSelection();
}

std::vector<std::string> CBuildConfigSelector::ConfigNamesInListOrder() const {
    std::vector<std::string> names;
    for (const auto& config : m_list.Configs) names.push_back(config ? config->Name : std::string());
    return names;
}

CBuildConfig* CBuildConfigSelector::Add(const std::string& name, int copyFrom) {
    // copyFrom counts in list order, as ConfigNamesInListOrder does, not in the sorted order of
    // the items.
    if (name.empty() || copyFrom < 0 || copyFrom >= static_cast<int>(m_list.Configs.size())) return nullptr;
    const CBuildConfig* source = m_list.Configs[static_cast<size_t>(copyFrom)].get();
    if (!source) return nullptr;
    for (const auto& config : m_list.Configs)
        if (config && qv::platform::EqualsNoCase(config->Name, name)) return nullptr;
    // Stored before the copy is made, so that copying the shown configuration includes the edits
    // still in the controls.
    if (m_shown && IsListed(m_shown) && Store) Store(*m_shown);
    CBuildConfig* added = m_list.AddConfig(name, source);
    if (!added) return nullptr;
    m_selected = InsertSorted(added->Name, added);
    LoadSelection();
    return added;
}

bool CBuildConfigSelector::Remove() {
    if (m_list.Configs.size() == 1) {
        qv::platform::ShowPrompt(kLastConfigText, kLastConfigCaption, qv::platform::PromptButtons::Ok,
                                 qv::platform::PromptIcon::Information);
        return false;
    }
    CBuildConfig* doomed = GetSelectedConfig();
    if (!doomed) return false;
    // Copied now because the log entry is written after the configuration is destroyed.
    const std::string name = doomed->Name;
    const int index = m_selected;
    // next is the index after the erase, but the survivor is loaded by its index before it.
    // Removing item 0 of 3 loads item 1, which then becomes 0.
    const int next = SelectionAfterRemoving(index, static_cast<int>(m_items.size()));
    // The survivor (the item above, or the second) is loaded first;
    // unsaved edits of the doomed one go.
    m_selected = next < 0 ? -1 : (index == 0 ? 1 : index - 1);
    m_shown = nullptr;
    LoadSelection();
    m_items.erase(m_items.begin() + index);
    m_selected = next;
    auto& configs = m_list.Configs;
    configs.erase(std::remove_if(configs.begin(), configs.end(),
                                 [doomed](const std::unique_ptr<CBuildConfig>& c) { return c.get() == doomed; }),
                  configs.end());
    m_log.AddDelete(name);
    return true;
}

CBuildConfig* CBuildConfigSelector::BeginRename() {
    if (m_shown && IsListed(m_shown) && Store) Store(*m_shown);
    return GetSelectedConfig();
}

bool CBuildConfigSelector::Rename(const std::string& newName) {
    CBuildConfig* config = GetSelectedConfig();
    if (!config || newName.empty()) return false;
    for (const auto& other : m_list.Configs)
        if (other && other.get() != config && other->Name == newName) return false;
    const std::string oldName = config->Name;
    config->Name = newName;
    // Taken out and inserted again because the new name may sort elsewhere; the selection follows
    // it and nothing is reloaded.
    m_items.erase(m_items.begin() + m_selected);
    m_selected = InsertSorted(newName, config);
    m_log.AddRename(oldName, newName);
    return true;
}
