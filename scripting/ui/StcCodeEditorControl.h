#pragma once
// The script editor control on wxStyledTextCtrl, with the Lua lexer.
//
// The object owns its window (a child of the parent given) and destroys it
// when it goes; when the parent goes first, the object stays usable as an
// empty control. Keys go to the listener first, then to the hot keys of the
// process's table, and only then to the widget, for typing and navigation
// (its own Ctrl and Alt bindings are cleared).

#include "scripting/CodeEditorControl.h"

#include <wx/printdlg.h>
#include <wx/prntbase.h>

#include <memory>
#include <string>
#include <vector>

class wxStyledTextCtrl;
class wxStyledTextEvent;
class wxFindReplaceDialog;
class wxFindReplaceData;
class wxFindDialogEvent;
class wxKeyEvent;
class wxPopupWindow;
class wxStaticText;
class CCodeEditorWindow;

class CStcCodeEditorControl : public ICodeEditorControl {
public:
    CStcCodeEditorControl(wxWindow* parent, int id = -1);
    ~CStcCodeEditorControl() override;
    CStcCodeEditorControl(const CStcCodeEditorControl&) = delete;
    CStcCodeEditorControl& operator=(const CStcCodeEditorControl&) = delete;

    // Null once the window is gone.
    wxStyledTextCtrl* GetWindow() const;

    void SetListener(ICodeEditorListener* listener) override { m_listener = listener; }
    ICodeEditorListener* GetListener() const { return m_listener; }

    void SetText(const std::string& text) override;
    std::string GetText() const override;
    std::string GetTextRange(const CodeEditorRange& range) const override;
    int32_t GetLineCount() const override;
    std::string GetLine(int32_t line) const override;
    int32_t GetLineLength(int32_t line) const override;
    void InsertText(const CodeEditorPosition& at, const std::string& text) override;
    void ReplaceSelection(const std::string& text) override;
    void AppendText(const std::string& text) override;
    bool LoadFile(const std::string& winPath) override;
    bool SaveFile(const std::string& winPath) override;
    bool IsModified() const override;
    void SetModified(bool modified) override;

    CodeEditorRange GetSelection() const override;
    void SetSelection(const CodeEditorRange& range) override;
    CodeEditorPosition GetCaret() const override;
    void GoToLine(int32_t line) override;
    void BeginInsertion() override;
    void EndInsertion() override;

    void RunCommand(int32_t command) override;
    void Undo() override;
    void Redo() override;
    void Cut() override;
    void Copy() override;
    void Paste() override;
    bool CanUndo() const override;
    bool CanRedo() const override;
    bool CanCut() const override;
    bool CanCopy() const override;
    bool CanPaste() const override;
    bool IsWhitespaceShown() const override;
    int GetTokenKindAtCaret() override;

    void SetBookmark(int32_t line, bool on) override;
    bool HasBookmark(int32_t line) const override;
    int32_t GetBookmarkCount() const override;
    std::vector<int32_t> GetBookmarks() const override;

    int32_t GetProperty(CodeEditorProperty property) const override;
    void SetProperty(CodeEditorProperty property, int32_t value) override;
    CodeEditorColors GetColors() const override { return m_colors; }
    void SetColors(const CodeEditorColors& colors) override;
    CodeEditorFontStyles GetFontStyles() const override { return m_fontStyles; }
    void SetFontStyles(const CodeEditorFontStyles& styles) override;
    CodeEditorFont GetFont() const override { return m_font; }
    void SetFont(const CodeEditorFont& font) override;
    CodeEditorLineNumbers GetLineNumbers() const override { return m_lineNumbers; }
    void SetLineNumbers(const CodeEditorLineNumbers& numbers) override;
    int32_t GetUndoLimit() const override { return m_undoLimit; }
    void SetUndoLimit(int32_t limit) override { m_undoLimit = limit; }

    void RestoreDefaultHotKeys() override;
    bool BindHotKey(const CodeEditorHotKey& hotKey, int32_t command) override;
    bool UnbindHotKey(const CodeEditorHotKey& hotKey) override;
    std::vector<CodeEditorHotKey> GetHotKeys(int32_t command) const override;
    std::string GetHotKeyTable() const override;
    bool LoadHotKeyTable(const std::string& bytes) override;
    std::string GetMacro(int slot) const override;
    bool LoadMacro(int slot, const std::string& bytes) override;
    void RegisterCommand(int32_t id, const std::string& name, const std::string& description) override;

