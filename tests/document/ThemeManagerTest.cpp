/*
 * Runs the theme manager against real theme folders in a temporary directory: loading, applying,
 * resolving pictures, saving, copying, deleting and importing. The fixture builds a program, an
 * all-users and a personal folder, and a fake project supplies the theme name and the screens.
 * Tests write theme files first and then load, because the manager works from the list it read and
 * not from later changes on disk. Results are checked in that list, in the files left behind and
 * in a recording service that holds the prompts and folder pickers shown. A second manager is used
 * where a test must prove that something reached the disk.
 */
#include "core/XmlDocument.h"
#include "platform/HostFile.h"
#include "platform/Services.h"
#include "document/ThemeManager.h"
#include "screens/KLNScreenStaticText.h"
#include "support/TestSupport.h"

#include "../screens/ScreenTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using qv::platform::kIdCancel;
using qv::platform::kIdOk;
using qv::platform::PickerAnswer;
using qv::platform::PickerKind;
using qv::platform::PromptIcon;
using qv::platform::RecordingServices;
using qv::platform::ScopedServices;
using qvtest::HostExists;
using qvtest::ReadHostFile;
using qvtest::TempDir;
using qvtest::WriteHostFile;

// The open project as the theme manager sees it.
class FakeProject : public IThemeProject {
public:
    std::string GetProjectTheme() const override { return theme; }
    void SetProjectTheme(const std::string& name) override { theme = name; }
    // Hands out plain pointers; the screens stay owned by this project, so the result is good only
    // while the list is unchanged.
    std::vector<CKLNScreenBase*> GetThemedScreens() override {
        std::vector<CKLNScreenBase*> out;
        for (auto& s : screens) out.push_back(s.get());
        return out;
    }
    bool HasMainWindow() const override { return mainWindow; }

    std::string theme = "Quorvane Default";
    std::vector<std::unique_ptr<CKLNScreenBase>> screens;
    // Cleared by the import test that checks that no question is asked without a window.
    bool mainWindow = true;
};

// Makes a folder with its parents by creating each prefix that ends at a slash or at the end of
// the path. For "a/b" it makes "a" and then "a/b".
bool MakeHostDir(const std::string& host) {
    std::string partial;
    // Starting at 1 skips a leading slash, which would otherwise give an empty first prefix.
    for (size_t i = 1; i <= host.size(); ++i) {
        if (i == host.size() || host[i] == '/') {
            partial = host.substr(0, i);
            // The result is ignored because mkdir also fails for a folder that exists already; the
            // stat below decides the answer.
            mkdir(partial.c_str(), 0755);
        }
    }
    struct stat st;
    return stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A theme file's text; the style's top banner names topImage.
std::string ThemeXml(const std::string& name, int isDefault, const std::string& topImage = "top.png",
                     uint32_t headerColour = 0xFFFFFF) {
    // Goes through the real writer, so the text has the form that the manager itself saves. The
    // header colour serves as a tag by which tests tell one theme from another.
    CKLNThemeData theme;
    theme.Name = name;
    theme.IsDefault = isDefault;
    theme.StyleData.TBIMG = topImage;
    theme.StyleData.Colors[kStyleTBBG] = headerColour;
    CXmlDocument doc;
    doc.AddElement("KLN7ThemeData");
    theme.WriteXml(doc);
    return doc.GetDocument();
}

// Common ground of the theme tests. The manager is given its all-users folder and project here,
// but no theme is loaded until a test has written its files and calls LoadAll.
class ThemeManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(MakeHostDir(tmp.hostPath("program/Themes")));
        ASSERT_TRUE(MakeHostDir(tmp.hostPath("allusers/Themes")));
        ASSERT_TRUE(MakeHostDir(tmp.hostPath("mine")));
        themes.SetAllUsersThemeFolder(AllUsers());
        themes.SetProject(&project);
    }

    std::string Program() const { return tmp.winPath("program\\Themes"); }
    std::string AllUsers() const { return tmp.winPath("allusers\\Themes"); }
    std::string Mine() const { return tmp.winPath("mine"); }

    // Writes a theme and its top banner picture into a folder below tmp.
    void PutTheme(const std::string& hostFolder, const std::string& file, const std::string& name, int isDefault,
                  uint32_t colour = 0xFFFFFF) {
        // A failed ASSERT in this helper leaves just the helper and not the calling test, which
        // then goes on with the failure recorded.
        ASSERT_TRUE(MakeHostDir(tmp.hostPath(hostFolder)));
        ASSERT_TRUE(WriteHostFile(tmp.hostPath(hostFolder + "/" + file), ThemeXml(name, isDefault, "top.png", colour)));
        // The picture's text carries the theme's name, so a copied or surviving file shows which
        // theme it came from.
        ASSERT_TRUE(WriteHostFile(tmp.hostPath(hostFolder + "/top.png"), "picture of " + name));
    }

    // The order matters: for two themes of one name the later folder wins, so all-users themes
    // replace the program's and personal ones replace both.
    void LoadAll() { themes.LoadThemes({Program(), AllUsers(), Mine()}); }

    // Makes a screen whose header colour is 0x123456, a value no test theme uses, so an untouched
    // screen can be told from a themed one.
    std::unique_ptr<CKLNScreenBase> Screen(const std::string& name, bool keepOwnStyle = false) {
        auto s = std::make_unique<CKLNScreenStaticText>();
        s->Name = name;
        s->OverrideProjTheme = keepOwnStyle ? 1 : 0;
        s->StyleData.Colors[kStyleTBBG] = 0x123456;
        return s;
    }

    // Members are destroyed from the last to the first: the scope that installs the recording
    // services ends before those services do, and the manager goes before the project it points to
    // and the temporary folder.
    TempDir tmp;
    FakeProject project;
    CThemeManager themes;
    RecordingServices services;
    ScopedServices scoped{&services};
};

