#pragma once
// The key tree of the registry browser: the five roots, each branch filled
// from the installed registry the first time it is expanded (sub-key names
// only), and a placeholder child under every key that has sub keys so that
// it shows an expand button before it was ever expanded. A key is named by
// its item path, the texts of the item and its ancestors joined with "\".
#include "platform/Registry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

inline constexpr int kRegistryRootCount = 5;
// In the order the tree shows them and RootIndex counts them.
extern const char* const kRegistryRootNames[kRegistryRootCount];
// The keys of those roots, in the same order.
extern const qv::platform::RegKey kRegistryRootKeys[kRegistryRootCount];
inline constexpr const char* kRegistryCloseError = "Error closing key.";
inline constexpr const char* kRegistryPlaceholderText = "TEMP";

// Splits an item path into the index of its root (matched exactly) and the
// key path below it (empty for a root). False for an unknown root.
bool SplitRegistryItemPath(const std::string& itemPath, int32_t& rootIndex, std::string& keyPath);

struct RegistryKeyNode {
    std::string Text;
    RegistryKeyNode* Parent = nullptr;
    std::vector<std::unique_ptr<RegistryKeyNode>> Children;
    bool Placeholder = false;    // stands for sub keys not read yet
    bool ExpandedOnce = false;   // filled (or its filling cancelled); never filled again

    std::string ItemPath() const;
};

class RegistryKeyTree {
public:
    // Told each time a close fails (the dialog shows kRegistryCloseError).
    std::function<void()> onCloseError;

    // Replaces the tree by the five roots, each with its placeholder.
    void AddRoots();
    const std::vector<std::unique_ptr<RegistryKeyNode>>& Roots() const { return m_roots; }

    // Gives the node its placeholder child when its key has sub keys: the
    // first sub key's name. False when it got none.
    bool AddPlaceholder(RegistryKeyNode& node);
    // The first expansion of the node: the placeholder goes, the sub keys
    // are read in the registry's order until the end or until cancelled
    // answers true (asked before each), each with a "TEMP" placeholder
    // when it has sub keys of its own. Later calls do nothing and answer
    // false; the children read before a cancel stay.
    bool Expand(RegistryKeyNode& node, const std::function<bool()>& cancelled = {});
    // A selected key without children gets its placeholder when sub keys
    // appeared meanwhile, and is read afresh on its next expansion. True
    // when it got one.
    bool Refresh(RegistryKeyNode& node);

private:
    std::vector<std::unique_ptr<RegistryKeyNode>> m_roots;
    void Close(uintptr_t key);
};
