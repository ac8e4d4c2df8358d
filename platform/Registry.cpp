/*
 * Keeps a registry in memory as one tree of keys per root, and reads typed values through
 * whichever backend is installed. The methods that look into or change a key take the mutex, turn
 * the key into a node, access rights and a root through Resolve, check what the operation needs,
 * and then work on the tree. Handles share ownership of their nodes, so a key can be deleted while
 * it is open and its handles can still report that. The builders near the end lay out bytes for
 * SetValue, and the readers after them open, query and close through GetRegistry.
 */
#include "platform/Registry.h"

#include "platform/WinPath.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <set>

namespace qv::platform {

namespace {

// KEY_READ shares no bit with this mask, so a key under a read-only root still opens for reading,
// while asking for one of these bits there is refused.
constexpr uint32_t kWriteRights = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK | KEY_DELETE |
                                  0x40000 /* WRITE_DAC */ | 0x80000 /* WRITE_OWNER */;
constexpr size_t kMaxKeyNameLen = 255;

// These five must match the ones the Impl constructor puts in roots: Resolve and ConnectRegistry
// index roots with a key that passed this test, and a missing entry would give them a null node.
bool IsRoot(RegKey k) {
    return k == HKEY_CLASSES_ROOT || k == HKEY_CURRENT_USER || k == HKEY_LOCAL_MACHINE || k == HKEY_USERS ||
           k == HKEY_CURRENT_CONFIG;
}

// Splits "A\B\C" into its names; one trailing backslash is allowed.
int32_t SplitKeyPath(const std::string& path, std::vector<std::string>& names) {
    names.clear();
    // An empty path gives no names, which the callers take as the key they started from.
    if (path.empty()) return kRegOk;
    if (path[0] == '\\') return kRegBadPathName;
    std::string p = path;
    if (p.back() == '\\') p.pop_back();
    size_t pos = 0;
    // The <= lets an empty last name be seen. "A\B\" loses its last backslash and gives A and B;
    // "A\\" becomes "A\", and after A pos is 2, equal to the size, so the empty name there is
    // refused.
    while (pos <= p.size()) {
        size_t s = p.find('\\', pos);
        std::string n = p.substr(pos, s == std::string::npos ? std::string::npos : s - pos);
        pos = s == std::string::npos ? p.size() + 1 : s + 1;
        if (n.empty()) return kRegBadPathName;
        if (n.size() > kMaxKeyNameLen) return kRegInvalidParameter;
        names.push_back(n);
    }
    return kRegOk;
}

} // namespace

// The functions in here take no lock; the public methods hold mu around them. The mutex is not
// recursive, so one public method must not call another.
struct MemoryRegistry::Impl {
    struct Value {
        std::string name;
        uint32_t type;
        std::string data;
    };
    struct Node {
        std::string name;
        // Not owning: ownership runs downward through children, which keeps parent and child from
        // holding each other alive.
        Node* parent = nullptr;  // null for a root and for a deleted key
        std::vector<std::shared_ptr<Node>> children;  // sorted by folded name
        std::vector<Value> values;                    // in the order first set
        bool deleted = false;
    };
    // access is what the handle was opened with. root is kept because a root can turn read-only
    // after the open, so changes look its state up again.
    struct Handle {
        std::shared_ptr<Node> node;
        uint32_t access;
        RegKey root;
    };

    mutable std::mutex mu;
    std::map<RegKey, std::shared_ptr<Node>> roots;
    std::map<RegKey, Handle> handles;
    std::set<RegKey> readOnlyRoots;
    RegKey next = 0x1000;

    Impl() {
        for (RegKey r : {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS, HKEY_CURRENT_CONFIG})
            roots[r] = std::make_shared<Node>();
    }

    // The handle behind a key; root keys have every right their root allows.
    int32_t Resolve(RegKey key, Handle& h) {
        if (IsRoot(key)) {
            h = {roots[key], readOnlyRoots.count(key) ? KEY_READ : KEY_ALL_ACCESS, key};
            return kRegOk;
        }
        auto it = handles.find(key);
        if (it == handles.end()) return kRegInvalidHandle;
        // The copy holds a share of the node, so the node outlives the call even when the call
        // removes it from the tree.
        h = it->second;
        return h.node->deleted ? kRegKeyDeleted : kRegOk;
    }

