/*
 * Builds the program-wide document, tears it down, and supplies the text expansion and message
 * boxes that other code asks of it. Construction runs in a fixed order: the document publishes
 * itself, works out the paths, then loads the data files found through them. A data file that
 * fails to load leads at most to a message, and construction carries on. Emptying the project also
 * stores the filter choice, and the destructor begins with that same emptying. Text expansion
 * rebuilds the design-time constants from the current paths, configuration and session variables
 * before using them.
 */
#include "document/DesignDoc.h"

#include "core/CreateDirectoryPath.h"
#include "core/SettingsStore.h"
#include "core/ShellFolders.h"
#include "core/StringTokenizer.h"
#include "platform/HostFile.h"
#include "platform/SettingsFolder.h"
#include "platform/SystemInfo.h"
#include "platform/WinPathString.h"

namespace {

using qv::platform::PromptIcon;

// Not owned. The constructor sets it, and the destructor clears it only while it still points at
// the document being destroyed.
CDesignDoc* g_document = nullptr;

// Shared by the reads in the constructor and the writes in DeleteContents; the two must name the
// same section or the filter choice is lost between runs.
const char kPreferencesSection[] = "Preferences";

} // namespace

CDesignDoc* GetDesignDoc() { return g_document; }

CDesignDoc::CDesignDoc() {
    // The parts are built by now, in declaration order.
    m_previousContext = GetProjectContext();
    SetProjectContext(this);
    g_document = this;

    // The system image lists are the main window's to give.

    FirstStartPending = 1;

    // Read before anything can call DeleteContents, which writes both values back and would
    // otherwise store the empty defaults over the saved ones.
    CSettingsStore& store = GetSettingsStore();
    CurrentFilter = store.GetProfileString(kPreferencesSection, "CurrentFilter", "");
    FilterOn = store.GetProfileInt(kPreferencesSection, "FilterOn", 0);

    // Has to come before the loads below: they all build their file names from Paths, and
    // LoadFilters also needs the two filter file names set next.
    InitPaths();
    DefaultFiltersFile = Paths.ProgramFolder + "\\Data\\_def_filters.xml";
    UserFiltersFile = Paths.UserDataFolder + "\\_filters.xml";

    // The folder icon comes with the main window's icon lists.

    Preferences.Load();

    // Themes: the program's, the all-users ones, then the user's own
    // folders (trimmed, empty pieces kept), later folders winning.
    ThemeFolders.clear();
    ThemeFolders.push_back(Paths.ThemesFolder);
    ThemeFolders.push_back(Paths.SharedThemesFolder);
    if (!Preferences.AdditionalThemesFolder.empty()) {
        // With "A; B;;C" the pieces are A, B, an empty one and C, so ThemeFolders ends with six
        // entries, the two fixed folders first.
        CStringTokenizer pieces(Preferences.AdditionalThemesFolder, ";", true, true);
        for (const std::string& piece : pieces.GetTokens()) ThemeFolders.push_back(piece);
    }
    Themes.SetProject(this);
    Themes.SetAllUsersThemeFolder(Paths.SharedThemesFolder);
    Themes.LoadThemes(ThemeFolders);

    SessionVars.DefaultsFilePath = Paths.ProgramFolder + "\\Data\\_default_session_vars.xml";

    if (LanguageMap.ReadLanguageMapFile(Paths.ProgramFolder + "\\Languages\\language_map.xml"))
        LanguageMap.ScanLanguageFiles(Paths.ProgramFolder + "\\Languages");
    else
        ShowMessage("Failed to Read Language Map", LanguageMap.GetErrorText(), PromptIcon::Error, false);

    if (!ActionTemplates.LoadFolder(Paths.ProgramFolder + "\\Data\\Actions"))
        ShowMessage("Failed to initialize action templates.", "Error", PromptIcon::Warning, false);

    HelpMap.Load(Paths.HelpMapFile, "QVHelp.chm", Paths.HelpFilePath);
    // The help map gets the address of ActionPlugins before the list is filled. The assignment
    // further down replaces the contents of that same member, so the address stays good.
    HelpMap.SetActionSources(&ActionTemplates, &ActionPlugins);

    Fonts.SetFileNameFormat("setup%d.ttf");

    ActionPlugins = CActionPluginList(-1, Paths.PluginsFolder);
    ActionPlugins.ScanPluginsFolder();

    LoadFilters();

    IsBuilding = 0;

    CodeTemplates.Load(Paths.CodeTemplatesFile);

    LastActionCategory.clear();
    IsRenderingScreenImage = 0;
}

