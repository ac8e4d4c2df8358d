#pragma once
// The script editor's menu commands: their ids, the registered editor
// commands that run them, the editor commands whose hot keys they show, and
// the context menu.

#include "scripting/ScriptEditorServices.h"

#include <cstdint>
#include <string>

class ICodeEditorControl;
class CCodeTemplateList;

enum ScriptEditorMenuCommand : int32_t {
    kMenuInsertVariable = 32834,
    kMenuInsertFileReference = 32885,
    kMenuToggleBookmark = 32989,
    kMenuPreviousBookmark = 32990,
    kMenuNextBookmark = 32991,
    kMenuClearBookmarks = 32992,
    kMenuFirstBookmark = 32993,
    kMenuLastBookmark = 32994,
    kMenuRecordMacro = 32995,
    kMenuPlayMacro1 = 32996,  // to 33005 for macro 10
    kMenuPlayMacro10 = 33005,
    kMenuImportRegistry = 33080,
    kMenuSyntaxCheck = 33088,
    kMenuImportRegFile = 33089,
    kMenuDelete = 33107,
    kMenuSelectAll = 33108,
    kMenuCut = 33163,
    kMenuCopy = 33164,
    kMenuPaste = 33165,
    kMenuFind = 33166,
    kMenuReplace = 33167,
    kMenuShowWhitespace = 33168,
    kMenuLowerCase = 33169,
    kMenuUpperCase = 33170,
    kMenuUndo = 33171,
    kMenuRedo = 33172,
    kMenuImportScript = 33193,
    kMenuExportScript = 33194,
    kMenuPrintScript = 33195,
    kMenuGlobalFunctions = 33196,
    kMenuEditorSettings = 33197,
    kMenuEditAction = 33200,
    kMenuActionWizard = 33218,
    kMenuDoubleClickEdit = 33239,
    kMenuInsertFilePath = 33240,
    kMenuInsertFolderPath = 33241,
    kMenuFirstQuickScript = 20000,
    kMenuLastQuickScript = 20500,
    kMenuFirstPropertyTable = 30000,
    kMenuLastPropertyTable = 30500,
};

// The registered editor commands 1001 to 1013.
enum ScriptEditorRegisteredCommand : int32_t {
    kRegEditAction = 1001, kRegSyntaxCheck, kRegToggleDoubleClick, kRegImportRegistry, kRegImportRegFile,
    kRegImportScript, kRegExportScript, kRegPrint, kRegInsertVariable, kRegInsertFilePath,
    kRegInsertFolderPath, kRegActionWizard, kRegInsertReference,
};

struct ScriptEditorRegistration {
    int32_t Id;
    const char* Name;
    const char* Description;
    int32_t MenuCommand;
};
// The registered commands in their order of registration.
const ScriptEditorRegistration* ScriptEditorRegistrations(size_t& count);
// The menu command a registered command runs; 0 for an unknown id.
int32_t MenuCommandOfRegistered(int32_t id);

// The editor command whose first hot key a menu command shows; 0 for none.
int32_t EditorCommandOfMenu(int32_t menuCommand);
// "\t" and the hot-key text of that command's first hot key; empty when the
// command has none.
std::string MenuShortcutText(const ICodeEditorControl& control, int32_t menuCommand);

inline bool IsCodeTemplateCommand(int32_t id) {
    return (id >= kMenuFirstQuickScript && id <= kMenuLastQuickScript) ||
           (id >= kMenuFirstPropertyTable && id <= kMenuLastPropertyTable);
}

// Menu texts compare without their "&" marks.
std::string MenuTextWithoutMarks(const std::string& text);

// The context menu ("R-Click") with its named pop-ups filled: commands
// without states or shortcuts. Quick Scripts holds the templates without
// PropertyTable, numbered from 20000 on; the property tables are numbered
// from 30000 on (each template's CommandId is set). templates may be null.
ScriptEditorMenuItem BuildScriptEditorContextMenu(CCodeTemplateList* templates);