    void ShowList(const std::vector<CodeEditorListItem>& items, int selected) override;
    bool IsListShown() const override;
    // The items of the list shown last, in their order.
    const std::vector<CodeEditorListItem>& GetListItems() const { return m_listItems; }
    void CloseList() override;
    // The tip beside the list's highlighted entry.
    bool IsListTipShown() const;
    void ShowTip(const std::string& text, int kind) override;
    bool IsTipShown() const override;
    int GetTipKind() const override { return IsTipShown() ? m_tipKind : 0; }
    void SetTipColors(uint32_t background, uint32_t text) override;
    void SetTipHighlight(int32_t start, int32_t end) override;
    void CloseTip() override;

    // Prints through the printing dialog; false when cancelled or failed.
    bool Print();
    // Pages of the script for a printer or a test's device context.
    wxPrintout* CreatePrintout(const std::string& title);

    bool IsRecordingMacro() const { return m_recording; }
    // The last text searched for (the find dialog's or command 176's).
    const std::string& GetLastSearch() const { return m_lastSearch; }
    wxFindReplaceDialog* GetFindDialog() const { return m_findDialog; }
    // Replaces every match; one undo step. The number replaced.
    int ReplaceAll(const std::string& find, const std::string& replace, int flags);
    // Selects the next match after the selection, wrapping; false when none.
    bool FindNext(const std::string& find, int flags, bool down = true);
    // The widget's search flags from the whole-word and case properties.
    int SearchFlags() const;

    // Reported to the listener once, after the settings dialog's OK.
    void NotifySettingsChanged();

private:
    friend class CCodeEditorWindow;
    struct MacroPlayGuard;

    int PositionOf(int32_t line, int32_t column) const;
    CodeEditorPosition PlaceOf(int position) const;
    void ApplyAllSettings();
    void ApplyStyles();
    void ApplyMargins();
    void OnKeyDown(wxKeyEvent& e);
    void OnChar(wxKeyEvent& e);
    void OnCharAdded(wxStyledTextEvent& e);
    void OnUpdateUi(wxStyledTextEvent& e);
    void RecordStep(uint32_t message, uint32_t parameter, const std::string& text);
    void ToggleRecording();
    void PlayMacro(int slot);
    bool RunKeyStep(uint32_t parameter);
    void GoToBookmark(int32_t command);
    void ShowFindDialog(bool replace);
    void OnFindEvent(wxFindDialogEvent& e);
    void FindNextCommand();
    std::string WordAtCaret(int* endPosition) const;
    void WindowGone();
    // Empty text hides it.
    void ShowListTip(const std::string& text);

    CCodeEditorWindow* m_stc = nullptr;
    // Marked modified by the caller with no change to the text (the widget
    // cannot mark itself dirty).
    bool m_markedModified = false;
    ICodeEditorListener* m_listener = nullptr;
    CCodeEditorKeyDispatcher m_dispatcher;

    std::array<int32_t, kCodeEditorPropertyCount> m_props{};
    CodeEditorColors m_colors{};
    CodeEditorFontStyles m_fontStyles{};
    CodeEditorFont m_font;
    CodeEditorLineNumbers m_lineNumbers;
    int32_t m_undoLimit = -1;

    bool m_recording = false;
    int m_playing = 0;
    CodeEditorMacro m_recorded;

    std::vector<CodeEditorListItem> m_listItems;
    wxPopupWindow* m_listTip = nullptr;  // a child of the widget
    wxStaticText* m_listTipText = nullptr;
    int m_tipKind = 0;

    std::string m_lastSearch;
    wxFindReplaceDialog* m_findDialog = nullptr;
    std::unique_ptr<wxFindReplaceData> m_findData;
};

// Macro step messages (ours).
enum : uint32_t {
    kMacroStepText = 1,     // text typed at the caret
    kMacroStepCommand = 2,  // an editor command (parameter: its id)
    kMacroStepKey = 3,      // an editing or moving key (parameter: key | modifiers << 16)
};
