/*
 * Ties together three sets of numbers: the script editor's menu commands, the editor's own
 * commands and the commands registered with it. One table leads from a registered id to the menu
 * command it runs, another from a menu command to the editor command whose hot key it shows, and
 * both lookups answer 0 when nothing matches. The context menu is built anew on each call from
 * fixed texts and the code templates. Building it also writes command ids into the templates, so
 * that a chosen id can be matched to its template afterwards.
 */
#include "scripting/ScriptEditorMenus.h"

#include "scripting/CodeEditorControl.h"
#include "scripting/CodeTemplate.h"

#include <iterator>

namespace {

// Callers get the rows in this order. Each row needs a nonzero menu command, because
// MenuCommandOfRegistered answers 0 for an id it does not know.
const ScriptEditorRegistration kRegistrations[] = {
    {kRegEditAction, "Edit Action", "Edit the currently selected action", kMenuEditAction},
    {kRegSyntaxCheck, "Syntax Check", "Perform a syntax check on the script", kMenuSyntaxCheck},
    {kRegToggleDoubleClick, "Toggle Double-click Edit",
     "Toggle whether double-clicking an action opens the action editor", kMenuDoubleClickEdit},
    {kRegImportRegistry, "Import Registry Values", "Import Registry values to actions", kMenuImportRegistry},
    {kRegImportRegFile, "Import .REG File", "Import a .REG file to actions", kMenuImportRegFile},
    {kRegImportScript, "Import Script", "Import script from a file", kMenuImportScript},
    {kRegExportScript, "Export Script", "Export script to a file", kMenuExportScript},
    {kRegPrint, "Print", "Print the script", kMenuPrintScript},
    {kRegInsertVariable, "Insert Variable", "Insert a variable into the script", kMenuInsertVariable},
    {kRegInsertFilePath, "Insert File Path", "Insert a file path into the script", kMenuInsertFilePath},
    {kRegInsertFolderPath, "Insert Folder Path", "Insert a folder reference into the script", kMenuInsertFolderPath},
    {kRegActionWizard, "Action Wizard", "Insert a new action using the Action Wizard", kMenuActionWizard},
    {kRegInsertReference, "Insert Reference", "Insert a file reference from the files in your project",
     kMenuInsertFileReference},
};

struct MenuToEditor {
    int32_t menu;
    int32_t editor;
};
// The editor side mixes kCmd commands with registered kReg ones, since hot keys are looked up the
// same way for both. A menu command without a row, such as kMenuGlobalFunctions, resolves to 0 and
// shows no shortcut. The macro commands have no rows because EditorCommandOfMenu computes them.
const MenuToEditor kMenuToEditor[] = {
    {kMenuInsertVariable, kRegInsertVariable}, {kMenuInsertFileReference, kRegInsertReference},
    {kMenuToggleBookmark, kCmdBookmarkToggle}, {kMenuPreviousBookmark, kCmdBookmarkPrevious},
    {kMenuNextBookmark, kCmdBookmarkNext}, {kMenuClearBookmarks, kCmdBookmarkClear},
    {kMenuFirstBookmark, kCmdBookmarkFirst}, {kMenuLastBookmark, kCmdBookmarkLast},
    {kMenuRecordMacro, kCmdRecordMacro}, {kMenuImportRegistry, kRegImportRegistry},
    {kMenuSyntaxCheck, kRegSyntaxCheck}, {kMenuImportRegFile, kRegImportRegFile},
    {kMenuDelete, kCmdDelete}, {kMenuSelectAll, kCmdSelectAll}, {kMenuCut, kCmdCut}, {kMenuCopy, kCmdCopy},
    {kMenuPaste, kCmdPaste}, {kMenuFind, kCmdFind}, {kMenuReplace, kCmdReplace},
    {kMenuShowWhitespace, kCmdToggleWhitespace}, {kMenuUndo, kCmdUndo}, {kMenuRedo, kCmdRedo},
    {kMenuImportScript, kRegImportScript}, {kMenuExportScript, kRegExportScript},
    {kMenuPrintScript, kRegPrint}, {kMenuEditorSettings, kCmdSettings}, {kMenuEditAction, kRegEditAction},
    {kMenuActionWizard, kRegActionWizard}, {kMenuInsertFilePath, kRegInsertFilePath},
    {kMenuInsertFolderPath, kRegInsertFolderPath},
};

ScriptEditorMenuItem Item(const char* text, int32_t command) {
    ScriptEditorMenuItem item;
    item.Text = text;
    item.Command = command;
    return item;
}
// A default item has no text, no command and Popup false, which is what IsSeparator tests for.
ScriptEditorMenuItem Separator() { return {}; }
// The Popup flag, not the entries, makes this a pop-up: with no items it is still one, and it is
// not taken for a separator.
ScriptEditorMenuItem Popup(const char* text, std::vector<ScriptEditorMenuItem> items = {}) {
    ScriptEditorMenuItem item;
    item.Text = text;
    item.Popup = true;
    item.Items = std::move(items);
    return item;
}

} // namespace

// The table is static, so the pointer stays valid for the whole run and the caller must not free
// it.
const ScriptEditorRegistration* ScriptEditorRegistrations(size_t& count) {
    count = std::size(kRegistrations);
    return kRegistrations;
}

int32_t MenuCommandOfRegistered(int32_t id) {
    for (const ScriptEditorRegistration& r : kRegistrations)
        if (r.Id == id) return r.MenuCommand;
    return 0;
}

