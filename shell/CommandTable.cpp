/*
 * Holds the fixed tables of commands, menus, toolbars and task groups, with the lookups and rules
 * over them. The command id is the link: FindCommand turns it into a table row, whose text serves
 * menu item and tooltip and whose rule EvaluateUpdateRule weighs against a CommandState. Menu
 * items copy their captions from the command table, while the task groups carry their own. Each
 * table is a function static, built on the first call and constant afterwards, so references and
 * pointers into it stay good. The last functions turn one numbering into another, with a fallback
 * for unknown numbers.
 */
#include "shell/CommandTable.h"

// Starts from a default CommandUpdate and sets only what the rule governs, so None returns the
// defaults and the pane rules leave enabled alone.
CommandUpdate EvaluateUpdateRule(UpdateRule rule, const CommandState& s) {
    CommandUpdate u;
    // The common condition: a document is open and no build is running. Most rules only narrow it
    // further.
    const bool r = s.hasDocument && !s.building;
    switch (rule) {
    case UpdateRule::None: break;
    case UpdateRule::R: u.enabled = r; break;
    case UpdateRule::RModified: u.enabled = r && s.modified; break;
    // One undo entry is not enough, while one redo entry is: undoCount 1 leaves Undo off,
    // redoCount 1 turns Redo on.
    case UpdateRule::Undo: u.enabled = r && s.undoCount > 1; break;
    case UpdateRule::Redo: u.enabled = r && s.redoCount >= 1; break;
    // Cannot build on r, which is false during a build.
    case UpdateRule::WhileBuild: u.enabled = s.building; break;
    case UpdateRule::TasksPane: u.checkable = true; u.checked = s.tasksShown; break;
    case UpdateRule::OutputPane: u.checkable = true; u.checked = s.outputShown; break;
    case UpdateRule::StatusBar: u.checkable = true; u.checked = s.statusBarShown; break;
    case UpdateRule::PreviousTab: u.enabled = r && s.hasTabbedView && s.currentTab > 0; break;
    case UpdateRule::NextTab:
        // The test against 0 matters when no tab is current: with tabCount 3, a currentTab of -1
        // would otherwise pass -1 < 2. Tab 2, the last, fails 2 < 2.
        u.enabled = r && s.hasTabbedView && s.currentTab >= 0 && s.currentTab < s.tabCount - 1;
        break;
    // The check mark follows filterOn even while the command is disabled.
    case UpdateRule::Filter: u.enabled = r; u.checkable = true; u.checked = s.filterOn; break;
    }
    return u;
}