// Covers the rules for duplicate names, for a second default, for folders nested more deeply and
// for files that are not usable themes.
TEST_F(ThemeManagerTest, LoadingKeepsTheLaterThemeOfANameAndOneDefault) {
    PutTheme("program/Themes/Quorvane Default", "Quorvane Default.xml", "Quorvane Default", 1, 0x000001);
    PutTheme("program/Themes/Sky", "Sky.xml", "Sky", 1);                  // a second default: not marked
    PutTheme("allusers/Themes/Quorvane Default", "qd.xml", "Quorvane Default", 0, 0x000002);
    PutTheme("mine/deep/down/Green", "Green.xml", "Green", 0);             // below the folder
    // Files that are no themes are passed over.
    ASSERT_TRUE(WriteHostFile(tmp.hostPath("mine/broken.xml"), "<KLN7ThemeData><Name>Broken"));
    // The three files from here on are well-formed XML but are refused for a wrong root element, a
    // missing name and a missing style. The text file holds a valid theme under the wrong
    // extension.
    ASSERT_TRUE(WriteHostFile(tmp.hostPath("mine/other.xml"), "<KLNListFilters><Name>Other</Name></KLNListFilters>"));
    ASSERT_TRUE(WriteHostFile(tmp.hostPath("mine/noname.xml"), "<KLN7ThemeData><StyleData/></KLN7ThemeData>"));
    ASSERT_TRUE(WriteHostFile(tmp.hostPath("mine/nostyle.xml"), "<KLN7ThemeData><Name>NoStyle</Name></KLN7ThemeData>"));
    ASSERT_TRUE(WriteHostFile(tmp.hostPath("mine/notes.txt"), ThemeXml("Text", 0)));

    themes.Themes.push_back(std::make_unique<CKLNThemeData>());  // loading replaces the list
    // The missing folder in the middle of the list neither stops the load nor turns its result
    // into a failure.
    EXPECT_EQ(themes.LoadThemes({Program(), tmp.winPath("missing"), AllUsers(), Mine()}), 1);

    std::vector<std::string> names;
    for (const auto& t : themes.Themes) names.push_back(t->Name + "/" + std::to_string(t->IsDefault));
    // The program's default was replaced by the all-users theme of its name,
    // which keeps IsDefault 0 as the default was already found.
    EXPECT_EQ(names, (std::vector<std::string>{"Sky/0", "Quorvane Default/0", "Green/0"}));

    const CKLNThemeData* qd = themes.FindTheme("Quorvane Default");
    ASSERT_NE(qd, nullptr);
    // Colour 2 belongs to the all-users file, which proves that the later file's content was taken
    // and not just its path.
    EXPECT_EQ(qd->StyleData.Colors[kStyleTBBG], 0x000002u);
    EXPECT_EQ(qd->Folder, tmp.winPath("allusers\\Themes\\Quorvane Default"));
    EXPECT_EQ(qd->FilePath, tmp.winPath("allusers\\Themes\\Quorvane Default\\qd.xml"));
    EXPECT_EQ(themes.FindTheme("quorvane default"), nullptr);  // case-sensitive
    EXPECT_EQ(themes.FindTheme("Green")->Folder, tmp.winPath("mine\\deep\\down\\Green"));

    // Without a same-named successor the first default keeps its mark.
    themes.LoadThemes({Program()});
    EXPECT_EQ(themes.FindTheme("Quorvane Default")->IsDefault, 1);
    // Sky's file says it is a default too, but the mark goes to the first one found.
    EXPECT_EQ(themes.FindTheme("Sky")->IsDefault, 0);
}

