/*
 * Follows the design document from its construction through clearing to its destruction.
 * Construction reads the program and settings folders, so each test sets up temporary folders
 * first and writes any theme, filter or preference file before it creates the document. The tests
 * then compare the document's parts, the recorded prompts and the files on disk. Later ones fill a
 * project and clear it to see what goes and what stays, and question the document through its
 * project context interface.
 */
#include "DocumentTestSupport.h"

#include "core/ProjectContext.h"
#include "core/SettingsStore.h"
#include "core/XmlDocument.h"
#include "platform/WinPath.h"
#include "document/DesignDoc.h"
#include "screens/KLNScreenStaticText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using doctest::DocumentFolders;
using doctest::MakeHostDirs;
using doctest::RecordingHost;
using qv::platform::HostToWinPath;
using qv::platform::PromptIcon;
using qvtest::HostExists;
using qvtest::ReadHostFile;
using qvtest::WriteHostFile;

// A theme file whose top banner background is the colour.
std::string ThemeXml(const std::string& name, uint32_t colour) {
    // The theme goes through its own writer, so the text has the form that the loader reads. The
    // colour acts as a marker that tells this file from another theme of the same name.
    CKLNThemeData theme;
    theme.Name = name;
    theme.StyleData.Colors[kStyleTBBG] = colour;
    CXmlDocument doc;
    doc.AddElement("KLN7ThemeData");
    theme.WriteXml(doc);
    return doc.GetDocument();
}

// Writes Preferences.xml into the settings folder with the user's theme
// folders set.
void WriteThemeFoldersPreference(const std::string& value) {
    // Defaults come first, so the saved file is complete and differs in one value. Call this after
    // the folders are set up and before the document is created, since the document reads the file
    // while it is constructed.
    PreferencesData prefs;
    prefs.SetDefaults();
    prefs.AdditionalThemesFolder = value;
    // In a helper, a failed ASSERT returns from the helper alone; the calling test is marked as
    // failed but runs on.
    ASSERT_NE(prefs.Save(), 0);
}

} // namespace

TEST(DesignDocConstruction, EmptyProgramFolderReportsTheMissingFilesAndStartsAnyway) {
    DocumentFolders folders(false);
    {
        // The inner block ends the document's life early, so the checks after it can see that both
        // global pointers were cleared.
        CDesignDoc doc;
        EXPECT_EQ(GetDesignDoc(), &doc);
        // The cast turns the document's address into that of its IProjectContext part, which may
        // differ from the address of the whole object.
        EXPECT_EQ(GetProjectContext(), static_cast<IProjectContext*>(&doc));

        // Language map, action templates, help map, default filters, in
        // the order they are read; none owned by a window.
        const std::string program = HostToWinPath(folders.programHost);
        // An ASSERT, because the four prompts are indexed below.
        ASSERT_EQ(folders.services.prompts.size(), 4u) << ::testing::PrintToString(folders.PromptTexts());
        const auto& p = folders.services.prompts;
        EXPECT_EQ(p[0].text, "Failed to Read Language Map");
        EXPECT_EQ(p[0].caption, "File not found");
        EXPECT_EQ(p[0].icon, PromptIcon::Error);
        EXPECT_EQ(p[1].text, "Failed to initialize action templates.");
        EXPECT_EQ(p[1].caption, "Error");
        EXPECT_EQ(p[1].icon, PromptIcon::Warning);
        EXPECT_EQ(p[2].caption, "Error");  // the help map's own message
        EXPECT_EQ(p[3].text, "Failed to initialize default filters: " + program + "\\Data\\_def_filters.xml");
        for (const auto& prompt : p) EXPECT_FALSE(prompt.ownedByMainWindow);

        // Each part is empty and the document is there to use.
        EXPECT_TRUE(doc.LanguageMap.Entries.empty());
        EXPECT_EQ(doc.ActionTemplates.GetCount(), 0);
        EXPECT_TRUE(doc.Filters.Filters.empty());
        EXPECT_TRUE(doc.Themes.Themes.empty());
        EXPECT_EQ(doc.CodeTemplates.GetCount(), 0);
        // With no default filters to read, no user filter file is written either.
        EXPECT_FALSE(HostExists(folders.UserDataHost("_filters.xml")));
        EXPECT_EQ(doc.FirstStartPending, 1);
        EXPECT_EQ(doc.IsBuilding, 0);
        EXPECT_EQ(doc.CurrentLanguage.Primary, -1);
        EXPECT_EQ(doc.GetMaxDepth(), 25);
        // A new document has no undo entry at all; the first one comes with ResetUndoHistory.
        EXPECT_EQ(doc.GetUndoCount(), 0u);
        EXPECT_EQ(doc.ActionPlugins.GetMinSDKVersion(), -1);
        EXPECT_EQ(doc.Fonts.FileNameFormat, "setup%d.ttf");
        EXPECT_EQ(doc.SessionVars.DefaultsFilePath, program + "\\Data\\_default_session_vars.xml");
        EXPECT_EQ(doc.GetProgramVersion(), "3.0.0.0");
        EXPECT_EQ(GetProgramFolderPath(), program);

        // The first start wrote the preferences.
        EXPECT_TRUE(HostExists(folders.UserDataHost("Preferences.xml")));
    }
    EXPECT_EQ(GetDesignDoc(), nullptr);
    EXPECT_EQ(GetProjectContext(), nullptr);
}