const std::vector<CommandInfo>& GetCommandTable() {
    using R = UpdateRule;
    // A text may hold two parts split by a line feed; CommandMenuText and CommandTooltip decide
    // which part is shown. The RecentFirst row stands for the whole range of recent-file ids.
    static const std::vector<CommandInfo> table = {
        {cmd::FileNew, "&New Project", R::R},
        {cmd::FileOpen, "&Open...", R::R},
        {cmd::FileSave, "&Save", R::RModified},
        {cmd::FileSaveAs, "Save &As...", R::R},
        {cmd::ProjectFileProperties, "P&roperties...", R::R},
        {cmd::RecentFirst, "Recent File", R::R},
        {cmd::AppExit, "E&xit", R::R},
        {cmd::Undo, "&Undo", R::Undo},
        {cmd::Redo, "&Redo", R::Redo},
        {cmd::Preferences, "Pre&ferences...", R::R},
        {cmd::AddVersion, "&Add...", R::R},
        {cmd::RemoveVersion, "&Remove", R::R},
        {cmd::RenameVersion, "R&ename...", R::R},
        {cmd::DuplicateVersion, "&Duplicate", R::R},
        {cmd::OrganizeVersions, "&Organize...", R::R},
        {cmd::ProjectSettings, "&Settings...", R::R},
        {cmd::ProjectSettingsTool,
         "Change general project settings, log files, system requirements\nProject Settings", R::R},
        {cmd::Resources, "&Resources...", R::R},
        {cmd::Screens, "Scree&ns...", R::R},
        {cmd::Actions, "Ac&tions...", R::R},
        {cmd::Languages, "&Languages...", R::R},
        {cmd::Build, "&Build", R::R},
        {cmd::StopBuild, "S&top Build", R::WhileBuild},
        {cmd::BuildSettings, "&Settings...", R::R},
        {cmd::ViewToolbar, "&Toolbar", R::None},
        {cmd::ToggleTasks, "Ta&sks", R::TasksPane},
        {cmd::ToggleOutput, "&Output", R::OutputPane},
        {cmd::PreviousTab, "&Previous Tab", R::PreviousTab},
        {cmd::NextTab, "&Next Tab", R::NextTab},
        {cmd::Columns, "&Columns...", R::None},
        {cmd::FiltersManager, "&Filters...", R::R},
        {cmd::EditFilters, "Edit filters\nFilters...", R::R},
        {cmd::ToggleFilter, "Apply/Remove current filter", R::Filter},
        {cmd::FilterCombo, "Filter:", R::R},
        {cmd::Refresh, "&Refresh", R::None},
        {cmd::ProjectReport, "&Project Report...", R::R},
        {cmd::Customize, "C&ustomize...", R::None},
        {cmd::AssignShortcuts, "Assign shortcut keyboard commands to menu items\nAssign Shortcuts", R::None},
        {cmd::CustomizeAppearance, "Customize application appearance, toolbars, and menus\n&Customize...",
         R::None},
        {cmd::HelpContents, "Quorvane &Help", R::None},
        {cmd::UsersGuide, "Quorvane &User's Guide", R::None},
        {cmd::WhatsNew, "&What's New?", R::None},
        {cmd::CheckForUpdate, "&Check for Update", R::None},
        {cmd::ConfigureRuntimes, "Run the Runtime Module Configuration utility\nConfigure Runtimes", R::None},
        {cmd::About, "&About Quorvane...", R::None},
        {32957, "Base Folders", R::R},
        {32955, "Build Settings", R::R},
        {32794, "Packages", R::R},
        {32786, "Dependencies", R::R},
        {32781, "Uninstall Settings", R::R},
        {32954, "Appearance", R::R},
        {32951, "", R::R},
        // The file list view's commands, shown in the frame's menus.
        {cmd::AddFiles, "Add &Files...", R::R},
        {cmd::AddReference, "Add R&eference...", R::R},
        {cmd::SetKeyfile, "&Set Keyfile", R::R},
        {cmd::ClearKeyfile, "&Clear Keyfile", R::R},
        {cmd::FileProperties, "File Prop&erties...", R::R},
        {cmd::Cut, "Cu&t", R::R},
        {cmd::Copy, "&Copy", R::R},
        {cmd::Paste, "&Paste", R::R},
        {cmd::Delete, "&Delete", R::R},
        {cmd::SelectAll, "&Select All", R::R},
        {cmd::SelectInverse, "Select &Inverse", R::R},
        {cmd::CalculateCrc, "&Calculate CRC...", R::R},
        {cmd::CalculateMd5, "Ca&lculate MD5...", R::R},
        {cmd::OpenSelectedFile, "&Open Selected File", R::R},
        {cmd::ViewStatusBar, "&Status Bar", R::StatusBar},
    };
    return table;
}

// Returns null for an id without a row, so callers must test the result.
const CommandInfo* FindCommand(int32_t id) {
    // Any id of the recent-file range shares one row, so the returned info.id is RecentFirst and
    // not the id asked for.
    if (id >= cmd::RecentFirst && id <= cmd::RecentLast) id = cmd::RecentFirst;
    for (const CommandInfo& info : GetCommandTable())
        if (info.id == id) return &info;
    return nullptr;
}

std::string CommandMenuText(const CommandInfo& info) {
    const std::string text = info.text;
    const size_t lf = text.find('\n');
    // The part after the line feed is the caption: "Edit filters\nFilters..." gives "Filters...".
    // A text without one is used whole, with its & marks.
    return lf == std::string::npos ? text : text.substr(lf + 1);
}

std::string CommandTooltip(const CommandInfo& info) {
    const std::string text = info.text;
    const size_t lf = text.find('\n');
    // For these two commands the second part is the menu caption, so their tooltip comes from the
    // first part. For the others it is a short title, returned as it stands: ProjectSettingsTool
    // gives "Project Settings".
    if (lf != std::string::npos && info.id != cmd::EditFilters && info.id != cmd::CustomizeAppearance)
        return text.substr(lf + 1);
    // A caption becomes a tooltip by losing its & marks and its closing dots: "Save &As..." gives
    // "Save As".
    std::string plain = lf == std::string::npos ? text : text.substr(0, lf);
    std::string out;
    // Every & is dropped, so a doubled one meant as a literal character would vanish too.
    for (char c : plain)
        if (c != '&') out += c;
    // The size test keeps a text of nothing but "..." from ending up empty.
    if (out.size() > 3 && out.compare(out.size() - 3, 3, "...") == 0) out.resize(out.size() - 3);
    return out;
}