CDesignDoc::~CDesignDoc() {
    // Runs while m_host is still set, because emptying the project also closes the version tabs
    // through it.
    DeleteContents();
    // The parts go after this body; none of them may reach the document
    // through the context any more.
    if (GetProjectContext() == this) SetProjectContext(m_previousContext);
    if (g_document == this) g_document = nullptr;
    m_host = nullptr;
}

void CDesignDoc::InitPaths() {
    using namespace qv::platform;
    DocumentPaths& p = Paths;
    p.SystemFolder = GetSystemFolderPath();
    p.WindowsFolder = GetWindowsFolderPath();
    // The folder of the program file; QUORVANE_PROGRAM_FOLDER, which the
    // lower layers honour too, overrides it.
    if (!ReadPathSetting("QUORVANE_PROGRAM_FOLDER", p.ProgramFolder))
        p.ProgramFolder = qv::platform::WinPathFolder(GetModuleFilePath());
    // Every path below appends a piece that starts with a backslash, so "C:\QV\" must become
    // "C:\QV" to give "C:\QV\Data" without a doubled separator.
    p.ProgramFolder = qv::platform::StripTrailingBackslashes(p.ProgramFolder);
    p.ProgramVersion = kProgramVersion;

    const std::string program = p.ProgramFolder;
    const std::string allUsers =
        qv::platform::StripTrailingBackslashes(CShellFolders::GetCommonAppDataFolder()) + qv::platform::kProductFolder;
    p.ThemesFolder = program + "\\Themes";
    p.SharedThemesFolder = allUsers + "\\Themes";
    p.HelpFilePath = program + "\\Docs\\QVHelp.chm";
    p.ScreensFolder = program + "\\Screens";
    p.SharedScreensFolder = allUsers + "\\Screens";
    p.DefaultScreensFile = program + "\\Data\\_DefaultScreens.xml";
    p.HelpMapFile = program + "\\Data\\_help_map.xml";
    p.UserDataFolder =
        qv::platform::StripTrailingBackslashes(CShellFolders::GetAppDataFolder()) + qv::platform::kProductFolder;
    p.UserColumnsFile = p.UserDataFolder + "\\_columns_default.xml";
    p.DefaultColumnsFile = program + "\\Data\\_columns_default.xml";
    p.CodeTemplatesFile = program + "\\Data\\_code_templates.xml";
    p.PluginsFolder = program + "\\Includes\\Plugins";
    p.ImportersFolder = program + "\\Data\\Importers";
    p.RuntimesFolder = program + "\\Runtimes";
    p.DependenciesFolder = program + "\\Dependencies";
}

// Three outcomes: no user file takes the defaults, a readable one is used as it is, and an
// unreadable one is reported and then replaced by the defaults, on disk too.
void CDesignDoc::LoadFilters() {
    // The defaults become the user's own list, bound to the user's file.
    auto takeDefaults = [this] {
        // Returning here before the save means that unreadable defaults never create or overwrite
        // the user's file.
        if (!Filters.LoadFromFile(DefaultFiltersFile)) return false;
        if (!qv::platform::IsDirectory(Paths.UserDataFolder)) CreateDirectoryPath(Paths.UserDataFolder);
        Filters.SaveToFile(UserFiltersFile);
        return true;
    };
    if (!qv::platform::PathExists(UserFiltersFile)) {
        if (!takeDefaults())
            ShowMessage("Failed to initialize default filters: " + DefaultFiltersFile, kProductName,
                        PromptIcon::Warning, false);
        return;
    }
    if (Filters.LoadFromFile(UserFiltersFile)) return;
    ShowMessage("Failed to initialize user filters: " + UserFiltersFile, kProductName, PromptIcon::Warning, false);
    takeDefaults();
}