TEST(DesignDocConstruction, PathsFollowTheProgramAndSettingsFolders) {
    DocumentFolders folders(false);
    CDesignDoc doc;
    const std::string program = HostToWinPath(folders.programHost);
    const std::string user = HostToWinPath(folders.UserDataHost());
    const std::string all = HostToWinPath(folders.AllUsersHost());
    const DocumentPaths& p = doc.Paths;
    // Each row holds the actual value and then the expected one. The strings are copied, and a
    // failure names the row by its index, counted from 0.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {p.ProgramFolder, program},
        {p.WindowsFolder, "C:\\Windows"},
        {p.SystemFolder, "C:\\Windows\\System32"},
        {p.ProgramVersion, "3.0.0.0"},
        {p.ThemesFolder, program + "\\Themes"},
        {p.SharedThemesFolder, all + "\\Themes"},
        {p.HelpFilePath, program + "\\Docs\\QVHelp.chm"},
        {p.ScreensFolder, program + "\\Screens"},
        {p.SharedScreensFolder, all + "\\Screens"},
        {p.DefaultScreensFile, program + "\\Data\\_DefaultScreens.xml"},
        {p.HelpMapFile, program + "\\Data\\_help_map.xml"},
        {p.UserDataFolder, user},
        {p.UserColumnsFile, user + "\\_columns_default.xml"},
        {p.DefaultColumnsFile, program + "\\Data\\_columns_default.xml"},
        {p.CodeTemplatesFile, program + "\\Data\\_code_templates.xml"},
        {p.PluginsFolder, program + "\\Includes\\Plugins"},
        {p.ImportersFolder, program + "\\Data\\Importers"},
        {p.RuntimesFolder, program + "\\Runtimes"},
        {p.DependenciesFolder, program + "\\Dependencies"},
        {doc.DefaultFiltersFile, program + "\\Data\\_def_filters.xml"},
        {doc.UserFiltersFile, user + "\\_filters.xml"},
        {doc.ActionPlugins.GetPluginsFolder(), program + "\\Includes\\Plugins"},
    };
    for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(cases[i].first, cases[i].second) << "case " << i;
}

TEST(DesignDocConstruction, FirstStartWithTheShippedDataWritesTheUserFilters) {
    DocumentFolders folders(true);
    CDesignDoc doc;
    // The shipped data satisfies each of the reads that prompt when the program folder is empty.
    EXPECT_TRUE(folders.services.prompts.empty()) << ::testing::PrintToString(folders.PromptTexts());

    EXPECT_FALSE(doc.LanguageMap.Entries.empty());
    EXPECT_GT(doc.ActionTemplates.GetCount(), 0);
    EXPECT_FALSE(doc.HelpMap.Topics.empty());
    EXPECT_GT(doc.CodeTemplates.GetCount(), 0);
    EXPECT_NE(doc.Themes.FindTheme("Quorvane Default"), nullptr);
    EXPECT_EQ(doc.Themes.GetAllUsersThemeFolder(), doc.Paths.SharedThemesFolder);

    // The defaults became the user's list, bound to the user's file.
    ASSERT_TRUE(HostExists(folders.UserDataHost("_filters.xml")));
    // The list was read from the program's default file but now carries the user's file name, so
    // it is no longer tied to the shipped one.
    EXPECT_EQ(doc.Filters.FileName, doc.UserFiltersFile);
    EXPECT_NE(doc.Filters.FindFilter("Key Files"), nullptr);
    // A fresh list read from disk shows that the file itself is complete, not just the list in
    // memory.
    CFilterList reread;
    EXPECT_EQ(reread.LoadFromFile(doc.UserFiltersFile), 1);
    EXPECT_EQ(reread.Filters.size(), doc.Filters.Filters.size());
}

