#pragma once
// The default screens that ship in data/: the screen files of the screens
// a new project starts with and the list that names them, and the gallery's
// other templates (a blank custom screen, the one road to the custom-screen
// editor, since New Screen offers the fixed types only), written with the
// screen model's own writers and carrying the style of the default theme.
// qv-default-screens writes them into data/; test_document checks that the
// shipped files are exactly what this gives.

#include "core/XmlDocument.h"
#include "core/XmlValues.h"
#include "screens/KLNScreenBase.h"
#include "screens/StyleData.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qvdata {

struct DefaultScreen {
    const char* group;  // BeforePatching, WhilePatching, AfterPatching; nullptr: in the gallery only
    const char* name;
    uint32_t type;
    const char* description;  // the gallery's text
    int32_t gallery;          // the groups whose gallery offers it
};

inline const std::vector<DefaultScreen>& DefaultScreenList() {
    static const std::vector<DefaultScreen> list = {
        {"BeforePatching", "Ready to Patch", kScreenStaticText, "Asks the user to start the patch.", 1},
        {"BeforePatching", "Software is Current", kScreenStaticText,
         "Tells the user the software is already up to date.", 1},
        {"BeforePatching", "Cannot Locate Software", kScreenStaticText,
         "Tells the user the software to patch was not found.", 1},
        {"WhilePatching", "Patching", kScreenProgressBars, "Shows the progress of the patch.", 16},
        {"AfterPatching", "Patch Complete", kScreenStaticText, "Tells the user the patch has finished.", 2},
        {nullptr, "Custom", kScreenCustom,
         "A blank screen with the navigation buttons, laid out by hand: place text, fields, lists, pictures and "
         "buttons wherever they belong.",
         3},
    };
    return list;
}

// The style of a theme file's text (KLN7ThemeData); false when it has none.
inline bool ReadThemeStyle(const std::string& themeXml, CStyleData& style) {
    CXmlDocument doc;
    if (!doc.SetDocument(themeXml) || !doc.FindElement("KLN7ThemeData")) return false;
    return style.ReadXml(doc);
}

// Relative path (backslashes, below the program folder) -> file bytes.
inline std::map<std::string, std::string> MakeDefaultScreenFiles(const CStyleData& style) {
    std::map<std::string, std::string> files;
    CXmlDocument list;
    list.SetDocument("<QV2DefaultScreens>\r\n</QV2DefaultScreens>");
    list.FindElement("QV2DefaultScreens");
    std::string openGroup;
    for (const DefaultScreen& entry : DefaultScreenList()) {
        std::unique_ptr<CKLNScreenBase> screen = CreateScreenByType(entry.type);
        if (!screen) continue;
        screen->InitNew();
        screen->Name = entry.name;
        screen->TemplateName = entry.name;
        screen->StyleData = style;
        CXmlDocument file;
        file.SetDocument("<KLN7ScreenData>\r\n</KLN7ScreenData>");
        file.FindElement("KLN7ScreenData");
        // The gallery's entry: its name, text and groups.
        XmlWriteString(file, "Name", entry.name);
        XmlWriteString(file, "Description", entry.description);
        XmlWriteInt(file, "GalleryVisiblity", entry.gallery);
        screen->WriteXml(file, false);
        files[std::string("Screens\\") + entry.name + "\\" + entry.name + ".dat"] = file.GetDocument();

        if (!entry.group) continue;
        if (openGroup != entry.group) {
            if (!openGroup.empty()) list.LeaveElement();
            list.AddElement(entry.group, nullptr, false, true);
            list.EnterElement();
            openGroup = entry.group;
        }
        list.AddElement("ScreenName", entry.name, false, true);
    }
    if (!openGroup.empty()) list.LeaveElement();
    files["Data\\_DefaultScreens.xml"] = list.GetDocument();
    return files;
}

} // namespace qvdata
