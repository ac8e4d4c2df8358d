/*
 * Stands in for a real editor control, so that code which configures one can be run and checked
 * without a user interface. Setters for properties, colors, styles, font, line numbers and the
 * undo limit add a log entry and store the value for the matching getter. Hot-key and macro calls
 * hold no state here: they go to the one CCodeEditorKeyboard shared by the process, so their
 * effects reach other controls and outlive this object. Text is a single string without positions,
 * and calls for caret, bookmarks, lists and tips do nothing or return fixed values.
 */
#pragma once
// An editor control without a window: it keeps the settings it is given,
// sends hot-key and macro calls on to the process's table and writes a line
// per such call into its log.

#include "scripting/CodeEditorControl.h"

#include <string>
#include <vector>

class CRecordingCodeEditorControl : public ICodeEditorControl {
public:
    // Entries stand in call order, so a test can check the sequence as well as the content.
    // Getters and RegisterCommand add nothing.
    std::vector<std::string> log;

    // Writes the arrays directly instead of through the setters, so the log is still empty when a
    // test starts. Every property begins at 0 except TabSize, which begins at 4.
    CRecordingCodeEditorControl() {
        m_props.fill(0);
        m_props[static_cast<size_t>(CodeEditorProperty::TabSize)] = 4;
        m_colors.fill(kCodeEditorDefaultColor);
        m_styles.fill(0);
    }

    // The listener is dropped, so no editor event ever comes back from this control.
    void SetListener(ICodeEditorListener*) override {}

    void SetText(const std::string& text) override { m_text = text; }
    std::string GetText() const override { return m_text; }
    std::string GetTextRange(const CodeEditorRange&) const override { return {}; }
    int32_t GetLineCount() const override { return 1; }
    // The whole text counts as line one whatever index is asked for, even if it contains line
    // breaks. This agrees with GetLineCount, which stays at 1.
    std::string GetLine(int32_t) const override { return m_text; }
    int32_t GetLineLength(int32_t) const override { return static_cast<int32_t>(m_text.size()); }
    // The position is ignored and the text goes to the end: with "ab" stored, inserting "c" at the
    // start gives "abc". ReplaceSelection does the same, as there is never a selection to replace.
    void InsertText(const CodeEditorPosition&, const std::string& text) override { m_text += text; }
    void ReplaceSelection(const std::string& text) override { m_text += text; }
    void AppendText(const std::string& text) override { m_text += text; }
    // Loading and saving report failure without touching the disk, and the stored text stays as it
    // was.
    bool LoadFile(const std::string&) override { return false; }
    bool SaveFile(const std::string&) override { return false; }
    bool IsModified() const override { return false; }
    void SetModified(bool) override {}

    CodeEditorRange GetSelection() const override { return {}; }
    void SetSelection(const CodeEditorRange&) override {}
    CodeEditorPosition GetCaret() const override { return {}; }
    void GoToLine(int32_t) override {}
    void BeginInsertion() override {}
    void EndInsertion() override {}

    // The command is only noted, not carried out, so text and settings do not change.
    void RunCommand(int32_t command) override { log.push_back("run " + std::to_string(command)); }
    void Undo() override {}
    void Redo() override {}
    void Cut() override {}
    void Copy() override {}
    void Paste() override {}
    bool CanUndo() const override { return false; }
    bool CanRedo() const override { return false; }
    bool CanCut() const override { return false; }
    bool CanCopy() const override { return false; }
    bool CanPaste() const override { return false; }
    bool IsWhitespaceShown() const override { return false; }
    int GetTokenKindAtCaret() override { return kTokenNone; }

    void SetBookmark(int32_t, bool) override {}
    bool HasBookmark(int32_t) const override { return false; }
    int32_t GetBookmarkCount() const override { return 0; }
    std::vector<int32_t> GetBookmarks() const override { return {}; }