TEST(DesignDocConstruction, UnreadableUserFiltersAreReplacedByTheDefaults) {
    DocumentFolders folders(true);
    ASSERT_TRUE(MakeHostDirs(folders.UserDataHost()));
    // Both elements are opened and neither is closed, so the text is not well-formed XML.
    ASSERT_TRUE(WriteHostFile(folders.UserDataHost("_filters.xml"), "<KLNListFilters><Filter>"));
    CDesignDoc doc;
    ASSERT_EQ(folders.services.prompts.size(), 1u);
    EXPECT_EQ(folders.services.prompts[0].text, "Failed to initialize user filters: " + doc.UserFiltersFile);
    EXPECT_NE(doc.Filters.FindFilter("Key Files"), nullptr);
    // The unreadable file is overwritten on disk with the defaults; its former content is not
    // kept.
    EXPECT_NE(ReadHostFile(folders.UserDataHost("_filters.xml")).find("Key Files"), std::string::npos);

    // A readable user file is taken as it is.
    CFilterList mine;
    mine.AddFilter("Mine", CKLNFilesFilter::kPropExtension, 1, "txt");
    ASSERT_EQ(mine.SaveToFile(doc.UserFiltersFile), 1);
    CDesignDoc again;
    // One filter in all: the defaults are not merged into a user file that can be read.
    ASSERT_EQ(again.Filters.Filters.size(), 1u);
    EXPECT_EQ(again.Filters.Filters[0]->Name, "Mine");
}

TEST(DesignDocConstruction, ThemeFoldersPutTheUsersOwnBehindTheBuiltInOnes) {
    struct Case {
        std::string value;
        std::vector<std::string> own;
    };
    // The second value splits at its semicolons into three entries. Blanks around an entry are
    // cut, the one inside "Themes A" stays, and the gap between two semicolons counts as an empty
    // entry. So ";" gives two empty entries, while an empty value gives none.
    const std::vector<Case> cases = {
        {"", {}},
        {"  C:\\Themes A ;;D:\\B", {"C:\\Themes A", "", "D:\\B"}},
        {";", {"", ""}},
    };
    for (const Case& c : cases) {
        // New folders for each case, so the preferences of the case before are not read again.
        DocumentFolders folders(false);
        WriteThemeFoldersPreference(c.value);
        CDesignDoc doc;
        std::vector<std::string> want = {doc.Paths.ThemesFolder, doc.Paths.SharedThemesFolder};
        // The order matters: when two folders hold a theme of the same name, the later one is
        // used.
        want.insert(want.end(), c.own.begin(), c.own.end());
        EXPECT_EQ(doc.ThemeFolders, want) << "value \"" << c.value << "\"";
    }
}

TEST(DesignDocConstruction, ALaterThemeFolderWins) {
    DocumentFolders folders(true);
    ASSERT_TRUE(MakeHostDirs(folders.tmp.hostPath("mine/Quorvane Default")));
    ASSERT_TRUE(WriteHostFile(folders.tmp.hostPath("mine/Quorvane Default/qd.xml"),
                              ThemeXml("Quorvane Default", 0x0000AB)));
    WriteThemeFoldersPreference(folders.tmp.winPath("mine"));
    CDesignDoc doc;
    const CKLNThemeData* theme = doc.Themes.FindTheme("Quorvane Default");
    ASSERT_NE(theme, nullptr);
    // The marker colour shows that the user's file was loaded, and the folder below that the theme
    // remembers where it came from.
    EXPECT_EQ(theme->StyleData.Colors[kStyleTBBG], 0x0000ABu);
    EXPECT_EQ(theme->Folder, folders.tmp.winPath("mine\\Quorvane Default"));
}

TEST(DesignDocConstruction, FilterChoiceComesFromTheProfileAndGoesBackOnClearing) {
    DocumentFolders folders(false);
    ASSERT_TRUE(MakeHostDirs(folders.UserDataHost()));
    // Both values must be in the profile before the document is constructed, since that is when
    // they are read.
    GetSettingsStore().WriteProfileString("Preferences", "CurrentFilter", "DLL Files");
    GetSettingsStore().WriteProfileInt("Preferences", "FilterOn", 1);
    CDesignDoc doc;
    EXPECT_EQ(doc.CurrentFilter, "DLL Files");
    EXPECT_EQ(doc.FilterOn, 1);
    // These two changes reach the profile when DeleteContents runs.
    doc.CurrentFilter = "Key Files";
    doc.FilterOn = 0;
    doc.DeleteContents();
    EXPECT_EQ(GetSettingsStore().GetProfileString("Preferences", "CurrentFilter"), "Key Files");
    // The fallback 7 is neither the expected 0 nor the 1 written before, so a missing value could
    // not pass for the right one.
    EXPECT_EQ(GetSettingsStore().GetProfileInt("Preferences", "FilterOn", 7), 0);
}

