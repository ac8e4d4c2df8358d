// Theme files: the input is the one theme file of a theme folder. A theme
// read is cloned, saved, and the saved file must read as the same theme.
#include "FuzzSupport.h"

#include "document/ThemeManager.h"
#include "platform/Services.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qv::platform::RecordingServices quiet;
    qv::platform::ScopedServices scoped(&quiet);
    qvfuzz::ClearScratch();
    qvfuzz::WriteScratch("Themes/Fuzz/theme.xml", qvfuzz::Bytes(data, size));
    const std::string folder = qvfuzz::ScratchWinPath("Themes");
    std::string name;
    {
        CThemeManager themes;
        themes.LoadThemes({folder});
        if (themes.Themes.size() > 1) qvfuzz::Fail("one file gave more than one theme");
        if (themes.Themes.empty()) return 0;
        CKLNThemeData* theme = themes.Themes[0].get();
        name = theme->Name;
        if (!themes.FindTheme(name)) qvfuzz::Fail("a loaded theme is not found by its name");
        if (!theme->Clone()) qvfuzz::Fail("a loaded theme does not clone");
        themes.ResolveThemeFile("back.png", false);
        if (!themes.SaveThemeFile(theme)) return 0; // a name the writer refuses
    }
    CThemeManager again;
    again.LoadThemes({folder});
    if (again.Themes.size() != 1) qvfuzz::Fail("a saved theme does not read back");
    if (again.Themes[0]->Name != name)
        qvfuzz::Fail("a saved theme reads back as \"" + again.Themes[0]->Name + "\", not \"" + name + "\"");
    return 0;
}