    // The enum value is used directly as an index without a range check, so it must be below
    // kCodeEditorPropertyCount.
    int32_t GetProperty(CodeEditorProperty p) const override { return m_props[static_cast<size_t>(p)]; }
    // The entry holds the property's number, not its name: setting property 3 to 8 logs "property
    // 3 8". Setting a value it already has is logged again, which lets a test notice repeated
    // calls.
    void SetProperty(CodeEditorProperty p, int32_t value) override {
        log.push_back("property " + std::to_string(static_cast<int>(p)) + " " + std::to_string(value));
        m_props[static_cast<size_t>(p)] = value;
    }
    CodeEditorColors GetColors() const override { return m_colors; }
    // Only the fact of the call is logged; the colors themselves have to be checked through
    // GetColors.
    void SetColors(const CodeEditorColors& c) override { log.push_back("colors"); m_colors = c; }
    CodeEditorFontStyles GetFontStyles() const override { return m_styles; }
    void SetFontStyles(const CodeEditorFontStyles& s) override { log.push_back("font styles"); m_styles = s; }
    CodeEditorFont GetFont() const override { return m_font; }
    // The face name is the only part of the font in the log, so a change of size alone shows up
    // only in GetFont.
    void SetFont(const CodeEditorFont& f) override { log.push_back("font " + f.lfFaceName); m_font = f; }
    CodeEditorLineNumbers GetLineNumbers() const override { return m_numbers; }
    void SetLineNumbers(const CodeEditorLineNumbers& n) override { log.push_back("line numbers"); m_numbers = n; }
    int32_t GetUndoLimit() const override { return m_undoLimit; }
    void SetUndoLimit(int32_t limit) override { log.push_back("undo limit " + std::to_string(limit)); m_undoLimit = limit; }

    // This resets the table for the whole process, not just for this control.
    void RestoreDefaultHotKeys() override {
        log.push_back("restore hot keys");
        CCodeEditorKeyboard::Get().RestoreDefaultHotKeys();
    }
    // The entry is written before the table is asked, so a refused binding is logged too. Only the
    // return value tells whether it was accepted.
    bool BindHotKey(const CodeEditorHotKey& k, int32_t command) override {
        log.push_back("bind " + HotKeyText(k) + " " + std::to_string(command));
        return CCodeEditorKeyboard::Get().Bind(k, command);
    }
    bool UnbindHotKey(const CodeEditorHotKey& k) override {
        log.push_back("unbind " + HotKeyText(k));
        return CCodeEditorKeyboard::Get().Unbind(k);
    }
    // Reads the shared table, so it also finds keys that were bound through another control.
    std::vector<CodeEditorHotKey> GetHotKeys(int32_t command) const override {
        return CCodeEditorKeyboard::Get().HotKeysOf(command);
    }
    std::string GetHotKeyTable() const override { return CCodeEditorKeyboard::Get().HotKeyTableBytes(); }
    // Neither the bytes nor the outcome are logged; a failed load shows only in the return value.
    bool LoadHotKeyTable(const std::string& bytes) override {
        log.push_back("load hot keys");
        return CCodeEditorKeyboard::Get().LoadHotKeyTable(bytes);
    }
    std::string GetMacro(int slot) const override { return CCodeEditorKeyboard::Get().MacroBytes(slot); }
    bool LoadMacro(int slot, const std::string& bytes) override {
        log.push_back("load macro " + std::to_string(slot));
        return CCodeEditorKeyboard::Get().LoadMacroBytes(slot, bytes);
    }
    // Passed on without a log entry, so registering commands does not disturb a test that compares
    // the log.
    void RegisterCommand(int32_t id, const std::string& name, const std::string& description) override {
        CCodeEditorKeyboard::Get().RegisterCommand(id, name, description);
    }

    // Nothing is remembered, so IsListShown stays false even right after this call. Tips behave
    // the same way.
    void ShowList(const std::vector<CodeEditorListItem>&, int) override {}
    bool IsListShown() const override { return false; }
    void CloseList() override {}
    void ShowTip(const std::string&, int) override {}
    bool IsTipShown() const override { return false; }
    int GetTipKind() const override { return 0; }
    void SetTipColors(uint32_t, uint32_t) override {}
    void SetTipHighlight(int32_t, int32_t) override {}
    void CloseTip() override {}

private:
    std::string m_text;
    std::array<int32_t, kCodeEditorPropertyCount> m_props{};
    CodeEditorColors m_colors{};
    CodeEditorFontStyles m_styles{};
    CodeEditorFont m_font;
    CodeEditorLineNumbers m_numbers;
    // Reads as -1 until SetUndoLimit is called, which keeps "not set" apart from a limit of 0.
    int32_t m_undoLimit = -1;
};
