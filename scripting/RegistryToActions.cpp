/*
 * Turns keys and values of the installed registry into Lua script lines. ImportRegistryToActions
 * hands the start key to its visit callback, then lets ImportWalk enumerate below it and pass each
 * item to the same callback. The callback formats the item, appends the line and updates the
 * working window. That window shares a cancel flag with the callback, which answers false once the
 * flag is set.
 */
#include "scripting/RegistryToActions.h"

#include "controls/RegistryKeyAccess.h"
#include "core/RegistryRootNames.h"
#include "platform/Registry.h"
#include "platform/Services.h"
#include "platform/WinPath.h"
#include "screens/ControlTypes.h"
#include "scripting/RegistryKeyTree.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace {

std::string TrimBackslashes(const std::string& text) {
    const size_t first = text.find_first_not_of('\\');
    // Text that is empty or only backslashes ends here; substr would throw for a start at npos.
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of('\\') - first + 1);
}

// The bytes 0x0A and 0xFF become "0A FF": two upper-case digits each, with a space between pairs
// but none at the ends.
std::string HexPairs(const CRegValueBuffer& value) {
    std::string out;
    const uint8_t* data = value.GetData();
    char pair[4];
    for (uint32_t i = 0; i < value.GetSize(); ++i) {
        std::snprintf(pair, sizeof pair, "%02X", data[i]);
        if (i) out += ' ';
        out += pair;
    }
    return out;
}

// The walk of the chosen key, handing each item to the import on the way.
class ImportWalk : public CRegistryKeyAccess {
public:
    ImportWalk(qv::platform::RegKey root, std::string rootName, bool recurse,
               std::function<bool(CRegistryImportItem&)> visit)
        : CRegistryKeyAccess(root), m_rootName(std::move(rootName)), m_recurse(recurse), m_visit(std::move(visit)) {}

    bool OnValue(const std::string& path, const std::string& valueName, CRegValueBuffer& value, int depth) override {
        // Without recursion, deeper values are left out by answering true, because false is the
        // visit's answer to a cancel.
        if (depth > 0 && !m_recurse) return true;
        CRegistryImportItem item;
        item.Root = m_rootName;
        item.KeyPath = "\\" + path;
        item.IsValue = true;
        item.ValueName = valueName;
        // The length is passed explicitly, so zero bytes inside the data are kept. A null data
        // pointer becomes an empty string.
        item.Value.Assign(value.GetType(), value.GetData() ? std::string(reinterpret_cast<const char*>(value.GetData()),
                                                                           value.GetSize())
                                                           : std::string());
        return m_visit(item);
    }
    bool OnKey(const std::string& path, const std::string& subKeyName, int depth) override {
        if (depth > 0 && !m_recurse) return true;
        CRegistryImportItem item;
        item.Root = m_rootName;
        // Path "Software" and sub key "Vendor" give "\Software\Vendor"; an empty path gives
        // "\Vendor", without a doubled backslash.
        item.KeyPath = "\\" + (path.empty() ? subKeyName : path + "\\" + subKeyName);
        return m_visit(item);
    }

private:
    std::string m_rootName;
    bool m_recurse;
    std::function<bool(CRegistryImportItem&)> m_visit;
};

} // namespace

