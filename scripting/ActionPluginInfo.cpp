/*
 * Answers questions about one action plugin, either from an XML descriptor or from the exports of
 * the plugin library. Open records the paths, and the getters work on them afterwards. A
 * descriptor takes precedence, and the library is then not loaded for the answer. Each query reads
 * its source anew and closes it again, so results are not cached here and a getter called in a
 * loop repeats the loading.
 */
#include "scripting/ActionPluginInfo.h"

#include "core/ProjectContext.h"
#include "core/TextFile.h"
#include "core/XmlDocument.h"
#include "core/XmlValues.h"
#include "platform/FileAttributes.h"
#include "platform/WinPath.h"

#include <dlfcn.h>
#include <vector>

IMPLEMENT_SERIAL(CActionPluginInfo, CArchivable, VERSIONABLE_SCHEMA | 1)

namespace {

using TextExport = int32_t (*)(char*, int32_t*);
using SdkExport = int32_t (*)();
using PluginHelpExport = uint8_t (*)(const char*, void*);
using ActionHelpExport = uint8_t (*)(const char*, const char*, void*);

// A library opened for one call and closed when the object goes.
class Library {
public:
    explicit Library(const std::string& winPath) {
        std::string host;
        // A path that cannot be converted or loaded leaves the handle null; Find then returns
        // null, so callers need to test only the function. RTLD_NOW resolves the symbols at once,
        // so an unresolved one fails the load instead of a later call. RTLD_LOCAL keeps the
        // plugin's symbols out of libraries loaded after it.
        if (qv::platform::WinToHostPath(winPath, host) && !host.empty())
            m_handle = dlopen(host.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    ~Library() {
        if (m_handle) dlclose(m_handle);
    }
    // A copy would close the same handle a second time.
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    void* Handle() const { return m_handle; }
    template <class Fn> Fn Find(const char* name) const {
        return m_handle ? reinterpret_cast<Fn>(dlsym(m_handle, name)) : nullptr;
    }

private:
    void* m_handle = nullptr;
};

bool IsFile(const std::string& path) {
    uint32_t a = qv::platform::GetFileAttributes(path);
    return a != qv::platform::kInvalidFileAttributes && !(a & qv::platform::kFileAttributeDirectory);
}

// The descriptor's root, or false when it cannot be read.
bool LoadDescriptor(const std::string& path, CXmlDocument& doc) {
    return doc.LoadFile(path) && doc.FindElement("PluginDescriptor");
}

// Text that is valid UTF-8, plain ASCII included, passes unchanged; other text is read as
// Windows-1252.
std::string ToUtf8(std::string text) { return IsValidUtf8(text) ? text : Windows1252ToUtf8(text); }

} // namespace

std::string GetDefaultPluginsFolder() {
    std::string folder = GetProgramFolderPath();
    while (!folder.empty() && folder.back() == '\\') folder.pop_back();
    return folder + "\\Includes\\Plugins";
}

CActionPluginInfo::CActionPluginInfo(int32_t minSDKVersion, std::string pluginsFolder)
    : MinSDKVersion(minSDKVersion), PluginsFolder(std::move(pluginsFolder)) {
    if (PluginsFolder.empty()) PluginsFolder = GetDefaultPluginsFolder();
}

bool CActionPluginInfo::Open(const std::string& path) {
    if (!IsFile(path)) return false;
    // Set before the remaining checks, so after a false result for the folder or the SDK version
    // the getters still refer to this file.
    FullPath = path;
    if (path.size() <= PluginsFolder.size()) return false;
    // The folder is removed by length, without a comparison, so path has to begin with
    // PluginsFolder. With the folder "C:\P" the path "C:\P\a\b.dll" becomes "a\b.dll".
    RelativePath = path.substr(PluginsFolder.size());
    while (!RelativePath.empty() && RelativePath.front() == '\\') RelativePath.erase(0, 1);
    while (!RelativePath.empty() && RelativePath.back() == '\\') RelativePath.pop_back();
    return IsSDKVersionSupported();
}

bool CActionPluginInfo::HasDescriptor() const { return !FullPath.empty() && IsFile(GetDescriptorPath()); }

std::string CActionPluginInfo::CallTextExport(const char* exportName, const char* descriptorElement,
                                              int32_t firstSize) const {
    if (HasDescriptor()) {
        CXmlDocument doc;
        // An unreadable descriptor gives an empty text; the library is not asked instead.
        if (!LoadDescriptor(GetDescriptorPath(), doc)) return {};
        // The templates are nested elements, so they are returned as XML and not as the text of
        // one element.
        if (std::string("ActionTemplates") == descriptorElement)
            return XmlSeekChild(doc, descriptorElement) ? doc.GetChildSubDocument() : std::string();
        std::string text;
        XmlReadString(doc, descriptorElement, &text);
        return text;
    }
    Library lib(FullPath);
    auto fn = lib.Find<TextExport>(exportName);
    if (!fn) return {};
    std::vector<char> buf(static_cast<size_t>(firstSize), '\0');
    int32_t size = firstSize;
    // A result of -1 means the buffer was too small, with the needed length in size. For a first
    // size of 100 and a reported 250, the second call gets 251 bytes, one more for the terminator.
    if (fn(buf.data(), &size) == -1) {
        int32_t needed = size;
        // The length comes from the plugin. A negative one would turn into a huge size_t, and the
        // upper limit bounds the allocation.
        if (needed < 0 || needed > kMaxTextExportLength) return {};
        buf.assign(static_cast<size_t>(needed) + 1, '\0');
        size = needed + 1;
        if (fn(buf.data(), &size) == -1) return {};
    }
    // Ends the text inside the buffer even when the export filled it to the last byte.
    buf.back() = '\0';
    return ToUtf8(std::string(buf.data()));
}

// The number passed here and in the getters below is only the first buffer size; a longer text
// costs a second call of the export.
std::string CActionPluginInfo::GetPluginName() const {
    return CallTextExport("qxPlg_GetPluginName", "PluginName", 100);
}
std::string CActionPluginInfo::GetPluginVersion() const {
    return CallTextExport("qxPlg_GetPluginVersion", "PluginVersion", 100);
}
std::string CActionPluginInfo::GetLuaVersion() const {
    return CallTextExport("qxPlg_GetLuaVersion", "LuaVersion", 1000);
}
std::string CActionPluginInfo::GetActionXml() const {
    return CallTextExport("qxPlg_GetPluginActionXML", "ActionTemplates", 10000);
}
std::string CActionPluginInfo::GetAuthorInfo() const {
    return CallTextExport("qxPlg_GetAuthorInfo", "AuthorInfo", 10000);
}
std::string CActionPluginInfo::GetDependencies() const {
    return CallTextExport("qxPlg_GetDependencies", "Dependencies", 100);
}

int32_t CActionPluginInfo::GetSDKVersion() const { return ProbeFile(FullPath).sdkVersion; }

CActionPluginInfo::Probe CActionPluginInfo::ProbeFile(const std::string& path) {
    Probe p;
    if (path.empty()) return p;
    if (IsFile(path + ".xml")) {
        // With a descriptor, loaded says only that the file exists. If it cannot be read,
        // sdkVersion keeps the default of Probe.
        p.loaded = true;
        CXmlDocument doc;
        if (LoadDescriptor(path + ".xml", doc)) XmlReadInt(doc, "SDKVersion", &p.sdkVersion);
        return p;
    }
    Library lib(path);
    // Keeps two cases apart that both give version -1: a library that did not load, and one that
    // loaded but lacks the version export.
    p.loaded = lib.Handle() != nullptr;
    p.sdkVersion = GetModuleSDKVersion(lib.Handle());
    return p;
}

uint8_t CActionPluginInfo::ShowHelpForPlugin() const {
    // A plugin with a descriptor gets the same 0 as a library without the help export.
    if (HasDescriptor()) return 0;
    Library lib(FullPath);
    auto fn = lib.Find<PluginHelpExport>("qxPlg_ShowHelpForPlugin");
    if (!fn) return 0;
    // The local string keeps the pointer from c_str() valid during the call.
    std::string folder = GetPluginFolder();
    return fn(folder.c_str(), nullptr);
}

uint8_t CActionPluginInfo::ShowHelpForAction(const std::string& actionName) const {
    if (HasDescriptor()) return 0;
    Library lib(FullPath);
    auto fn = lib.Find<ActionHelpExport>("qxPlg_ShowHelpForAction");
    if (!fn) return 0;
    std::string folder = GetPluginFolder();
    return fn(actionName.c_str(), folder.c_str(), nullptr);
}

std::string CActionPluginInfo::GetPluginFolder() const {
    if (!IsFile(FullPath)) return {};
    size_t slash = FullPath.rfind('\\');
    return slash == std::string::npos ? std::string() : FullPath.substr(0, slash);
}

int32_t GetModuleSDKVersion(void* module) {
    if (!module) return -1;
    auto fn = reinterpret_cast<SdkExport>(dlsym(module, "qxPlg_GetSDKVersion"));
    return fn ? fn() : -1;
}

// A null module or a missing export counts as version -1, which fails for a minimum of 0 or more.
bool IsModuleSDKVersionSupported(void* module, int32_t minimum) { return GetModuleSDKVersion(module) >= minimum; }
