/*
 * Carries renames and deletions of build configurations through to the rest of the project. The
 * manager queues them as two parallel lists, where an empty new name means a deletion, and Commit
 * replays them on the document. The document's own two methods check the request, change the
 * configuration list and the selected name, then queue one entry and commit it before refreshing
 * the views and marking the document modified.
 */
#include "document/BuildConfigTransactions.h"

#include "document/DesignDoc.h"

IMPLEMENT_DYNCREATE(CBuildConfigTransactionManager, CArchivable)

void CBuildConfigTransactionManager::Clear() {
    OldNames.clear();
    NewNames.clear();
    OldNames.shrink_to_fit();
    NewNames.shrink_to_fit();
}

void CBuildConfigTransactionManager::AddRename(const std::string& oldName, const std::string& newName) {
    OldNames.push_back(oldName);
    NewNames.push_back(newName);
}

// The empty new name keeps both lists the same length.
void CBuildConfigTransactionManager::AddDelete(const std::string& oldName) {
    OldNames.push_back(oldName);
    NewNames.emplace_back();
}

// Entries run in the order added: a rename of A to B and then a deletion of C are held as {A, C}
// and {B, ""}. A rename to an empty name would run as a deletion, so callers must rule it out
// first.
void CBuildConfigTransactionManager::Commit(CDesignDoc& doc) {
    const size_t count = OldNames.size();
    for (size_t i = 0; i < count; ++i) {
        // The calls below get the document that owns the manager, so the sizes are tested again on
        // each round.
        if (i >= OldNames.size() || i >= NewNames.size()) continue;
        if (NewNames[i].empty())
            doc.RemoveBuildConfigFromProject(OldNames[i]);
        else
            doc.RenameBuildConfigInProject(OldNames[i], NewNames[i]);
    }
    Clear();
}

// ---------------------------------------------------------------- the document

bool CDesignDoc::RenameBuildConfiguration(const std::string& oldName, const std::string& newName,
                                          std::string* error) {
    auto fail = [error](const std::string& text) {
        if (error) *error = text;
        return false;
    };
    CBuildConfig* config = BuildConfigs.FindByName(oldName);
    if (!config) return fail("There is no build configuration named \"" + oldName + "\".");
    if (newName.empty()) return fail("The name cannot be empty.");
    // Must come before the duplicate test, which would find this same configuration and refuse.
    if (newName == oldName) return true;
    if (BuildConfigs.FindByName(newName))
        return fail("A build configuration with that name already exists. Choose a different name.");

    BuildConfigTransactions.Clear();
    config->Name = newName;
    BuildConfigTransactions.AddRename(oldName, newName);
    // The selection is held by name, so it has to follow the rename.
    if (SelectedBuildConfig == oldName) SelectedBuildConfig = newName;
    BuildConfigTransactions.Commit(*this);
    if (m_host) m_host->RefreshViews(false, false);
    Checkpoint();
    SetModifiedFlag(true);
    return true;
}

bool CDesignDoc::DeleteBuildConfiguration(const std::string& name, std::string* error) {
    auto fail = [error](const std::string& text) {
        if (error) *error = text;
        return false;
    };
    auto& configs = BuildConfigs.Configs;
    size_t index = 0;
    while (index < configs.size() && !(configs[index] && configs[index]->Name == name)) ++index;
    if (index == configs.size()) return fail("There is no build configuration named \"" + name + "\".");
    // At least one entry remains after the erase, which keeps configs[next] below in range.
    if (configs.size() < 2) return fail("You must have at least one build configuration in your project");

    BuildConfigTransactions.Clear();
    configs.erase(configs.begin() + static_cast<std::ptrdiff_t>(index));
    BuildConfigTransactions.AddDelete(name);
    if (SelectedBuildConfig == name) {
        // Selects the entry before the deleted one, or the new first: from {A, B, C}, deleting B
        // selects A, and deleting A selects B, now at index 0.
        const size_t next = index > 0 ? index - 1 : 0;
        SelectedBuildConfig = configs[next] ? configs[next]->Name : std::string();
    }
    BuildConfigTransactions.Commit(*this);
    if (m_host) m_host->RefreshViews(false, false);
    Checkpoint();
    SetModifiedFlag(true);
    return true;
}
