/*
 * Fills a tree of registry keys piece by piece. AddRoots creates the top nodes, Expand swaps a
 * node's placeholder for its real sub keys, and Refresh makes a childless node expandable again
 * once its key has gained sub keys. Nodes keep no registry handle: each of these operations
 * rebuilds the item path from the parent links, opens the key and closes it before returning.
 */
#include "scripting/RegistryKeyTree.h"

#include "platform/Registry.h"

namespace pf = qv::platform;

const char* const kRegistryRootNames[kRegistryRootCount] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_CONFIG",
                                                            "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE",
                                                            "HKEY_USERS"};
// OpenItemKey indexes this with the position found in kRegistryRootNames, so reordering one array
// alone would open the wrong root.
const pf::RegKey kRegistryRootKeys[kRegistryRootCount] = {pf::HKEY_CLASSES_ROOT, pf::HKEY_CURRENT_CONFIG,
                                                          pf::HKEY_CURRENT_USER, pf::HKEY_LOCAL_MACHINE,
                                                          pf::HKEY_USERS};

namespace {

// Opens the key an item path names; false for an unknown root or a key
// that cannot be opened (vanished, access denied).
bool OpenItemKey(const std::string& itemPath, uint32_t access, pf::RegKey& key) {
    int32_t root = 0;
    std::string path;
    if (!SplitRegistryItemPath(itemPath, root, path)) return false;
    // On true the caller owns the key and must close it.
    return pf::GetRegistry().OpenKey(kRegistryRootKeys[root], path, access, key) == pf::kRegOk;
}

} // namespace

bool SplitRegistryItemPath(const std::string& itemPath, int32_t& rootIndex, std::string& keyPath) {
    const size_t slash = itemPath.find('\\');
    // Without a backslash, slash is npos and substr takes the whole text, so a bare root name
    // matches too.
    const std::string root = itemPath.substr(0, slash);
    for (int i = 0; i < kRegistryRootCount; ++i) {
        if (root != kRegistryRootNames[i]) continue;
        rootIndex = i;
        // "HKEY_CURRENT_USER\Software\" gives index 2 and "Software"; backslashes inside the path
        // stay.
        keyPath = slash == std::string::npos ? std::string() : itemPath.substr(slash + 1);
        while (!keyPath.empty() && keyPath.back() == '\\') keyPath.pop_back();
        while (!keyPath.empty() && keyPath.front() == '\\') keyPath.erase(0, 1);
        return true;
    }
    return false;
}

std::string RegistryKeyNode::ItemPath() const {
    std::string path = Text;
    for (const RegistryKeyNode* p = Parent; p; p = p->Parent) path = p->Text + "\\" + path;
    return path;
}

void RegistryKeyTree::Close(uintptr_t key) {
    if (pf::GetRegistry().CloseKey(key) != pf::kRegOk && onCloseError) onCloseError();
}

void RegistryKeyTree::AddRoots() {
    m_roots.clear();
    for (const char* name : kRegistryRootNames) {
        auto node = std::make_unique<RegistryKeyNode>();
        node->Text = name;
        // The placeholder keeps a raw pointer to this node. Moving the unique_ptr into m_roots
        // does not move the node itself, so the pointer stays valid.
        AddPlaceholder(*node);
        m_roots.push_back(std::move(node));
    }
}

bool RegistryKeyTree::AddPlaceholder(RegistryKeyNode& node) {
    pf::RegKey key = 0;
    if (!OpenItemKey(node.ItemPath(), pf::KEY_ENUMERATE_SUB_KEYS, key)) return false;
    std::string first;
    const bool has = pf::GetRegistry().EnumKey(key, 0, first) == pf::kRegOk;
    if (has) {
        auto child = std::make_unique<RegistryKeyNode>();
        child->Text = first;
        child->Parent = &node;
        child->Placeholder = true;
        node.Children.push_back(std::move(child));
    }
    Close(key);
    return has;
}

bool RegistryKeyTree::Expand(RegistryKeyNode& node, const std::function<bool()>& cancelled) {
    if (node.ExpandedOnce) return false;
    // Set before the key is opened, so a failed open or a cancel also counts as the one expansion;
    // Refresh clears it.
    node.ExpandedOnce = true;
    // The placeholder may carry the first sub key's name, so leaving it in would list that key
    // twice.
    if (!node.Children.empty() && node.Children.front()->Placeholder) node.Children.erase(node.Children.begin());
    pf::RegKey key = 0;
    if (!OpenItemKey(node.ItemPath(), pf::KEY_ENUMERATE_SUB_KEYS, key)) return true;
    pf::RegistryBackend& reg = pf::GetRegistry();
    std::string name;
    for (uint32_t index = 0; !(cancelled && cancelled()); ++index) {
        if (reg.EnumKey(key, index, name) != pf::kRegOk) break;
        auto child = std::make_unique<RegistryKeyNode>();
        child->Text = name;
        child->Parent = &node;
        pf::RegKey sub = 0;
        // A sub key that cannot be opened is still listed, just without a placeholder.
        if (reg.OpenKey(key, name, pf::KEY_READ, sub) == pf::kRegOk) {
            pf::RegKeyInfo info;
            if (reg.QueryInfoKey(sub, info) == pf::kRegOk && info.subKeys > 0) {
                auto placeholder = std::make_unique<RegistryKeyNode>();
                placeholder->Text = kRegistryPlaceholderText;
                placeholder->Parent = child.get();
                placeholder->Placeholder = true;
                child->Children.push_back(std::move(placeholder));
            }
            Close(sub);
        }
        node.Children.push_back(std::move(child));
    }
    Close(key);
    return true;
}

bool RegistryKeyTree::Refresh(RegistryKeyNode& node) {
    if (!node.Children.empty()) return false;
    if (!AddPlaceholder(node)) return false;
    node.ExpandedOnce = false;  // its sub keys appeared since: read them when expanded
    return true;
}