TEST(DesignDocConstruction, DestructionSavesThePreferences) {
    DocumentFolders folders(false);
    {
        // The block ends the document so that its destructor saves; the second document below then
        // reads the value back.
        CDesignDoc doc;
        doc.Preferences.VersionFileExtensions = "exe,sys";
    }
    EXPECT_NE(ReadHostFile(folders.UserDataHost("Preferences.xml")).find("exe,sys"), std::string::npos);
    CDesignDoc doc;
    EXPECT_EQ(doc.Preferences.VersionFileExtensions, "exe,sys");
}

TEST(DesignDocContents, DeleteContentsEmptiesTheProjectAndKeepsTheRest) {
    DocumentFolders folders(true);
    RecordingHost host;
    CDesignDoc doc;
    doc.SetHost(&host);
    // Gives the history one entry. The check for one entry at the end shows that clearing neither
    // adds to the undo history nor drops it.
    doc.ResetUndoHistory();

    // A project with something in every part.
    doc.Versions.push_back(std::make_unique<CPatchVersion>());
    doc.Versions.back()->Files.push_back(std::make_unique<CSetupFileData>());
    // The scalar values are set away from what clearing restores, so a part that was skipped would
    // show: the theme goes back to "Quorvane Default", the privilege level from 0 to 2 and the
    // progress type to the progress screen.
    doc.ProjectData.ProjectTheme = "Mine";
    doc.ProjectData.UserPrivilegeLevel = 0;
    doc.BeforeScreens.push_back(std::make_unique<CKLNScreenStaticText>());
    doc.AfterScreens.push_back(std::make_unique<CKLNScreenStaticText>());
    doc.DuringScreens.Progresstype = CDuringInstallingScreenData::kNone;
    doc.DuringScreens.Screens.push_back(std::make_unique<CKLNScreenStaticText>());
    doc.SessionVars.Set("%ProductName%", "Widget", 10);
    doc.GlobalIncludes.AddDefaultScript();
    doc.BuildConfigs.AddConfig("Release");
    doc.ProjectLanguages.push_back(std::make_unique<CKLNLanguageMap>());
    doc.Fonts.Fonts.push_back(std::make_unique<CFontManagerInfo>());
    doc.DesignTimeConstants.Set("#X#", "x", 10);
    doc.Images.AddImage("C:\\a.png", CImageInfo::kTopBanner);
    doc.IsBuilding = 1;
    // What is not the project's.
    doc.SelectedBuildConfig = "Release";
    doc.LastActionCategory = "Dialog";
    doc.CurrentLanguage.Primary = 7;
    doc.Preferences.VersionOrder = 1;
    // The folders hold the shipped data, so these lists are filled and a wrongly cleared one would
    // change its count.
    const size_t languages = doc.LanguageMap.Entries.size();
    const size_t themes = doc.Themes.Themes.size();
    const size_t filters = doc.Filters.Filters.size();
    const int templates = doc.ActionTemplates.GetCount();
    const std::string program = doc.Paths.ProgramFolder;

    doc.DeleteContents();

    // The host is told exactly once to drop its version tabs.
    EXPECT_EQ(host.tabsDeleted, 1);
    EXPECT_TRUE(doc.Versions.empty());
    EXPECT_EQ(doc.ProjectData.ProjectTheme, "Quorvane Default");
    EXPECT_EQ(doc.ProjectData.UserPrivilegeLevel, 2);
    EXPECT_TRUE(doc.BeforeScreens.empty());
    EXPECT_TRUE(doc.AfterScreens.empty());
    EXPECT_TRUE(doc.DuringScreens.Screens.empty());
    EXPECT_EQ(doc.DuringScreens.Progresstype, CDuringInstallingScreenData::kProgressScreen);
    EXPECT_EQ(doc.SessionVars.GetCount(), 0u);
    EXPECT_TRUE(doc.GlobalIncludes.Files.empty());
    EXPECT_TRUE(doc.BuildConfigs.Configs.empty());
    EXPECT_TRUE(doc.ProjectLanguages.empty());
    EXPECT_TRUE(doc.Fonts.Fonts.empty());
    EXPECT_EQ(doc.DesignTimeConstants.GetCount(), 0u);
    EXPECT_EQ(doc.Images.GetCount(), 0u);
    EXPECT_EQ(doc.IsBuilding, 0);

    EXPECT_EQ(doc.SelectedBuildConfig, "Release");
    EXPECT_EQ(doc.LastActionCategory, "Dialog");
    EXPECT_EQ(doc.CurrentLanguage.Primary, 7);
    EXPECT_EQ(doc.Preferences.VersionOrder, 1);
    EXPECT_EQ(doc.LanguageMap.Entries.size(), languages);
    EXPECT_EQ(doc.Themes.Themes.size(), themes);
    EXPECT_EQ(doc.Filters.Filters.size(), filters);
    EXPECT_EQ(doc.ActionTemplates.GetCount(), templates);
    EXPECT_EQ(doc.Paths.ProgramFolder, program);
    EXPECT_EQ(doc.GetUndoCount(), 1u);
    doc.SetHost(nullptr);
}