std::string FormatRegistryItemLine(const CRegistryImportItem& item, int32_t mode) {
    std::string root;
    // The match ignores case. The index found in one name table is used in the other, so both must
    // list the roots in the same order.
    for (unsigned i = 0; i < 5; ++i)
        if (qv::platform::EqualsNoCase(item.Root, "\\" + GetRegistryRootName(i))) root = kRegistryRootNames[i];
    const std::string keyPath = EscapeLuaString(TrimBackslashes(item.KeyPath));

    if (!item.IsValue) {
        if (mode == 1) return {};
        return "Registry.CreateKey(" + root + ", \"" + keyPath + "\");";
    }
    // Mode 0 drops values here, as mode 1 drops keys above; mode 2 passes both tests.
    if (mode == 0) return {};

    const std::string name = EscapeLuaString(item.ValueName);
    const CRegValueBuffer& v = item.Value;
    std::string text, type;
    switch (v.GetType()) {
    case CRegValueBuffer::kTypeText:
    case CRegValueBuffer::kTypeExpandText:
        v.GetText(text);
        text = EscapeLuaString(text);
        type = v.GetType() == CRegValueBuffer::kTypeText ? "REG_SZ" : "REG_EXPAND_SZ";
        break;
    case CRegValueBuffer::kTypeBinary:
        text = HexPairs(v);
        type = "REG_BINARY";
        break;
    case CRegValueBuffer::kTypeNumber: {
        uint32_t number = 0;
        if (!v.GetNumber(number)) return "-- Value not imported: \"" + name + "\" (type 4)";
        // The number is written as signed decimal, so 0xFFFFFFFF becomes "-1".
        text = std::to_string(static_cast<int32_t>(number));
        type = "REG_DWORD";
        break;
    }
    case CRegValueBuffer::kTypeMultiText: {
        std::vector<std::string> list;
        v.GetMultiText(list);
        std::string joined;
        // The entries "a" and "b" become "a|b"; escaping follows on the joined text.
        for (size_t i = 0; i < list.size(); ++i) joined += (i ? "|" : "") + list[i];
        text = EscapeLuaString(joined);
        type = "REG_MULTI_SZ";
        break;
    }
    default:
        return "-- Value not imported: \"" + name + "\" (type " + std::to_string(v.GetType()) + ")";
    }
    return "Registry.SetValue(" + root + ", \"" + keyPath + "\", \"" + name + "\", \"" + text + "\", " + type + ");";
}

int32_t ImportRegistryToActions(const RegistryImportChoice& choice,
                                const std::function<void(const std::string&)>& appendToScript) {
    const bool known = choice.RootIndex >= 0 && choice.RootIndex < kRegistryRootCount;
    // The fallback only keeps the array index in range: with an unknown root nothing is visited
    // and the result is 0.
    const std::string shownRoot = known ? kRegistryRootNames[choice.RootIndex] : kRegistryRootNames[0];
    const std::string rootName = known ? "\\" + GetRegistryRootName(static_cast<unsigned>(choice.RootIndex)) : "";

    auto& services = qv::platform::GetServices();
    // Declared before the working window, which receives its address, so the flag outlives the
    // window.
    int32_t cancel = 0;
    std::unique_ptr<qv::platform::IWorkingWindow> working =
        services.OpenWorkingWindow({"Importing Registry values...", true});
    if (working) {
        working->ResizeTo(500, 150);
        working->SetCancelFlag(&cancel);
        working->SetText("Importing Registry values...");
    }

    appendToScript("\r\n-- Values imported from the Registry:\r\n");
    services.ShowWaitCursor(true);

    int32_t visited = 0;
    // Captures by reference, so the copy held by the walk raises the same visited count and reads
    // the same cancel flag.
    auto visit = [&](CRegistryImportItem& item) {
        if (cancel) return false;
        appendToScript(FormatRegistryItemLine(item, choice.ImportWhat) + "\r\n");
        // Items that the mode leaves out are counted too.
        ++visited;
        if (working) {
            working->SetText("Importing Registry values...\r\n" + shownRoot + item.KeyPath);
            // Pumping lets a click on Cancel reach the flag, which is why it is tested again
            // below. The current item is already written and counted by then.
            working->PumpMessages();
        }
        return cancel == 0;
    };

    if (known) {
        const std::string path = TrimBackslashes(choice.KeyPath);
        ImportWalk walk(kRegistryRootKeys[choice.RootIndex], rootName, choice.Recurse, visit);
        // The start key itself comes first, when it exists.
        qv::platform::RegKey key = 0;
        // Opened only to learn whether the start key exists, and closed at once; the walk gets the
        // path, not this key.
        if (qv::platform::GetRegistry().OpenKey(kRegistryRootKeys[choice.RootIndex], path, qv::platform::KEY_READ,
                                                key) == qv::platform::kRegOk) {
            qv::platform::GetRegistry().CloseKey(key);
            CRegistryImportItem start;
            start.Root = rootName;
            start.KeyPath = "\\" + path;
            // A cancel during the start key skips the walk altogether. An empty path, meaning the
            // root itself, is passed as null.
            if (visit(start))
                walk.Enumerate(path.empty() ? nullptr : path.c_str(),
                               CRegistryKeyAccess::kEnumValues | CRegistryKeyAccess::kEnumKeys);
        }
    }

    services.ShowWaitCursor(false);
    return visited;
}