    static std::shared_ptr<Node> FindChild(const Node& n, const std::string& name) {
        for (const auto& c : n.children)
            if (EqualsNoCase(c->name, name)) return c;
        return nullptr;
    }

    // The caller must have found no child of this name first; no duplicate check is made here. The
    // binary search relies on the list already being in CompareNoCase order and keeps it so: "b"
    // goes between "A" and "C".
    static std::shared_ptr<Node> AddChild(Node& n, const std::string& name) {
        auto c = std::make_shared<Node>();
        c->name = name;
        c->parent = &n;
        auto pos = std::lower_bound(n.children.begin(), n.children.end(), name,
                                    [](const std::shared_ptr<Node>& a, const std::string& b) {
                                        return CompareNoCase(a->name, b) < 0;
                                    });
        n.children.insert(pos, c);
        return c;
    }

    // The pointer is good until the values vector changes, so use it before adding or erasing and
    // while the lock is held.
    static Value* FindValue(Node& n, const std::string& name) {
        for (auto& v : n.values)
            if (EqualsNoCase(v.name, name)) return &v;
        return nullptr;
    }

    // Marks the whole subtree, so that a handle open at any depth gets kRegKeyDeleted from
    // Resolve. Children are marked before the list is cleared, since clearing frees those that no
    // handle holds.
    static void MarkDeleted(Node& n) {
        n.deleted = true;
        for (auto& c : n.children) MarkDeleted(*c);
        n.children.clear();
        n.values.clear();
        n.parent = nullptr;
    }

    // The caller must hold its own shared_ptr to the node: the erase drops the parent's share, and
    // n is still used afterwards. Unlinking comes first because MarkDeleted clears the parent
    // pointer it needs.
    static void Detach(Node& n) {
        if (Node* p = n.parent) {
            auto& ch = p->children;
            ch.erase(std::remove_if(ch.begin(), ch.end(), [&](const std::shared_ptr<Node>& c) { return c.get() == &n; }),
                     ch.end());
        }
        MarkDeleted(n);
    }

    // Numbers step by 4 (0x1000, 0x1004) and CloseKey does not hand them back, so a closed handle
    // is not given to the next key opened.
    RegKey NewHandle(std::shared_ptr<Node> node, uint32_t access, RegKey root) {
        RegKey k = next;
        next += 4;
        handles[k] = {std::move(node), access, root};
        return k;
    }