namespace {

MenuItemSpec Item(int32_t id) {
    MenuItemSpec item;
    item.id = id;
    // An id without a table row still makes an item, but with no caption set.
    if (const CommandInfo* info = FindCommand(id)) item.text = CommandMenuText(*info);
    return item;
}
// A separator is a spec with nothing filled in. Popup sets no id either, so its text and items are
// what tell the two apart.
MenuItemSpec Sep() { return {}; }
MenuItemSpec Popup(const char* text, std::vector<MenuItemSpec> items) {
    MenuItemSpec popup;
    popup.text = text;
    popup.items = std::move(items);
    return popup;
}

} // namespace

const std::vector<MenuItemSpec>& GetMainMenu() {
    // Built on the first call, when each Item looks up its caption. The command table is a
    // function static as well, so it is ready by then whatever the order of start-up.
    static const std::vector<MenuItemSpec> menu = {
        Popup("&File", {Item(cmd::FileNew), Item(cmd::FileOpen), Item(cmd::FileSave), Item(cmd::FileSaveAs), Sep(),
                        Item(cmd::ProjectFileProperties), Sep(), Item(cmd::RecentFirst), Sep(),
                        Item(cmd::AppExit)}),
        Popup("&Edit", {Item(cmd::Undo), Item(cmd::Redo), Sep(), Item(cmd::Cut), Item(cmd::Copy), Item(cmd::Paste),
                        Item(cmd::Delete), Sep(), Item(cmd::SelectAll), Item(cmd::SelectInverse), Sep(),
                        Item(cmd::Preferences)}),
        Popup("Ver&sions", {Item(cmd::AddVersion), Item(cmd::RemoveVersion), Item(cmd::RenameVersion),
                            Item(cmd::DuplicateVersion), Item(cmd::OrganizeVersions), Sep(), Item(cmd::AddFiles),
                            Item(cmd::AddReference), Item(cmd::SetKeyfile), Item(cmd::ClearKeyfile), Sep(),
                            Item(cmd::FileProperties)}),
        Popup("&Project", {Item(cmd::ProjectSettings), Item(cmd::Resources), Item(cmd::Screens),
                           Item(cmd::Actions), Sep(), Item(cmd::Languages)}),
        Popup("Pu&blish", {Item(cmd::Build), Item(cmd::StopBuild), Sep(), Item(cmd::BuildSettings)}),
        Popup("&View", {Popup("&Toolbars", {Item(cmd::ViewToolbar)}), Item(cmd::ViewStatusBar),
                        Item(cmd::ToggleTasks), Item(cmd::ToggleOutput), Sep(), Item(cmd::PreviousTab),
                        Item(cmd::NextTab), Sep(), Item(cmd::Columns), Item(cmd::FiltersManager),
                        Item(cmd::Refresh)}),
        Popup("&Tools", {Item(cmd::ProjectReport), Sep(), Item(cmd::CalculateCrc), Item(cmd::CalculateMd5),
                         Item(cmd::OpenSelectedFile), Sep(), Item(cmd::Customize)}),
        Popup("&Help", {Item(cmd::HelpContents), Item(cmd::UsersGuide), Item(cmd::WhatsNew), Sep(),
                        Item(cmd::CheckForUpdate), Sep(), Item(cmd::About)}),
    };
    return menu;
}

const std::vector<MenuItemSpec>& GetVersionTabMenu() {
    // Uses the same ids as the Versions menu, so captions and update rules are shared and only the
    // selection and order are kept here.
    static const std::vector<MenuItemSpec> menu = {Item(cmd::AddVersion), Item(cmd::RemoveVersion),
                                                   Item(cmd::RenameVersion), Item(cmd::DuplicateVersion), Sep(),
                                                   Item(cmd::OrganizeVersions)};
    return menu;
}

