#pragma once
// The configuration selector at the top of the Build Settings pages: a
// sorted drop-down of the project's configurations with Add, Remove and
// Edit, over the project's list and the sheet's rename and deletion log.
//
// The page that owns a selector gives it two hooks: store (the page's
// controls into a configuration) and load (a configuration into the
// controls). The selector remembers which configuration the controls show,
// so the fields on view are always stored into the configuration they
// belong to before another one is loaded, however the selection changed.

#include "project/BuildConfigList.h"

#include <functional>
#include <string>
#include <vector>

class CBuildConfigTransactionManager;

class CBuildConfigSelector {
public:
    struct Item {
        std::string text;
        CBuildConfig* config = nullptr;
    };
    using Hook = std::function<void(CBuildConfig& config)>;

    static constexpr const char* kNewConfigName = "New Configuration";
    static constexpr const char* kLastConfigText = "You must have at least one build configuration in your project";
    static constexpr const char* kLastConfigCaption = "Can't Remove Build Configuration";

    CBuildConfigSelector(CBuildConfigList& list, CBuildConfigTransactionManager& log);

    Hook Store;
    Hook Load;

    // Sort order of the items: names with ASCII letters folded, ties by
    // bytes.
    static bool NameLess(const std::string& a, const std::string& b);
    // The index selected after removing the item at index from count items
    // (counted before the removal): the one above, or the second when the
    // first goes; -1 when no other is left.
    static int SelectionAfterRemoving(int index, int count);

    // ---- The page's activation and leaving.
    // Refills the items from the list (sorted), selects the first, then the
    // item of current when it is listed, and loads the selection. With a
    // null current nothing is loaded.
    void Activate(CBuildConfig* current);
    // Stores the controls into the selection and answers it (null when
    // nothing is selected): the sheet's current configuration.
    CBuildConfig* Leave();

    // ---- Selection changes.
    // The list drops down: the controls are stored into the selection.
    void DropDown();
    // The selection changed to index: what the controls show is stored
    // into its own configuration first, then the new one is loaded.
    void SelectIndex(int index);

    // ---- Buttons.
    // Names of the configurations in list order (the New Build
    // Configuration dialog's choices).
    std::vector<std::string> ConfigNamesInListOrder() const;
    // After the New Build Configuration dialog: stores the controls, adds a
    // copy of the configuration at copyFrom (list order) under name,
    // selects and loads it. Not recorded in the log. Null, changing
    // nothing, for an empty name, a name another configuration has
    // (ignoring case) or no such source.
    CBuildConfig* Add(const std::string& name, int copyFrom);
    // Removes the selected configuration: refused when it is the only one
    // (with the message; false); otherwise the item the rule picks is
    // selected and loaded, the configuration deleted from the list and its
    // deletion recorded.
    bool Remove();
    // Before the name dialog: stores the controls; the selected
    // configuration, or null.
    CBuildConfig* BeginRename();
    // After the name dialog: the selection gets the new name, its item
    // moves to its sorted place and stays selected, and the rename is
    // recorded. False, changing nothing, for an empty name or one another
    // configuration already has (exact).
    bool Rename(const std::string& newName);

    const std::vector<Item>& Items() const { return m_items; }
    int GetCurSel() const { return m_selected; }
    CBuildConfig* GetSelectedConfig() const;
    // The configuration whose values the controls hold, or null.
    CBuildConfig* GetShownConfig() const { return m_shown; }

private:
    int InsertSorted(const std::string& text, CBuildConfig* config);
    void LoadSelection();
    bool IsListed(const CBuildConfig* config) const;

    CBuildConfigList& m_list;
    CBuildConfigTransactionManager& m_log;
    std::vector<Item> m_items;
    int m_selected = -1;
    CBuildConfig* m_shown = nullptr;
};
