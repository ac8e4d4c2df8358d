// The plugin descriptor: the input is the XML file beside a plugin that
// cannot be loaded as a library, so every answer comes from it. The scan
// lists the plugin at most once, and every text is UTF-8.
#include "FuzzSupport.h"

#include "core/TextEncoding.h"
#include "platform/Services.h"
#include "scripting/ActionPluginList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qv::platform::RecordingServices quiet;
    qv::platform::ScopedServices scoped(&quiet);
    qvfuzz::ClearScratch();
    qvfuzz::WriteScratch("Plugins/p.lmd", "MZ not a library");
    qvfuzz::WriteScratch("Plugins/p.lmd.xml", qvfuzz::Bytes(data, size));
    CActionPluginList plugins(-1, qvfuzz::ScratchWinPath("Plugins"));
    plugins.ScanPluginsFolder();
    if (plugins.GetCount() > 1) qvfuzz::Fail("one plugin listed more than once");
    for (const auto& p : plugins.GetPlugins()) {
        for (const std::string& text : {p->GetPluginName(), p->GetPluginVersion(), p->GetLuaVersion(),
                                        p->GetActionXml(), p->GetAuthorInfo(), p->GetDependencies()})
            if (!qv::text::IsValidUtf8(text)) qvfuzz::Fail("a descriptor text is not UTF-8");
        p->GetSDKVersion();
        p->ShowHelpForPlugin();
        p->ShowHelpForAction("P.A");
    }
    plugins.GetMissingReason("p.lmd");
    return 0;
}