    bool Writable(RegKey root) const { return readOnlyRoots.count(root) == 0; }
};

MemoryRegistry::MemoryRegistry() : m(std::make_unique<Impl>()) {}
MemoryRegistry::~MemoryRegistry() = default;

int32_t MemoryRegistry::OpenKey(RegKey parent, const std::string& subKey, uint32_t access, RegKey& result) {
    std::lock_guard<std::mutex> lock(m->mu);
    Impl::Handle h;
    if (int32_t r = m->Resolve(parent, h)) return r;
    std::vector<std::string> names;
    if (int32_t r = SplitKeyPath(subKey, names)) return r;
    std::shared_ptr<Impl::Node> node = h.node;
    for (const auto& n : names) {
        node = Impl::FindChild(*node, n);
        if (!node) return kRegNotFound;
    }
    // Tested after the walk, so a missing key reports kRegNotFound even under a read-only root.
    // The new handle gets the access asked for, whatever the parent handle was opened with.
    if ((access & kWriteRights) && !m->Writable(h.root)) return kRegAccessDenied;
    result = m->NewHandle(node, access, h.root);
    return kRegOk;
}

int32_t MemoryRegistry::CreateKey(RegKey parent, const std::string& subKey, uint32_t access, RegKey& result,
                                  bool* created) {
    std::lock_guard<std::mutex> lock(m->mu);
    if (created) *created = false;
    Impl::Handle h;
    if (int32_t r = m->Resolve(parent, h)) return r;
    std::vector<std::string> names;
    if (int32_t r = SplitKeyPath(subKey, names)) return r;
    if ((access & kWriteRights) && !m->Writable(h.root)) return kRegAccessDenied;

    // Find how much exists before making anything, so a refusal changes nothing.
    std::shared_ptr<Impl::Node> node = h.node;
    size_t i = 0;
    // Stops at the first missing name. For "A\B\C" with just A present, i ends at 1 and node is A;
    // B and C are then made below it.
    for (; i < names.size(); ++i) {
        auto c = Impl::FindChild(*node, names[i]);
        if (!c) break;
        node = c;
    }
    if (i < names.size()) {
        // The root is tested again because a request without write rights passed the earlier
        // check, yet would add keys here. The parent handle needs KEY_CREATE_SUB_KEY just when
        // something is missing.
        if (!m->Writable(h.root) || !(h.access & KEY_CREATE_SUB_KEY)) return kRegAccessDenied;
        for (; i < names.size(); ++i) node = Impl::AddChild(*node, names[i]);
        if (created) *created = true;
    }
    result = m->NewHandle(node, access, h.root);
    return kRegOk;
}

int32_t MemoryRegistry::CloseKey(RegKey key) {
    std::lock_guard<std::mutex> lock(m->mu);
    if (IsRoot(key)) return kRegOk;
    // Does not go through Resolve, so a handle whose key was deleted can still be closed.
    return m->handles.erase(key) ? kRegOk : kRegInvalidHandle;
}

int32_t MemoryRegistry::ConnectRegistry(const std::string& machine, RegKey root, RegKey& result) {
    std::lock_guard<std::mutex> lock(m->mu);
    if (!IsRoot(root)) return kRegInvalidHandle;
    if (!machine.empty()) return kRegBadNetPath;
    // This is an ordinary entry in the handle table, unlike the root key itself, and must be
    // released with CloseKey.
    result = m->NewHandle(m->roots[root], m->Writable(root) ? KEY_ALL_ACCESS : KEY_READ, root);
    return kRegOk;
}

int32_t MemoryRegistry::QueryInfoKey(RegKey key, RegKeyInfo& info) {
    std::lock_guard<std::mutex> lock(m->mu);
    Impl::Handle h;
    if (int32_t r = m->Resolve(key, h)) return r;
    if (!(h.access & KEY_QUERY_VALUE)) return kRegAccessDenied;
    // Starting from zeros gives a key without sub-keys or values zero maximums, whatever the
    // caller passed in.
    info = RegKeyInfo();
    info.subKeys = static_cast<uint32_t>(h.node->children.size());
    for (const auto& c : h.node->children) info.maxSubKeyLen = std::max<uint32_t>(info.maxSubKeyLen, static_cast<uint32_t>(c->name.size()));
    info.values = static_cast<uint32_t>(h.node->values.size());
    for (const auto& v : h.node->values) {
        info.maxValueNameLen = std::max<uint32_t>(info.maxValueNameLen, static_cast<uint32_t>(v.name.size()));
        info.maxValueLen = std::max<uint32_t>(info.maxValueLen, static_cast<uint32_t>(v.data.size()));
    }
    return kRegOk;
}

int32_t MemoryRegistry::EnumKey(RegKey key, uint32_t index, std::string& name) {
    std::lock_guard<std::mutex> lock(m->mu);
    Impl::Handle h;
    if (int32_t r = m->Resolve(key, h)) return r;
    if (!(h.access & KEY_ENUMERATE_SUB_KEYS)) return kRegAccessDenied;
    // The index is a position in the current list, so adding or deleting a key between calls
    // shifts those after it.
    if (index >= h.node->children.size()) return kRegNoMoreItems;
    name = h.node->children[index]->name;
    return kRegOk;
}

int32_t MemoryRegistry::EnumValue(RegKey key, uint32_t index, std::string& name, uint32_t& type, std::string& data) {
    std::lock_guard<std::mutex> lock(m->mu);
    Impl::Handle h;
    if (int32_t r = m->Resolve(key, h)) return r;
    if (!(h.access & KEY_QUERY_VALUE)) return kRegAccessDenied;
    if (index >= h.node->values.size()) return kRegNoMoreItems;
    const auto& v = h.node->values[index];
    name = v.name;
    type = v.type;
    data = v.data;
    return kRegOk;
}

int32_t MemoryRegistry::QueryValue(RegKey key, const std::string& name, uint32_t& type, std::string& data) {
    std::lock_guard<std::mutex> lock(m->mu);
    Impl::Handle h;
    if (int32_t r = m->Resolve(key, h)) return r;
    if (!(h.access & KEY_QUERY_VALUE)) return kRegAccessDenied;
    const Impl::Value* v = Impl::FindValue(*h.node, name);
    if (!v) return kRegNotFound;
    type = v->type;
    data = v->data;
    return kRegOk;
}

int32_t MemoryRegistry::SetValue(RegKey key, const std::string& name, uint32_t type, const std::string& data) {
    std::lock_guard<std::mutex> lock(m->mu);
    Impl::Handle h;
    if (int32_t r = m->Resolve(key, h)) return r;
    // The root is checked as well as the handle, because a handle opened for writing keeps its
    // rights when SetRootReadOnly is called later.
    if (!(h.access & KEY_SET_VALUE) || !m->Writable(h.root)) return kRegAccessDenied;
    if (Impl::Value* v = Impl::FindValue(*h.node, name)) {
        // Replacing keeps the value's place in the order and the case of its first name.
        v->type = type;
        v->data = data;
    } else {
        h.node->values.push_back({name, type, data});
    }
    return kRegOk;
}

int32_t MemoryRegistry::DeleteValue(RegKey key, const std::string& name) {
    std::lock_guard<std::mutex> lock(m->mu);
    Impl::Handle h;
    if (int32_t r = m->Resolve(key, h)) return r;
    if (!(h.access & KEY_SET_VALUE) || !m->Writable(h.root)) return kRegAccessDenied;
    auto& vs = h.node->values;
    auto it = std::find_if(vs.begin(), vs.end(), [&](const Impl::Value& v) { return EqualsNoCase(v.name, name); });
    if (it == vs.end()) return kRegNotFound;
    vs.erase(it);
    return kRegOk;
}

// With an empty subKey the handle's own key is deleted; the handle stays in the table, answering
// kRegKeyDeleted, until it is closed. Values do not prevent deletion, sub-keys do.
int32_t MemoryRegistry::DeleteKey(RegKey key, const std::string& subKey) {
    std::lock_guard<std::mutex> lock(m->mu);
    Impl::Handle h;
    if (int32_t r = m->Resolve(key, h)) return r;
    std::vector<std::string> names;
    if (int32_t r = SplitKeyPath(subKey, names)) return r;
    std::shared_ptr<Impl::Node> node = h.node;
    for (const auto& n : names) {
        node = Impl::FindChild(*node, n);
        if (!node) return kRegNotFound;
    }
    if (!node->parent || !m->Writable(h.root)) return kRegAccessDenied;  // a root, or read-only
    if (!node->children.empty()) return kRegAccessDenied;
    Impl::Detach(*node);
    return kRegOk;
}

int32_t MemoryRegistry::DeleteTree(RegKey key, const std::string& subKey) {
    std::lock_guard<std::mutex> lock(m->mu);
    Impl::Handle h;
    if (int32_t r = m->Resolve(key, h)) return r;
    std::vector<std::string> names;
    if (int32_t r = SplitKeyPath(subKey, names)) return r;
    if (!m->Writable(h.root)) return kRegAccessDenied;
    std::shared_ptr<Impl::Node> node = h.node;
    for (const auto& n : names) {
        node = Impl::FindChild(*node, n);
        if (!node) return kRegNotFound;
    }
    if (names.empty()) {
        // MarkDeleted rather than Detach, which would erase from the list being walked. The key
        // itself is not marked, so this also works on a root and leaves open handles to it usable.
        for (auto& c : node->children) Impl::MarkDeleted(*c);
        node->children.clear();
        node->values.clear();
        return kRegOk;
    }
    Impl::Detach(*node);
    return kRegOk;
}

void MemoryRegistry::SetRootReadOnly(RegKey root, bool readOnly) {
    std::lock_guard<std::mutex> lock(m->mu);
    if (readOnly) m->readOnlyRoots.insert(root);
    else m->readOnlyRoots.erase(root);
}

size_t MemoryRegistry::OpenHandleCount() const {
    std::lock_guard<std::mutex> lock(m->mu);
    // Handles to deleted keys count until closed; the root keys are not in the table.
    return m->handles.size();
}

namespace {
NoRegistry g_noRegistry;
std::atomic<RegistryBackend*> g_registry{&g_noRegistry};
} // namespace

// The acquire load pairs with the release store in SetRegistry, so a thread that sees a new
// backend also sees it fully built. The backend must outlive any use of the returned reference.
RegistryBackend& GetRegistry() { return *g_registry.load(std::memory_order_acquire); }
void SetRegistry(RegistryBackend* backend) {
    g_registry.store(backend ? backend : &g_noRegistry, std::memory_order_release);
}

// The zero is added as a one-character string because a "\0" literal would append nothing. "ab"
// gives 3 bytes.
std::string RegStringData(const std::string& text) { return text + std::string(1, '\0'); }

std::string RegMultiStringData(const std::vector<std::string>& list) {
    std::string d;
    for (const auto& s : list) d += s + std::string(1, '\0');
    d += '\0';
    // An empty list becomes two zeros. The list "a", "bc" gives a, 0, b, c, 0, 0. An empty string
    // inside a list reads back as its end.
    if (list.empty()) d += '\0';
    return d;
}

std::string RegDwordData(uint32_t v) {
    std::string d(4, '\0');
    // Lowest byte first: 0x01020304 is stored as 04 03 02 01.
    for (int i = 0; i < 4; ++i) d[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return d;
}

std::string RegQwordData(uint64_t v) {
    std::string d(8, '\0');
    for (int i = 0; i < 8; ++i) d[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return d;
}

namespace {

bool ReadRaw(RegKey root, const std::string& subKey, const std::string& name, uint32_t& type, std::string& data) {
    // Taken once, so the handle is closed by the backend that opened it even if another is
    // installed meanwhile.
    RegistryBackend& reg = GetRegistry();
    RegKey k;
    if (reg.OpenKey(root, subKey, KEY_READ, k) != kRegOk) return false;
    bool ok = reg.QueryValue(k, name, type, data) == kRegOk;
    reg.CloseKey(k);
    return ok;
}

} // namespace

bool RegReadString(RegKey root, const std::string& subKey, const std::string& name, std::string& text) {
    uint32_t type;
    std::string data;
    if (!ReadRaw(root, subKey, name, type, data)) return false;
    if (type != REG_SZ && type != REG_EXPAND_SZ && type != REG_LINK) return false;
    // Without a zero, find returns npos and the whole data is taken. On failure text keeps its old
    // content.
    text = data.substr(0, data.find('\0'));
    return true;
}

bool RegReadDword(RegKey root, const std::string& subKey, const std::string& name, uint32_t& value) {
    uint32_t type;
    std::string data;
    if (!ReadRaw(root, subKey, name, type, data)) return false;
    if ((type != REG_DWORD && type != REG_DWORD_BIG_ENDIAN) || data.size() != 4) return false;
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
        // Big-endian data uses shifts 24, 16, 8, 0, so the bytes 00 00 01 02 give 258, as 02 01 00
        // 00 do for REG_DWORD.
        int shift = type == REG_DWORD ? 8 * i : 8 * (3 - i);
        // Going through unsigned char keeps a byte of 0x80 or more from being sign-extended over
        // the higher bits.
        v |= static_cast<uint32_t>(static_cast<unsigned char>(data[i])) << shift;
    }
    value = v;
    return true;
}

bool RegReadMultiString(RegKey root, const std::string& subKey, const std::string& name,
                        std::vector<std::string>& list) {
    uint32_t type;
    std::string data;
    if (!ReadRaw(root, subKey, name, type, data) || type != REG_MULTI_SZ) return false;
    list.clear();
    size_t pos = 0;
    while (pos < data.size()) {
        size_t z = data.find('\0', pos);
        // Data that ends without a zero still yields its last string.
        if (z == std::string::npos) z = data.size();
        if (z == pos) break;  // the closing empty string
        list.push_back(data.substr(pos, z - pos));
        pos = z + 1;
    }
    return true;
}

} // namespace qv::platform