// Also runs before an undo state is restored, through ClearBeforeRestore. It leaves m_pathName and
// the modified flag alone, so a caller that starts another project must set them itself.
void CDesignDoc::DeleteContents() {
    CSettingsStore& store = GetSettingsStore();
    store.WriteProfileString(kPreferencesSection, "CurrentFilter", CurrentFilter);
    store.WriteProfileInt(kPreferencesSection, "FilterOn", FilterOn);

    if (m_host) m_host->DeleteAllVersionTabs();

    // The records hold raw pointers to versions and their entries, so they are dropped before
    // Versions destroys those objects.
    ForgetRecordedEntries();
    Versions.clear();
    ProjectData.SetDefaults();
    BeforeScreens.clear();
    AfterScreens.clear();
    SessionVars.RemoveAll();
    GlobalIncludes.RemoveAll();
    BuildConfigs.RemoveAll();
    ProjectLanguages.clear();
    Fonts.RemoveAll();
    DesignTimeConstants.RemoveAll();
    Images.RemoveAll();
    IsBuilding = 0;
    DuringScreens.Reset();
}

int CDesignDoc::ShowMessage(const std::string& text, const std::string& caption, PromptIcon icon,
                            bool ownedByMainWindow) const {
    qv::platform::PromptRequest request;
    request.text = text;
    request.caption = caption;
    request.icon = icon;
    // Without a host there is no window to own the box, so the caller's wish is dropped. That is
    // always so in the constructor, where no host has been set yet.
    request.ownedByMainWindow = ownedByMainWindow && m_host != nullptr;
    return qv::platform::GetServices().Ask(request);
}

// ---------------------------------------------------------------- context

std::string CDesignDoc::ExpandSessionVars(const std::string& text) { return SessionVars.Expand(text); }

std::string CDesignDoc::ExpandDesignTimeText(const std::string& text) {
    BuildDesignTimeConstants();
    // Constants go first so that a session variable inside a constant's value is expanded as well;
    // the other order would leave it in the text.
    return SessionVars.Expand(DesignTimeConstants.Expand(text));
}

void CDesignDoc::SetSessionVar(const std::string& name, const std::string& value, int type) {
    SessionVars.Set(name, value, type);
}

// The pointers are borrowed from the three lists and dangle once a screen is removed or the
// project is emptied. Empty slots are skipped, so a position in the result need not match one in a
// list.
std::vector<CKLNScreenBase*> CDesignDoc::GetThemedScreens() {
    std::vector<CKLNScreenBase*> out;
    for (const CKLNScreenList* list : {&BeforeScreens, &AfterScreens, &DuringScreens.Screens})
        for (const auto& screen : *list)
            if (screen) out.push_back(screen.get());
    return out;
}

// ---------------------------------------------------------------- constants

void CDesignDoc::BuildDesignTimeConstants(const CBuildConfig* config, CDesignTimeConstants* target) {
    DesignTimeConstantInputs in;
    // An explicit config wins over the selection, which lets a caller fill a list for another
    // configuration without touching SelectedBuildConfig.
    in.config = config ? config : SelectDesignTimeConfig(BuildConfigs, SelectedBuildConfig);
    in.windowsFolder = Paths.WindowsFolder;
    in.systemFolder = Paths.SystemFolder;
    in.programFolder = Paths.ProgramFolder;
    in.projectPath = m_pathName;
    in.sessionVars = &SessionVars;
    in.clock = Clock;
    FillDesignTimeConstants(target ? *target : DesignTimeConstants, in);
}
