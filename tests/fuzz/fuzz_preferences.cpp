// The preferences file: the input is Preferences.xml in a settings folder
// of its own; loading reads it over the defaults (and saves them back).
// The folders the defaults make stay from one input to the next; only the
// file and the copy kept of a damaged one are new each time.
#include "FuzzSupport.h"

#include "platform/Services.h"
#include "project/PreferencesData.h"

#include <cstdlib>
#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool once = [] {
        setenv("XDG_CONFIG_HOME", qvfuzz::ScratchHostPath("config").c_str(), 1);
        setenv("QUORVANE_CSIDL_05", qvfuzz::ScratchHostPath("docs").c_str(), 1);
        return true;
    }();
    (void)once;
    qv::platform::RecordingServices quiet;
    qv::platform::ScopedServices scoped(&quiet);
    std::error_code ec;
    std::filesystem::remove(qvfuzz::ScratchHostPath("config/Zendrow/Quorvane/3.0/Preferences.xml.bad"), ec);
    qvfuzz::WriteScratch("config/Zendrow/Quorvane/3.0/Preferences.xml", qvfuzz::Bytes(data, size));
    {
        PreferencesData prefs;
        prefs.Load();
        std::vector<std::string> fonts;
        prefs.GetExcludedFonts(fonts);
    }
    // What was saved must load without a complaint.
    quiet.prompts.clear();
    {
        PreferencesData again;
        again.Load();
    }
    if (!quiet.prompts.empty()) qvfuzz::Fail("saved preferences do not load: " + quiet.prompts[0].text);
    return 0;
}