const std::vector<ToolbarSpec>& GetToolbars() {
    // An id of 0 marks a gap between buttons; ToolbarImageIndex leaves it out of its count.
    static const std::vector<ToolbarSpec> bars = {
        {"Standard", {cmd::FileNew, cmd::FileOpen, cmd::FileSave, 0, cmd::Undo, cmd::Redo}, true, 249, 24},
        {"Versions",
         {cmd::AddVersion, cmd::RemoveVersion, cmd::RenameVersion, 0, cmd::AddFiles, cmd::Delete,
          cmd::FileProperties, 0, cmd::SetKeyfile, cmd::ClearKeyfile},
         true, 278, 24},
        {"Common",
         {cmd::ProjectSettingsTool, cmd::Resources, cmd::Screens, cmd::Actions, cmd::Languages, 0, cmd::Build, 0,
          cmd::HelpContents, cmd::UsersGuide},
         true, 277, 24},
        {"Filters", {cmd::FilterCombo, 0, cmd::ToggleFilter, cmd::EditFilters}, false, 269, 16},
    };
    return bars;
}

int32_t ToolbarImageIndex(const ToolbarSpec& bar, int32_t id) {
    // Counts buttons only. In Standard, Undo is at position 4 of the ids but gets index 3, because
    // the 0 before it is skipped. Adding or removing a button shifts the index of all those after
    // it.
    int32_t index = 0;
    for (int32_t button : bar.ids) {
        // Tested before the comparison, so asking for id 0 gives -1 and never an index.
        if (button == 0) continue;
        if (button == id) return index;
        ++index;
    }
    return -1;
}

const std::vector<TaskGroupSpec>& GetTaskGroups() {
    // The last number of an item is written out and not derived from its position: the numbers run
    // from 0 to 18 across the groups, then go on at 22. Ids are not in order either, as 40013
    // follows 40015.
    static const std::vector<TaskGroupSpec> groups = {
        {40048, "Versions",
         {{40049, "Add Version", 0}, {40050, "Remove Version", 1}, {40051, "Rename Version", 2},
          {40052, "Duplicate Version", 3}, {40053, "Organize Versions", 4}}},
        {40011, "Files",
         {{40012, "Add Files", 5}, {40014, "Remove Files", 6}, {40015, "Edit Properties", 7},
          {40013, "Add Reference", 8}, {40054, "Set Keyfile", 9}, {40055, "Clear Keyfile", 10}}},
        {40066, "Project",
         {{40067, "Settings", 11}, {40068, "Resources", 12}, {40069, "Screens", 13}, {40070, "Actions", 14},
          {40023, "Languages", 15}}},
        // The maker's web items are left out.
        {40057, "Help",
         {{40058, "Help Contents", 16}, {40059, "Scripting Guide", 17}, {40060, "User's Guide", 18},
          {40064, "Check for Update", 22}, {40065, "About", 23}}},
    };
    return groups;
}

// The key contains the id, as in "Group40048" for Versions, so a changed group id also changes its
// key.
std::string TaskGroupKey(int32_t groupId) { return "Group" + std::to_string(groupId); }

// 3 is the result for unknown numbers, so the known ones step over it: 3 gives 2 and 4 gives 4,
// while 0 or 5 gives 3.
int32_t MapPaintTheme(int32_t p) {
    switch (p) {
    case 1: return 0;
    case 2: return 1;
    case 3: return 2;
    case 4: return 4;
    default: return 3;
    }
}

// Here too 3 is kept for unknown numbers: 1 and 2 map to themselves, and 3 to 8 move up by one, so
// 3 gives 4 and 8 gives 9.
int32_t MapDockingPaneTheme(int32_t p) {
    switch (p) {
    case 1: return 1;
    case 2: return 2;
    case 3: return 4;
    case 4: return 5;
    case 5: return 6;
    case 6: return 7;
    case 7: return 8;
    case 8: return 9;
    default: return 3;
    }
}

int32_t MapTaskPanelTheme(int32_t p) {
    // Indexed by p itself, so entry 0 only fills the place and is not read. The order is
    // irregular: 3 gives 4, but 4 gives 1.
    static const int32_t map[] = {2, 0, 3, 4, 1, 5, 7, 8, 9, 10, 11, 12};
    // The upper bound is the table's last index and must grow with it; 0, 12 and negative numbers
    // give 2.
    return p >= 1 && p <= 11 ? map[p] : 2;
}

// 1 gives 0 and 2 gives 1; everything else, 0 and negative numbers included, gives 2.
int32_t MapTaskPanelAnimation(int32_t p) { return p == 1 ? 0 : p == 2 ? 1 : 2; }
