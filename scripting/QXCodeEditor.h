#pragma once
// The Lua script editor: sets its control up for Lua, keeps its own copies
// of the action catalogue, constants and global variables, and answers
// what the control reports: typed characters and keys (member lists, the
// completion tip and the call tip), list choices, registered commands, the
// context menu, dropped files. Its commands edit action calls on their
// line, check the syntax, import and export the script, insert variables,
// paths, file references, code templates and registry contents.
//
// Dialogs, pickers and prompts go through the services given and the
// process's services facade; nothing here shows a window itself.

#include "scripting/ActionCallParser.h"
#include "scripting/ActionTemplateList.h"
#include "scripting/CodeCompletion.h"
#include "scripting/CodeEditorControl.h"
#include "scripting/RegFileImporter.h"
#include "scripting/ScriptEditorMenus.h"
#include "scripting/ScriptEditorServices.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CQXCodeEditor : public ICodeEditorListener, public IScriptInsertTarget {
public:
    static constexpr const char* kQuickHelpTip = "Tip: Press Ctrl+Space to view a list of all available actions.";
    static constexpr const char* kGeneralHelpTopic = "ACTION_EDITOR_GENERAL";

    // Listens to the control from here on; both outlive the editor.
    CQXCodeEditor(ICodeEditorControl& control, IScriptEditorServices& services);
    ~CQXCodeEditor() override;
    CQXCodeEditor(const CQXCodeEditor&) = delete;
    CQXCodeEditor& operator=(const CQXCodeEditor&) = delete;

    ICodeEditorControl& Control() { return m_control; }

    // ---- set-up by the host, in this order
    void SetUpLua();
    void SetHelpCallback(ScriptActionHelp help) { m_help = std::move(help); }
    // Copies every template; false when given none.
    bool LoadActionTemplates(const CActionTemplateList* catalogue);
    void ClearActionTemplates() { m_templates.RemoveAll(); }
    void AddConstant(const std::string& name, const std::string& text) { m_constants.push_back({name, text}); }
    void AddConstants(const std::vector<CodeListEntry>& list);
    void ClearConstants() { m_constants.clear(); }
    void AddGlobalVariable(const std::string& name, const std::string& text) { m_globals.push_back({name, text}); }
    void AddGlobalVariables(const std::vector<CodeListEntry>& list);
    void ClearGlobalVariables() { m_globals.clear(); }
    void BuildWordLists() { m_completion.BuildWordLists(); }
    void SetPreferencesPath(const std::string& winPath) { m_preferencesPath = winPath; }
    void LoadPreferences();
    bool SavePreferences();
    void SetDoubleClickEditRef(int32_t* ref) { m_doubleClickEditRef = ref; }
    bool GetDoubleClickEdit() const;
    void SetDoubleClickEdit(bool on);
    void SetWizardImagePath(const std::string& winPath) { m_wizardImagePath = winPath; }
    // Where the one-line quick help goes; refreshed at once.
    void SetQuickHelpWindow(std::function<void(const std::string&)> sink);
    void SetBookmark(int32_t line, bool on);

    int32_t IsGlobalFunctions = 0;
    const ActionContext* ActionContextRef = nullptr;

    const CActionTemplateList& GetActionTemplates() const { return m_templates; }
    const CCodeCompletion& Completion() const { return m_completion; }
    const std::string& GetQuickHelpText() const { return m_quickHelp; }

    // ---- commands
    std::string GetActionCallName() const;
    void OnEditAction();
    void OnActionWizard();
    // Shows the error (or, with the flag, the success) and answers whether
    // the script compiles.
    bool CheckScriptSyntax(bool showSuccess);
    void InsertTextAtCaret(const std::string& text) override;

    // Runs a menu command; false for an id it does not know.
    bool OnCommand(int32_t menuCommand);
    struct CommandState {
        bool Enabled = true;
        bool Checked = false;
    };
    CommandState GetCommandState(int32_t menuCommand) const;
    // The context menu with states and shortcut texts.
    ScriptEditorMenuItem BuildContextMenu();

    void OnImportScript();
    void OnExportScript();
    void OnPrintScript();
    void OnInsertVariable();
    void OnInsertFilePath();
    void OnInsertFolderPath();
    void OnInsertFileReference();
    void OnCodeTemplate(int32_t commandId);
    void ImportRegistryToScript();
    void OnImportRegFile();

    // ---- window events the control does not report
    void OnDoubleClick(bool ctrlHeld);
    void OnKeyUp(const CodeEditorChord& chord);
    // F1: true when a help callback took it.
    bool OnHelpKey();

    // ---- the control's reports
    bool OnKeyDown(const CodeEditorChord& chord) override;
    bool OnCharBefore(uint32_t ch) override;
    void OnCharAfter(uint32_t ch) override;
    void OnListWanted() override;
    void OnListChoice(const std::string& text) override;
    void OnListClosed() override;
    std::string OnListHighlight(const CodeEditorListItem& item) override;
    void OnTipWanted() override;
    void OnTipUpdate(int kind) override;
    void OnSelectionChanged() override { UpdateQuickHelp(); }
    void OnSettingsChanged() override { SavePreferences(); }
    bool OnRegisteredCommand(int32_t id) override;
    bool OnRightClick(int x, int y) override;
    void OnFilesDropped(const std::vector<std::string>& winPaths) override;

    void UpdateQuickHelp();

    // Completion state, readable for the window and tests.
    bool MemberListMode() const { return m_memberListMode; }
    bool SuggestionShown() const { return m_suggestionShown; }
    bool SwallowNextChar() const { return m_swallowNextChar; }
    const std::string& TipText() const { return m_tipText; }
    // The argument the call tip highlights; -1 for none.
    int TipArgument() const { return m_tipArgument; }

private:
    CodeEditorPosition OrderedStart() const;
    CodeEditorPosition OrderedEnd() const;
    void CaretTo(int32_t line, int32_t column);
    // Replaces the selection and leaves the caret after the text on the
    // selection's start line.
    void ReplaceAtCaret(const std::string& text);
    void MarkModified();
    void RefreshBookmarkMargin();
    void HighlightArgument(int index);
    std::vector<std::string> LinesUpTo(int32_t line) const;

    ICodeEditorControl& m_control;
    IScriptEditorServices& m_services;

    CActionTemplateList m_templates;
    std::vector<CodeListEntry> m_constants;
    std::vector<CodeListEntry> m_globals;
    CActionCallParser m_parser;
    CCodeCompletion m_completion;

    std::string m_preferencesPath;
    int32_t m_doubleClickEdit = 0;
    int32_t* m_doubleClickEditRef = nullptr;
    ScriptActionHelp m_help;
    std::string m_wizardImagePath;
    std::function<void(const std::string&)> m_quickHelpSink;
    std::string m_quickHelp;

    bool m_memberListMode = false;
    bool m_suggestionShown = false;
    bool m_swallowNextChar = false;
    std::string m_currentWord;
    std::string m_memberPrefix;  // the name whose members the list holds
    std::string m_tipText;
    std::string m_tipPrototype;
    int m_tipArgument = -1;
};