int32_t EditorCommandOfMenu(int32_t menuCommand) {
    // Both macro ranges must stay consecutive and in the same order, as only the offset is carried
    // over: 32998 is 2 past kMenuPlayMacro1, so it gives kCmdPlayMacro1 + 2, the third macro.
    if (menuCommand >= kMenuPlayMacro1 && menuCommand <= kMenuPlayMacro10)
        return kCmdPlayMacro1 + (menuCommand - kMenuPlayMacro1);
    for (const MenuToEditor& m : kMenuToEditor)
        if (m.menu == menuCommand) return m.editor;
    return 0;
}

std::string MenuShortcutText(const ICodeEditorControl& control, int32_t menuCommand) {
    const int32_t command = EditorCommandOfMenu(menuCommand);
    if (!command) return {};
    const std::vector<CodeEditorHotKey> keys = control.GetHotKeys(command);
    if (keys.empty()) return {};
    // Only the first hot key is shown, even when the command has several. The tab is what Windows
    // menus use to set the shortcut apart from the entry's text, so it is left out when there is
    // no key text to follow it.
    const std::string text = HotKeyText(keys.front());
    return text.empty() ? std::string() : "\t" + text;
}

std::string MenuTextWithoutMarks(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A single mark is dropped and a doubled one stands for a literal ampersand: "Cu&t"
        // becomes "Cut" and "A && B" becomes "A & B". The ++i steps over the second mark of a pair
        // so that it is not read as a new one. A lone mark at the end is dropped too.
        if (text[i] == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&') out += text[++i];
            continue;
        }
        out += text[i];
    }
    return out;
}

ScriptEditorMenuItem BuildScriptEditorContextMenu(CCodeTemplateList* templates) {
    std::vector<ScriptEditorMenuItem> quick;
    if (templates) {
        // Property tables take their own range, so that no two templates
        // share an id.
        int32_t id = kMenuFirstQuickScript, tableId = kMenuFirstPropertyTable;
        // Every template gets a CommandId here, replacing whatever it held. The numbers follow
        // list order, so they can change when the list does and hold only until the next
        // numbering.
        for (const auto& t : templates->GetTemplates()) {
            if (t->PropertyTable) {
                // Property tables are numbered but not put into this menu. The range takes 501 of
                // them, 30000 to 30500; later ones get 0, which IsCodeTemplateCommand rejects.
                t->CommandId = tableId <= kMenuLastPropertyTable ? tableId++ : 0;
                continue;
            }
            // Quick scripts beyond 20500 get 0 and stay out of the menu, so their ids never run on
            // into other commands. The loop goes on, because property tables may still follow.
            if (id > kMenuLastQuickScript) {
                t->CommandId = 0;
                continue;
            }
            t->CommandId = id;
            quick.push_back(Item(t->Name.c_str(), id++));
        }
    }
    std::vector<ScriptEditorMenuItem> macros = {Item("&Record", kMenuRecordMacro), Separator()};
    for (int i = 0; i < 10; ++i) {
        // The ids come from adding i, so i = 9 gives 33005, which is kMenuPlayMacro10. The text is
        // set afterwards because it is put together at run time, while Item takes a plain
        // character pointer.
        ScriptEditorMenuItem play = Item("", kMenuPlayMacro1 + i);
        play.Text = "Play Macro &" + std::to_string(i + 1);
        macros.push_back(play);
    }
    // EmbeddedEditorPopup is declared to find Bookmarks, Macros and Advanced by their texts with
    // the marks ignored, so renaming one of these affects that lookup as well. Editor Settings
    // stands both under Advanced and at the end, with the same command.
    return Popup("R-Click",
                 {
                     Item("&Action Wizard...", kMenuActionWizard),
                     Item("&Edit Action...", kMenuEditAction),
                     Popup("&Insert", {Item("Variable...", kMenuInsertVariable), Item("File Path...", kMenuInsertFilePath),
                                       Item("Folder Path...", kMenuInsertFolderPath),
                                       Item("File Reference...", kMenuInsertFileReference)}),
                     Popup("&Quick Scripts", std::move(quick)),
                     Separator(),
                     Item("Cu&t", kMenuCut),
                     Item("&Copy", kMenuCopy),
                     Item("&Paste", kMenuPaste),
                     Item("&Delete", kMenuDelete),
                     Separator(),
                     Item("Select &All", kMenuSelectAll),
                     Separator(),
                     Item("&Undo", kMenuUndo),
                     Item("Re&do", kMenuRedo),
                     Separator(),
                     Item("&Find...", kMenuFind),
                     Item("Re&place...", kMenuReplace),
                     Separator(),
                     Popup("Bookmarks", {Item("&Toggle Bookmark", kMenuToggleBookmark),
                                         Item("&Clear All", kMenuClearBookmarks), Separator(),
                                         Item("&Previous", kMenuPreviousBookmark), Item("&Next", kMenuNextBookmark),
                                         Item("&First", kMenuFirstBookmark), Item("&Last", kMenuLastBookmark)}),
                     Popup("Macros", std::move(macros)),
                     Popup("Ad&vanced",
                           {Item("Synta&x Check", kMenuSyntaxCheck), Item("&Double-click Edit", kMenuDoubleClickEdit),
                            Item("Show &Whitespace", kMenuShowWhitespace), Separator(),
                            Item("Import &Registry Values...", kMenuImportRegistry),
                            Item("I&mport .REG File...", kMenuImportRegFile), Separator(),
                            Item("&Import...", kMenuImportScript), Item("&Export...", kMenuExportScript),
                            Item("&Print...", kMenuPrintScript), Separator(),
                            Item("Global &Functions...", kMenuGlobalFunctions),
                            Item("Editor &Settings...", kMenuEditorSettings)}),
                     Separator(),
                     Item("&Editor Settings...", kMenuEditorSettings),
                 });
}