TEST_F(ThemeManagerTest, TheShippedDefaultThemeLoadsWithItsPictures) {
    // Reads the themes that lie beside the built program instead of the fixture's folders.
    themes.LoadThemes({std::string(QV_BIN_DIR) + "/Themes"});
    const CKLNThemeData* qd = themes.FindTheme("Quorvane Default");
    ASSERT_NE(qd, nullptr);
    EXPECT_EQ(qd->IsDefault, 1);
    EXPECT_FALSE(qd->StyleData.TBIMG.empty());
    // ResolveThemeFile is given no theme: it looks in the folder of the project's current theme,
    // which the fake project starts as "Quorvane Default".
    const std::string top = themes.ResolveThemeFile(qd->StyleData.TBIMG, false);
    // A picture that is not found comes back unchanged, so a differing result means that a folder
    // was put in front.
    EXPECT_NE(top, qd->StyleData.TBIMG);
    EXPECT_TRUE(qv::platform::PathExists(top)) << top;
    EXPECT_TRUE(qv::platform::PathExists(themes.ResolveThemeFile(qd->StyleData.SBIMG, false)));
}

TEST_F(ThemeManagerTest, ApplyingGivesEveryScreenTheThemeUnlessItKeepsItsOwn) {
    PutTheme("program/Themes/Quorvane Default", "Quorvane Default.xml", "Quorvane Default", 1, 0x0000AA);
    PutTheme("allusers/Themes/Blue", "Blue.xml", "Blue", 0, 0x00BB00);
    LoadAll();
    project.screens.push_back(Screen("Welcome"));
    project.screens.push_back(Screen("Own", true));
    project.screens.push_back(Screen("Progress"));
    // Set after loading, because the manager asks the project for its theme name at the time of
    // applying.
    project.theme = "Blue";

    // The first argument says whether a missing theme may be asked for, and an empty name means
    // the project's own theme.
    themes.ApplyProjectTheme(false, "");
    EXPECT_EQ(project.screens[0]->StyleData.Colors[kStyleTBBG], 0x00BB00u);
    EXPECT_EQ(project.screens[0]->StyleData.TBIMG, "top.png");
    // OverrideProjTheme is set on this screen, so its marker colour survives.
    EXPECT_EQ(project.screens[1]->StyleData.Colors[kStyleTBBG], 0x123456u);
    EXPECT_EQ(project.screens[2]->StyleData.Colors[kStyleTBBG], 0x00BB00u);

    // A name given wins over the project's theme, which stays.
    themes.ApplyProjectTheme(false, "Quorvane Default");
    EXPECT_EQ(project.screens[2]->StyleData.Colors[kStyleTBBG], 0x0000AAu);
    EXPECT_EQ(project.theme, "Blue");

    // One screen; no theme given means the project's.
    auto single = Screen("Single");
    // The screen is not in the project's list; it is themed because it is passed in directly.
    themes.ApplyThemeToScreen(single.get(), nullptr);
    EXPECT_EQ(single->StyleData.Colors[kStyleTBBG], 0x00BB00u);
    // A null screen is passed over without an error.
    themes.ApplyThemeToScreen(nullptr, nullptr);

    // A missing theme falls back to the default one and renames the project's.
    project.theme = "Gone";
    // With asking switched off the fallback is silent, which the empty prompt list below confirms.
    themes.ApplyProjectTheme(false, "");
    EXPECT_EQ(project.theme, "Quorvane Default");
    EXPECT_EQ(project.screens[0]->StyleData.Colors[kStyleTBBG], 0x0000AAu);
    EXPECT_TRUE(services.prompts.empty());

    // Without the default theme too: an error, and no screen changes.
    themes.LoadThemes({AllUsers()});
    project.theme = "Gone";
    // Painted by hand, since the screen still carries the default theme's colour from the step
    // before and a changed screen could go unnoticed.
    project.screens[0]->StyleData.Colors[kStyleTBBG] = 0x111111;
    themes.ApplyProjectTheme(false, "");
    ASSERT_EQ(services.prompts.size(), 1u);
    EXPECT_EQ(services.prompts[0].text,
              "Error: Could not locate project theme or Default theme. You should re-install the program and try "
              "again.");
    EXPECT_EQ(services.prompts[0].caption, "Error");
    EXPECT_EQ(services.prompts[0].icon, PromptIcon::Error);
    EXPECT_EQ(project.screens[0]->StyleData.Colors[kStyleTBBG], 0x111111u);
}