TEST(DesignDocContents, TheContextAnswersFromTheDocument) {
    DocumentFolders folders(false);
    CDesignDoc doc;
    // The calls go through the interface, as code that knows just the project context would make
    // them.
    IProjectContext& ctx = doc;
    doc.SetPathName("C:\\Projects\\Widget\\widget.qv2");
    doc.SessionVars.Set("%ProductName%", "Widget", 10);
    doc.ProjectData.ProjFileSavedVer = "3.1.0.0";

    EXPECT_EQ(ctx.GetProjectPath(), "C:\\Projects\\Widget\\widget.qv2");
    EXPECT_EQ(ctx.ExpandSessionVars("%ProductName% Patch"), "Widget Patch");
    // This is the version stored with the project, not the running program's 3.0.0.0.
    EXPECT_EQ(ctx.GetSavedWithVersion(), "3.1.0.0");
    EXPECT_EQ(ctx.GetPreferences(), &doc.Preferences);
    EXPECT_EQ(ctx.GetLanguageMapList(), &doc.LanguageMap);
    EXPECT_EQ(ctx.GetCodeTemplatesFile(), doc.Paths.CodeTemplatesFile);
    // The answer follows IsBuilding at the time of the call, as the second check shows.
    EXPECT_FALSE(ctx.IsBuildRunning());
    doc.IsBuilding = 1;
    EXPECT_TRUE(ctx.IsBuildRunning());
    // The third argument ends up as the variable's Type.
    ctx.SetSessionVar("%Choice%", "2", 3);
    ASSERT_NE(doc.SessionVars.Find("%Choice%"), nullptr);
    EXPECT_EQ(doc.SessionVars.Find("%Choice%")->Type, 3);

    // Constants first, then the session variables they lead to.
    doc.SessionVars.Set("%Where%", "#PROJECTFILEDIR#", 10);
    EXPECT_EQ(ctx.ExpandDesignTimeText("#QVDIR#|%Where%|%ProductName%"),
              doc.Paths.ProgramFolder + "|#PROJECTFILEDIR#|Widget");
    EXPECT_EQ(ctx.ExpandDesignTimeText("#PROJECTFILEDIR#\\%ProductName%.exe"), "C:\\Projects\\Widget\\Widget.exe");
    EXPECT_NE(doc.DesignTimeConstants.Find("#CURRENTYEAR#"), nullptr);

    // The theme manager's view of the project.
    doc.BeforeScreens.push_back(std::make_unique<CKLNScreenStaticText>());
    doc.DuringScreens.Screens.push_back(std::make_unique<CKLNScreenStaticText>());
    doc.AfterScreens.push_back(std::make_unique<CKLNScreenStaticText>());
    const std::vector<CKLNScreenBase*> screens = doc.GetThemedScreens();
    // The during screens come last, after the after screens, so the order is not the one in which
    // they were added here.
    EXPECT_EQ(screens, (std::vector<CKLNScreenBase*>{doc.BeforeScreens[0].get(), doc.AfterScreens[0].get(),
                                                     doc.DuringScreens.Screens[0].get()}));
    EXPECT_FALSE(doc.HasMainWindow());
    RecordingHost host;
    doc.SetHost(&host);
    EXPECT_TRUE(doc.HasMainWindow());
    // The host was declared after the document and is destroyed before it, so without this the
    // document would be left with a dangling pointer.
    doc.SetHost(nullptr);
}
