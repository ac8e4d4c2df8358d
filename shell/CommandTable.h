#pragma once
// The main window's commands as data: ids, texts and the rule that enables
// (and checks) each; the main menu's layout; the Tasks pane's groups; and
// the look numbers of the preferences. The windows build their menus,
// toolbars and update handlers from these tables.

#include "controls/CommandItemIds.h"

#include <cstdint>
#include <string>
#include <vector>

namespace cmd {
enum : int32_t {
    FileNew = 57600, FileOpen = 57601, FileSave = 57603, FileSaveAs = 57604, ProjectFileProperties = 32887,
    RecentFirst = 57616, RecentLast = 57631, AppExit = 57665,
    Undo = 57643, Redo = 57644, Preferences = 32785,
    Cut = 57635, Copy = 57634, Paste = 57637, Delete = 32774, SelectAll = 32809, SelectInverse = 32953,
    AddVersion = 33092, RemoveVersion = 33093, RenameVersion = 33094, DuplicateVersion = 33096,
    OrganizeVersions = 33095,
    AddFiles = 32773, AddReference = 32952, SetKeyfile = 33097, ClearKeyfile = 33098, FileProperties = 32775,
    ProjectSettings = 32886, ProjectSettingsTool = 32779, Resources = 33104, Screens = 32783, Actions = 32862,
    Languages = 33038,
    Build = 32777, StopBuild = 33035, BuildSettings = 33044,
    ViewToolbar = 59392, ViewStatusBar = 59393, ToggleTasks = 32778, ToggleOutput = 33036,
    PreviousTab = 33100, NextTab = 33099, Columns = 32958, FiltersManager = 33047, EditFilters = 33051,
    ToggleFilter = 33053, FilterCombo = 33050, Refresh = 32837,
    ProjectReport = 32805, CalculateCrc = 32947, CalculateMd5 = 33101, OpenSelectedFile = 32892,
    Customize = 32813, AssignShortcuts = 32814, CustomizeAppearance = 35001,
    HelpContents = 32816, UsersGuide = 32948, WhatsNew = 33242, CheckForUpdate = 32835,
    ConfigureRuntimes = 32842, About = 57664,
};
// Panes and windows of the frame.
enum : int32_t {
    OutputPane = 40002, TasksPane = 40010, TaskPanel = 8872, OutputLog = 9000,
    StatusBar = 59393, StatusSize = 59142, StatusItems = 59144,
};
} // namespace cmd


// How a command is enabled and checked.
enum class UpdateRule {
    None,         // always enabled
    R,            // a document and no build
    RModified,    // R and the project is modified
    Undo,         // R and more than one undo snapshot
    Redo,         // R and at least one redo snapshot
    WhileBuild,   // exactly while a build runs
    TasksPane,    // always enabled; checked while the Tasks pane shows
    OutputPane,   // always enabled; checked while the Output pane shows
    StatusBar,    // always enabled; checked while the status bar shows
    PreviousTab,  // R, tabs, and the current tab is not the first
    NextTab,      // R, tabs, and the current tab is not the last
    Filter,       // R; checked while filtering is on
};

// What the rules read.
struct CommandState {
    bool hasDocument = false;
    bool building = false;
    bool modified = false;
    size_t undoCount = 0;
    size_t redoCount = 0;
    bool tasksShown = false;
    bool outputShown = false;
    bool statusBarShown = false;
    bool hasTabbedView = false;
    int32_t currentTab = -1;
    int32_t tabCount = 0;
    bool filterOn = false;
};

struct CommandUpdate {
    bool enabled = true;
    bool checkable = false;
    bool checked = false;
};

CommandUpdate EvaluateUpdateRule(UpdateRule rule, const CommandState& state);

struct CommandInfo {
    int32_t id;
    const char* text;  // menu text, or "prompt\ntooltip"
    UpdateRule rule;
};

// The frame's commands in table order; the recent-file range is one entry
// (RecentFirst).
const std::vector<CommandInfo>& GetCommandTable();
// The entry of an id (the recent-file range by its first id); nullptr for
// an id the frame does not handle.
const CommandInfo* FindCommand(int32_t id);
// The menu text of a command: the text before a line feed, or the text
// after it for a "prompt\ntooltip" entry.
std::string CommandMenuText(const CommandInfo& info);
// The tooltip: the text after the line feed, else the menu text without
// its '&' and "...".
std::string CommandTooltip(const CommandInfo& info);

// One item of a menu: a command, a separator (id 0, no text), a popup
// (id 0, text and items) or the recent-file list (RecentFirst).
struct MenuItemSpec {
    int32_t id = 0;
    std::string text;
    std::vector<MenuItemSpec> items;
};
// Menu 128 in order.
const std::vector<MenuItemSpec>& GetMainMenu();
// The tab menu ("VERSIONS_TABS"): Add, Remove, Rename, Duplicate, a
// separator, Organize.
const std::vector<MenuItemSpec>& GetVersionTabMenu();

// Toolbars: their name and their buttons in order (0 a separator), and
// the picture strip of their buttons (one square image per button, the
// separators left out) with the images' size.
struct ToolbarSpec {
    const char* name;
    std::vector<int32_t> ids;
    bool shownAtFirst;
    int32_t bitmap = 0;
    int32_t imageSize = 16;
};
const std::vector<ToolbarSpec>& GetToolbars();
// The button's image in its toolbar's strip; -1 when the id is not a
// button of that toolbar.
int32_t ToolbarImageIndex(const ToolbarSpec& bar, int32_t id);

// The picture strips of the Tasks pane (by the items' image numbers) and
// of the status bar (SIZE, then ITEMS), 16x16 on light grey.
constexpr int32_t kTaskPanelBitmap = 251;
constexpr int32_t kStatusBitmap = 684;

// The Tasks pane.
struct TaskItemSpec {
    int32_t id;
    const char* text;
    int32_t image;
};
struct TaskGroupSpec {
    int32_t id;
    const char* caption;
    std::vector<TaskItemSpec> items;
};
const std::vector<TaskGroupSpec>& GetTaskGroups();
// "Group%d" of the group.
std::string TaskGroupKey(int32_t groupId);

// The look preferences as the panes' theme numbers.
int32_t MapPaintTheme(int32_t preference);
int32_t MapDockingPaneTheme(int32_t preference);
int32_t MapTaskPanelTheme(int32_t preference);
int32_t MapTaskPanelAnimation(int32_t preference);