// Each case gives the name, whether to keep it as it is, and the expected path. A hit returns the
// theme folder joined with the name as it was given, not as the file is spelt on disk.
TEST_F(ThemeManagerTest, ResolvingAnImageName) {
    PutTheme("allusers/Themes/Quorvane Default", "Quorvane Default.xml", "Quorvane Default", 1);
    ASSERT_TRUE(MakeHostDir(tmp.hostPath("allusers/Themes/Quorvane Default/pictures")));
    LoadAll();
    const std::string folder = tmp.winPath("allusers\\Themes\\Quorvane Default");
    struct Case {
        std::string name;
        bool keep;
        std::string expected;
    } cases[] = {
        {"top.png", false, folder + "\\top.png"},
        {"TOP.PNG", false, folder + "\\TOP.PNG"},  // names fold case on this machine
        {"pictures", false, folder + "\\pictures"},  // a folder counts too
        {"top.png", true, "top.png"},
        {"missing.png", false, "missing.png"},
        {"", false, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(themes.ResolveThemeFile(c.name, c.keep), c.expected) << c.name;
    // A missing project theme leaves the name as it is; resolving does not fall back to the
    // default theme as applying does.
    project.theme = "Gone";
    EXPECT_EQ(themes.ResolveThemeFile("top.png", false), "top.png");
}

TEST_F(ThemeManagerTest, SavingATheme) {
    PutTheme("allusers/Themes/Blue", "Blue.xml", "Blue", 0);
    LoadAll();
    CKLNThemeData* blue = themes.FindTheme("Blue");
    ASSERT_NE(blue, nullptr);
    // The theme is changed in memory through the pointer from FindTheme; nothing reaches the disk
    // before SaveThemeFile.
    blue->StyleData.Colors[kStyleTBBG] = 0x00ABCD;
    ASSERT_EQ(themes.SaveThemeFile(blue), 1);
    EXPECT_EQ(themes.GetLastError(), "");

    // A new manager has nothing in memory, so the colour it shows must come from the saved file.
    CThemeManager again;
    again.LoadThemes({AllUsers()});
    ASSERT_NE(again.FindTheme("Blue"), nullptr);
    EXPECT_EQ(again.FindTheme("Blue")->StyleData.Colors[kStyleTBBG], 0x00ABCDu);
    // The 41 characters are 17 for the root line, 19 for the name line, both counting their
    // carriage return and line feed, and the first 5 of the next line. This fixes both the element
    // order and the line ends.
    EXPECT_EQ(ReadHostFile(tmp.hostPath("allusers/Themes/Blue/Blue.xml")).substr(0, 41),
              "<KLN7ThemeData>\r\n<Name>Blue</Name>\r\n<IsDe");

    // FilePath still names a file that exists, so the refusal comes from the check of the folder.
    blue->Folder = tmp.winPath("allusers\\Themes\\Gone");
    EXPECT_EQ(themes.SaveThemeFile(blue), 0);
    EXPECT_EQ(themes.GetLastError(), "Could not locate theme folder: \"" + blue->Folder + "\"");
    EXPECT_EQ(themes.SaveThemeFile(nullptr), 0);
    // The refusal of a null theme leaves no message, and the text of the failure before it is
    // cleared.
    EXPECT_EQ(themes.GetLastError(), "");
}

TEST_F(ThemeManagerTest, CopyingAThemeTakesItsPicturesOnly) {
    PutTheme("program/Themes/Quorvane Default", "Quorvane Default.xml", "Quorvane Default", 1, 0x0000AA);
    ASSERT_TRUE(WriteHostFile(tmp.hostPath("program/Themes/Quorvane Default/extra.xml"), "<x/>"));
    // An XML file and a sub-folder stand beside the picture to show what a copy leaves out.
    ASSERT_TRUE(MakeHostDir(tmp.hostPath("program/Themes/Quorvane Default/sub")));
    LoadAll();
    const CKLNThemeData* source = themes.FindTheme("Quorvane Default");

    // Copying makes a folder below the all-users folder, writes the theme there under its new
    // name, brings over the pictures and appends the theme to the list.
    ASSERT_TRUE(themes.CreateThemeCopy(source, "Sunset"));
    EXPECT_EQ(themes.GetLastError(), "");
    CKLNThemeData* copy = themes.FindTheme("Sunset");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy, themes.Themes.back().get());
    // The source is the default theme, but its copy must not become a second default.
    EXPECT_EQ(copy->IsDefault, 0);
    EXPECT_EQ(copy->Folder, tmp.winPath("allusers\\Themes\\Sunset"));
    EXPECT_EQ(copy->FilePath, tmp.winPath("allusers\\Themes\\Sunset\\Sunset.xml"));
    EXPECT_EQ(copy->StyleData.Colors[kStyleTBBG], 0x0000AAu);
    EXPECT_EQ(ReadHostFile(tmp.hostPath("allusers/Themes/Sunset/top.png")), "picture of Quorvane Default");
    EXPECT_FALSE(HostExists(tmp.hostPath("allusers/Themes/Sunset/extra.xml")));
    EXPECT_FALSE(HostExists(tmp.hostPath("allusers/Themes/Sunset/Quorvane Default.xml")));
    EXPECT_FALSE(HostExists(tmp.hostPath("allusers/Themes/Sunset/sub")));

    // Into a name whose folder is taken by another theme: a folder of its
    // own, and the other theme's files stay.
    PutTheme("allusers/Themes/Dusk", "Dusk.xml", "Dusk", 0);
    const std::string dusk = ReadHostFile(tmp.hostPath("allusers/Themes/Dusk/Dusk.xml"));
    // The source pointer is still good after the first copy: the list holds owning pointers, and
    // growing it moves those and not the themes.
    ASSERT_TRUE(themes.CreateThemeCopy(source, "Dusk"));
    EXPECT_EQ(themes.Themes.back()->Folder, tmp.winPath("allusers\\Themes\\Dusk_0"));
    // The suffix goes to the folder alone; the file and the theme keep the plain name.
    EXPECT_EQ(themes.Themes.back()->FilePath, tmp.winPath("allusers\\Themes\\Dusk_0\\Dusk.xml"));
    EXPECT_EQ(ReadHostFile(tmp.hostPath("allusers/Themes/Dusk/Dusk.xml")), dusk);
    EXPECT_EQ(ReadHostFile(tmp.hostPath("allusers/Themes/Dusk/top.png")), "picture of Dusk");
    EXPECT_TRUE(HostExists(tmp.hostPath("allusers/Themes/Dusk_0/Dusk.xml")));

    EXPECT_FALSE(themes.CreateThemeCopy(nullptr, "Night"));
}

// A style from a screen can name pictures anywhere on disk. Saving it as a theme copies them into
// the new folder and stores bare file names, so the theme can be resolved from its own folder.
TEST_F(ThemeManagerTest, SavingAStyleAsANewTheme) {
    ASSERT_TRUE(WriteHostFile(tmp.hostPath("art/head.bmp"), "head"));
    ASSERT_TRUE(WriteHostFile(tmp.hostPath("art/body.jpg"), "body"));
    CStyleData style;
    style.TBIMG = tmp.winPath("art\\head.bmp");
    style.BDIMG = tmp.winPath("art\\body.jpg");
    style.Colors[kStyleTBBG] = 0x00FF00;

    ASSERT_EQ(themes.SaveThemeAs(&style, "Meadow"), 1);
    CKLNThemeData* meadow = themes.FindTheme("Meadow");
    ASSERT_NE(meadow, nullptr);
    EXPECT_EQ(meadow->StyleData.TBIMG, "head.bmp");
    // An empty picture name stays empty and causes no copy or error.
    EXPECT_EQ(meadow->StyleData.SBIMG, "");
    EXPECT_EQ(meadow->StyleData.BDIMG, "body.jpg");
    EXPECT_EQ(meadow->StyleData.Colors[kStyleTBBG], 0x00FF00u);
    EXPECT_EQ(style.TBIMG, tmp.winPath("art\\head.bmp"));  // the screen's style is left alone
    EXPECT_EQ(ReadHostFile(tmp.hostPath("allusers/Themes/Meadow/head.bmp")), "head");
    EXPECT_EQ(ReadHostFile(tmp.hostPath("allusers/Themes/Meadow/body.jpg")), "body");
    // Loading afresh shows that the bare names were written to the file too and are not just in
    // memory.
    CThemeManager again;
    again.LoadThemes({AllUsers()});
    ASSERT_NE(again.FindTheme("Meadow"), nullptr);
    EXPECT_EQ(again.FindTheme("Meadow")->StyleData.BDIMG, "body.jpg");

    // A picture that cannot be copied.
    style.SBIMG = tmp.winPath("art\\side.png");
    EXPECT_EQ(themes.SaveThemeAs(&style, "Swamp"), 0);
    EXPECT_EQ(themes.GetLastError(), "Failed to copy file: " + tmp.winPath("art\\side.png") + " > " +
                                         tmp.winPath("allusers\\Themes\\Swamp\\side.png"));
    // A theme that could not be saved completely is not added to the list.
    EXPECT_EQ(themes.FindTheme("Swamp"), nullptr);
    EXPECT_EQ(themes.SaveThemeAs(nullptr, "Swamp"), 0);
}

TEST_F(ThemeManagerTest, NamesThatCannotBeFolderNamesAreRefused) {
    PutTheme("allusers/Themes/Blue", "Blue.xml", "Blue", 0);
    LoadAll();
    const CKLNThemeData* blue = themes.FindTheme("Blue");
    CStyleData style;
    // The names are refused for being empty or a dot name, for a trailing space or dot, which
    // Windows drops from folder names, for a path separator or drive colon, or for a character
    // Windows forbids in names.
    for (const std::string bad : {"", ".", "..", "Blue ", "Blue.", "a\\b", "a/b", "..\\..\\x", "C:x", "a*", "a?",
                                  "a\"b", "a<b", "a>b", "a|b"}) {
        // Both ways of making a theme use the same check and give the same message, with the
        // refused name at its end.
        EXPECT_FALSE(themes.CreateThemeCopy(blue, bad)) << bad;
        EXPECT_EQ(themes.GetLastError(), "Invalid theme name: " + bad);
        EXPECT_EQ(themes.SaveThemeAs(&style, bad), 0) << bad;
        EXPECT_EQ(themes.GetLastError(), "Invalid theme name: " + bad);
    }
    EXPECT_EQ(themes.Themes.size(), 1u);
    // From allusers\Themes the name "..\..\x" would climb two levels and end at x in the temporary
    // folder.
    EXPECT_FALSE(HostExists(tmp.hostPath("x")));
    // A leading dot, an inner space and a letter outside ASCII, here in UTF-8, are all allowed.
    for (const std::string good : {"Blue 2", ".hidden", "Sonne \xC3\xBC"}) EXPECT_TRUE(CThemeManager::IsValidThemeName(good));

    // A folder that cannot be made.
    ASSERT_TRUE(WriteHostFile(tmp.hostPath("blocked"), "a file"));
    themes.SetAllUsersThemeFolder(tmp.winPath("blocked"));
    EXPECT_FALSE(themes.CreateThemeCopy(blue, "Night"));
    EXPECT_EQ(themes.GetLastError(), "Failed to create folder: " + tmp.winPath("blocked\\Night"));
}

// How much is deleted depends on where the theme lies: a theme in its own folder below the
// all-users folder loses that folder's files, and one anywhere else loses just its theme file.
TEST_F(ThemeManagerTest, DeletingEmptiesOnlyAThemeFolderOfTheAllUsersFolder) {
    PutTheme("allusers/Themes/Blue", "Blue.xml", "Blue", 0);
    PutTheme("allusers/Themes/Nested", "Nested.xml", "Nested", 0);
    ASSERT_TRUE(WriteHostFile(tmp.hostPath("allusers/Themes/Nested/keep/file.txt"), "x"));
    // This theme's folder is the all-users folder itself. Emptying it would take files that don't
    // belong to the theme.
    PutTheme("allusers/Themes", "Loose.xml", "Loose", 0);  // in the folder itself
    PutTheme("mine/Green", "Green.xml", "Green", 0);
    ASSERT_TRUE(WriteHostFile(tmp.hostPath("mine/Green/notes.txt"), "mine"));
    LoadAll();

    // Deleting also takes the theme out of the list, so the pointer passed in is not used
    // afterwards.
    themes.DeleteThemeFolder(themes.FindTheme("Blue"));
    EXPECT_EQ(themes.FindTheme("Blue"), nullptr);
    EXPECT_FALSE(HostExists(tmp.hostPath("allusers/Themes/Blue")));

    // A folder that still holds a sub-folder stays, without its files.
    themes.DeleteThemeFolder(themes.FindTheme("Nested"));
    EXPECT_FALSE(HostExists(tmp.hostPath("allusers/Themes/Nested/Nested.xml")));
    EXPECT_FALSE(HostExists(tmp.hostPath("allusers/Themes/Nested/top.png")));
    EXPECT_TRUE(HostExists(tmp.hostPath("allusers/Themes/Nested/keep/file.txt")));

    // Elsewhere only the theme's own file goes.
    themes.DeleteThemeFolder(themes.FindTheme("Loose"));
    EXPECT_FALSE(HostExists(tmp.hostPath("allusers/Themes/Loose.xml")));
    // The picture beside the loose theme stays, which shows that the folder was not emptied.
    EXPECT_TRUE(HostExists(tmp.hostPath("allusers/Themes/top.png")));
    themes.DeleteThemeFolder(themes.FindTheme("Green"));
    EXPECT_EQ(themes.FindTheme("Green"), nullptr);
    EXPECT_FALSE(HostExists(tmp.hostPath("mine/Green/Green.xml")));
    EXPECT_EQ(ReadHostFile(tmp.hostPath("mine/Green/notes.txt")), "mine");
    EXPECT_EQ(ReadHostFile(tmp.hostPath("mine/Green/top.png")), "picture of Green");

    themes.DeleteThemeFolder(nullptr);
    // All four themes have left the list, including those whose folders remain, and the null call
    // before this changed nothing.
    EXPECT_EQ(themes.Themes.size(), 0u);
}

// Checks the binary form against one put together by hand, then uses those bytes to compare a
// clone and to test loading.
TEST(KLNThemeData, BinaryFormAndCopies) {
    using namespace screentest;
    CKLNThemeData theme;
    EXPECT_EQ(theme.IsDefault, 0);
    theme.IsDefault = 1;
    theme.Name = "Blue";
    theme.FilePath = "C:\\Themes\\Blue\\Blue.xml";
    theme.Folder = "C:\\Themes\\Blue";
    theme.StyleData.TBIMG = "top.png";
    // After the two numbers come name, file path and folder, and the style's own form stands last.
    // A change of this order would break reading of data stored before.
    const std::string expected =
        D(1) + D(1) + T("Blue") + T("C:\\Themes\\Blue\\Blue.xml") + T("C:\\Themes\\Blue") + Store(theme.StyleData);
    EXPECT_EQ(Store(theme), expected);

    std::unique_ptr<CKLNThemeData> copy = theme.Clone();
    ASSERT_NE(copy, nullptr);
    // Comparing stored bytes covers the fields of the binary form at once, without a list of
    // comparisons.
    EXPECT_EQ(Store(*copy), expected);
    CStyleData style;
    ASSERT_TRUE(CopyStyleData(theme.StyleData, style));
    EXPECT_EQ(style.TBIMG, "top.png");

    CKLNThemeData back;
    ASSERT_TRUE(Load(back, expected));
    EXPECT_EQ(back.Folder, "C:\\Themes\\Blue");
    // Cuts the data at 0, 5, 10 and so on, each time short of the full length. Loading must report
    // failure wherever the data ends too soon.
    for (size_t n = 0; n < expected.size(); n += 5) {
        CKLNThemeData cut;
        EXPECT_FALSE(Load(cut, expected.substr(0, n))) << n;
    }
}

// Adds a project whose theme, Autumn, lies on a stick outside the folders that LoadAll reads, so
// applying it starts the search for a missing theme.
class ThemeImportTest : public ThemeManagerTest {
protected:
    void SetUp() override {
        // The base set-up comes first, because it makes the folders and connects the project that
        // the lines below use.
        ThemeManagerTest::SetUp();
        PutTheme("program/Themes/Quorvane Default", "Quorvane Default.xml", "Quorvane Default", 1, 0x0000AA);
        // The theme on the stick is marked as a default, so that the import can be seen to clear
        // the mark.
        PutTheme("usb/stick/Autumn", "Autumn.xml", "Autumn", 1, 0xCC0000);
        LoadAll();
        project.theme = "Autumn";
        project.screens.push_back(Screen("Welcome"));
    }

    std::string AskText() const {
        return "The following theme could not be found: \"Autumn\"\r\nPlease select the folder that contains this "
               "theme. When\r\nthe theme is found it will be copied into your Kilnsmith's\r\nall user theme "
               "directory:\r\n\r\n\"" +
               AllUsers() + "\"\r\n\r\nIf the theme cannot be found the default theme will be used.";
    }
    std::string FailText() const {
        return "The following theme could not be copied: \"Autumn\"\r\nYou can attempt to copy this file into your "
               "Kilnsmith's\r\nall user theme directory:\r\n\"" +
               AllUsers() + "\" manually.\r\n";
    }
    // Queues one answer for the folder picker. Without a queued answer the picker counts as
    // cancelled, which one test relies on.
    void Pick(const std::string& folder) {
        PickerAnswer a;
        a.cancelled = false;
        a.path = folder;
        services.pickerAnswers.push_back(a);
    }
};

TEST_F(ThemeImportTest, WithoutAMainWindowNobodyIsAsked) {
    project.mainWindow = false;
    EXPECT_EQ(themes.ImportMissingTheme("Autumn"), nullptr);
    // Asking is allowed here, but the missing window overrides it and the default theme is applied
    // at once.
    themes.ApplyProjectTheme(true, "");
    EXPECT_TRUE(services.prompts.empty());
    EXPECT_TRUE(services.pickers.empty());
    EXPECT_EQ(project.theme, "Quorvane Default");
    EXPECT_EQ(project.screens[0]->StyleData.Colors[kStyleTBBG], 0x0000AAu);
}

TEST_F(ThemeImportTest, CancelInTheFirstQuestionFallsBackSilently) {
    // One answer is enough: after Cancel neither the picker nor a second prompt appears.
    services.answers = {kIdCancel};
    themes.ApplyProjectTheme(true, "");
    ASSERT_EQ(services.prompts.size(), 1u);
    EXPECT_EQ(services.prompts[0].text, AskText());
    EXPECT_EQ(services.prompts[0].caption, "Missing Theme");
    EXPECT_EQ(services.prompts[0].buttons, qv::platform::PromptButtons::OkCancel);
    EXPECT_EQ(services.prompts[0].icon, PromptIcon::Warning);
    EXPECT_TRUE(services.pickers.empty());
    EXPECT_EQ(project.theme, "Quorvane Default");
    EXPECT_EQ(project.screens[0]->StyleData.Colors[kStyleTBBG], 0x0000AAu);
}

TEST_F(ThemeImportTest, NoFolderOrAFolderWithoutTheThemeCannotBeCopied) {
    // The folder picker cancelled, then a folder lacking the theme.
    services.answers = {kIdOk, kIdOk, kIdOk, kIdOk};
    // Called directly, the import returns null and leaves the choice of a substitute theme to
    // ApplyProjectTheme.
    EXPECT_EQ(themes.ImportMissingTheme("Autumn"), nullptr);
    ASSERT_EQ(services.pickers.size(), 1u);
    EXPECT_EQ(services.pickers[0].kind, PickerKind::Folder);
    EXPECT_EQ(services.pickers[0].title, "Select Theme Folder");
    EXPECT_EQ(services.pickers[0].initialFolder, AllUsers());
    ASSERT_EQ(services.prompts.size(), 2u);
    EXPECT_EQ(services.prompts[1].text, FailText());
    EXPECT_EQ(services.prompts[1].caption, "Missing Theme");
    EXPECT_EQ(services.prompts[1].icon, PromptIcon::Error);

    // The personal folder exists but holds no theme, so the search in it ends empty.
    Pick(Mine());
    themes.ApplyProjectTheme(true, "");
    // The prompts add up over both attempts: two from the first and two from this one.
    ASSERT_EQ(services.prompts.size(), 4u);
    EXPECT_EQ(services.prompts[3].text, FailText());
    EXPECT_EQ(project.theme, "Quorvane Default");
    // A failed import leaves no empty folder behind.
    EXPECT_FALSE(HostExists(tmp.hostPath("allusers/Themes/Autumn")));
}

TEST_F(ThemeImportTest, AFoundThemeIsCopiedIntoTheFirstFreeFolder) {
    // A folder of the theme's name is taken already.
    ASSERT_TRUE(MakeHostDir(tmp.hostPath("allusers/Themes/Autumn")));
    // With Autumn and Autumn_0 both taken, the next number tried gives Autumn_1.
    ASSERT_TRUE(MakeHostDir(tmp.hostPath("allusers/Themes/Autumn_0")));
    services.answers = {kIdOk, kIdOk};
    // The folder picked is the parent of the theme's folder, so the search has to go down into
    // sub-folders.
    Pick(tmp.winPath("usb\\stick"));

    themes.ApplyProjectTheme(true, "");
    ASSERT_EQ(services.prompts.size(), 2u);
    EXPECT_EQ(services.prompts[1].text, "The following theme was successfully copied: \"Autumn\"\r\nYou can find "
                                        "this theme in Kilnsmith's all user theme directory:\r\n\r\n\"" +
                                            AllUsers() + "\"");
    EXPECT_EQ(services.prompts[1].caption, "Success");
    EXPECT_EQ(services.prompts[1].icon, PromptIcon::Information);

    const CKLNThemeData* autumn = themes.FindTheme("Autumn");
    ASSERT_NE(autumn, nullptr);
    EXPECT_EQ(autumn, themes.Themes.back().get());
    EXPECT_EQ(autumn->IsDefault, 0);
    EXPECT_EQ(autumn->Folder, tmp.winPath("allusers\\Themes\\Autumn_1"));
    EXPECT_EQ(ReadHostFile(tmp.hostPath("allusers/Themes/Autumn_1/top.png")), "picture of Autumn");
    // The import succeeded, so the project keeps its theme name and no fallback takes place.
    EXPECT_EQ(project.theme, "Autumn");
    EXPECT_EQ(project.screens[0]->StyleData.Colors[kStyleTBBG], 0xCC0000u);
}

} // namespace
