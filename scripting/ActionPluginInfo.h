#pragma once
// One action plugin: a library "*.lmd" below the plugins folder that adds
// actions to the patch runtime and describes them through exports named
// qxPlg_*. A library never stays loaded: every call opens it by its full
// path (dlopen, RTLD_NOW | RTLD_LOCAL), finds one export, calls it and
// closes it again.
//
// Exports, all extern "C":
//   int32_t qxPlg_GetPluginName(char* buf, int32_t* size)        first buffer 100
//   int32_t qxPlg_GetPluginVersion(char* buf, int32_t* size)     100
//   int32_t qxPlg_GetLuaVersion(char* buf, int32_t* size)        1000
//   int32_t qxPlg_GetPluginActionXML(char* buf, int32_t* size)   10000 (action catalogue XML)
//   int32_t qxPlg_GetAuthorInfo(char* buf, int32_t* size)        10000
//   int32_t qxPlg_GetDependencies(char* buf, int32_t* size)      100 (file names split by "|")
//   int32_t qxPlg_GetSDKVersion(void)
//   uint8_t qxPlg_ShowHelpForPlugin(const char* pluginFolder, void* owner)
//   uint8_t qxPlg_ShowHelpForAction(const char* action, const char* pluginFolder, void* owner)
//
// A text export writes a zero-terminated text into the buffer and returns
// anything but -1; -1 means the buffer is too small, with the length it
// needs stored through size. It is then called once more with a buffer of
// that length plus one byte and size set to the same; a second -1, or a
// needed length below 0 or above 16 MiB, gives the empty text. The last
// byte of the buffer is always taken as a zero byte. A text that is not
// valid UTF-8 is taken as Windows-1252.
//
// A plugin made for Windows cannot be loaded here; it is described by a
// descriptor "NAME.lmd.xml" beside it, and then the library is never
// opened and both help exports answer 0:
//
//   <PluginDescriptor>
//     <PluginName>...</PluginName> <PluginVersion>...</PluginVersion>
//     <LuaVersion>...</LuaVersion> <AuthorInfo>...</AuthorInfo>
//     <Dependencies>a.dll|b.dat</Dependencies> <SDKVersion>2</SDKVersion>
//     <ActionTemplates> ... </ActionTemplates>   what GetActionXml returns
//   </PluginDescriptor>
//
// A missing element gives the empty text (SDKVersion: -1).

#include "core/RuntimeClass.h"

#include <cstdint>
#include <string>

class CActionPluginInfo : public CArchivable {
    DECLARE_SERIAL(CActionPluginInfo)
public:
    static constexpr int32_t kMaxTextExportLength = 16 * 1024 * 1024;

    // pluginsFolder: the folder RelativePath is taken below; empty means
    // "Includes\Plugins" under the program folder.
    explicit CActionPluginInfo(int32_t minSDKVersion = -1, std::string pluginsFolder = {});

    // Accepts an existing file below the plugins folder whose SDK version
    // is supported; sets FullPath and RelativePath.
    bool Open(const std::string& path);

    std::string GetPluginName() const;
    std::string GetPluginVersion() const;
    std::string GetLuaVersion() const;
    std::string GetActionXml() const;
    std::string GetAuthorInfo() const;
    std::string GetDependencies() const;
    // -1 when the library cannot be loaded or lacks the export.
    int32_t GetSDKVersion() const;
    bool IsSDKVersionSupported() const { return GetSDKVersion() >= MinSDKVersion; }
    // 0 when the library cannot be loaded or lacks the export. The owner
    // window handed to the plugin is null here.
    uint8_t ShowHelpForPlugin() const;
    uint8_t ShowHelpForAction(const std::string& actionName) const;

    // The drive and folder of FullPath without a trailing backslash; empty
    // when the file no longer exists.
    std::string GetPluginFolder() const;
    // The descriptor beside the file, "FullPath.xml".
    std::string GetDescriptorPath() const { return FullPath + ".xml"; }
    bool HasDescriptor() const;

    // How a library file answers when it is loaded: loaded is false when
    // it cannot be; sdkVersion is its export's answer (-1 without one). A
    // file with a descriptor is answered by the descriptor.
    struct Probe {
        bool loaded = false;
        int32_t sdkVersion = -1;
    };
    static Probe ProbeFile(const std::string& path);

    std::string FullPath;
    std::string RelativePath;
    int32_t MinSDKVersion = -1;
    std::string PluginsFolder;

private:
    std::string CallTextExport(const char* exportName, const char* descriptorElement, int32_t firstSize) const;
};

// The SDK test on a library the caller has loaded (a dlopen handle): -1
// for a null module or one without qxPlg_GetSDKVersion.
int32_t GetModuleSDKVersion(void* module);
bool IsModuleSDKVersionSupported(void* module, int32_t minimum);

// "Includes\Plugins" under the program folder.
std::string GetDefaultPluginsFolder();
