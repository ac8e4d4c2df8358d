/*
 * Keeps an editor's whole state in plain members, so a test can drive the editor model with no
 * window. The text is one byte string, and line and column positions are turned into offsets on
 * each call, so no line table can go stale. The caret is the end of the selection. Typed
 * characters and keys are offered to the listener first; the lists and tips it opens in reply land
 * in public fields for the test to read. Hot keys, macros and registered commands go to the
 * process-wide keyboard object and so outlive a control.
 */
#pragma once
// An editor control over a text in memory, for the editor's model tests:
// lines split at CR LF (or a lone LF), a selection, bookmarks, settings
// kept as given, the process's hot keys, and a record of the commands run,
// the lists and the tips shown. Commands 242 and 243 ask the listener, as
// the real control does.

#include "scripting/CodeEditorControl.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

class CMemoryCodeEditorControl : public ICodeEditorControl {
public:
    // Commands in the order they ran. Undo, Redo, Cut, Copy and Paste have no number here and are
    // recorded as -1 to -5.
    std::vector<int32_t> commands;
    std::vector<std::string> registered;
    // The answer of GetTokenKindAtCaret wherever the caret is. The text is not scanned, so a test
    // sets this to act as if inside a string or comment, and it stays until set again.
    int tokenKind = kTokenNone;

    std::vector<CodeEditorListItem> listItems;
    // -2 tells that no list was ever shown, apart from the -1 of a list shown with nothing
    // selected.
    int listSelected = -2;
    bool listShown = false;
    std::string tipText;
    int tipKind = 0;
    bool tipShown = false;
    std::pair<uint32_t, uint32_t> tipColors{0xFFFFFFFF, 0xFFFFFFFF};
    // A half-open byte range in tipText; -1, -1 means no highlight.
    std::pair<int32_t, int32_t> tipHighlight{-1, -1};
    std::string savedPath;
    bool saveAnswer = true;
    // Counts the insertions begun. EndInsertion does not lower it, so it is a total and not a
    // nesting depth.
    int insertions = 0;

    CMemoryCodeEditorControl() { m_props.fill(0); }

    // The listener is borrowed and never deleted here; null is allowed, and the calls to it check
    // for that.
    void SetListener(ICodeEditorListener* l) override { m_listener = l; }
    ICodeEditorListener* Listener() const { return m_listener; }

    // Selection, bookmarks and the modified mark stay as they were, so a test sets the caret after
    // the text.
    void SetText(const std::string& text) override { m_text = text; }
    std::string GetText() const override { return m_text; }
    // The ends may come in either order; the later one is exclusive.
    std::string GetTextRange(const CodeEditorRange& r) const override {
        const size_t a = Offset(r.StartLine, r.StartColumn), b = Offset(r.EndLine, r.EndColumn);
        return m_text.substr(std::min(a, b), std::max(a, b) - std::min(a, b));
    }
    // Never 0: an empty text has one line, and "a\r\n" has two.
    int32_t GetLineCount() const override { return static_cast<int32_t>(Starts().size()); }
    std::string GetLine(int32_t line) const override {
        const auto s = Starts();
        if (line < 0 || line >= static_cast<int32_t>(s.size())) return {};
        return m_text.substr(s[line], LineEnd(s[line]) - s[line]);
    }
    int32_t GetLineLength(int32_t line) const override { return static_cast<int32_t>(GetLine(line).size()); }
    // The selection does not move, even when the text goes in before it.
    void InsertText(const CodeEditorPosition& at, const std::string& text) override {
        m_text.insert(Offset(at.Line, at.Column), text);
    }
    // Takes a selection made backwards too. With "abcd" selected from column 3 to 1, putting in
    // "X" gives "aXd" and an empty selection at column 2.
    void ReplaceSelection(const std::string& text) override {
        const size_t a = Offset(m_sel.StartLine, m_sel.StartColumn), b = Offset(m_sel.EndLine, m_sel.EndColumn);
        const size_t lo = std::min(a, b);
        m_text.replace(lo, std::max(a, b) - lo, text);
        // Looked up in the new text, because line breaks in the inserted part move the caret to a
        // later line.
        const CodeEditorPosition p = Place(lo + text.size());
        m_sel = {p.Line, p.Column, p.Line, p.Column};
    }
    void AppendText(const std::string& text) override { m_text += text; }
    bool LoadFile(const std::string&) override { return false; }
    bool SaveFile(const std::string& winPath) override {
        savedPath = winPath;
        return saveAnswer;
    }
    // Edits do not set the mark; only SetModified does. A test that finds it set has seen the
    // model do so.
    bool IsModified() const override { return m_modified; }
    void SetModified(bool m) override { m_modified = m; }

    CodeEditorRange GetSelection() const override { return m_sel; }
    void SetSelection(const CodeEditorRange& r) override { m_sel = r; }
    CodeEditorPosition GetCaret() const override { return {m_sel.EndLine, m_sel.EndColumn}; }
    void GoToLine(int32_t line) override { m_sel = {line, 0, line, 0}; }
    void BeginInsertion() override { ++insertions; }
    void EndInsertion() override {}

    // Records the number first, then acts on four commands only. The listener is asked inside the
    // call, so a list or tip it opens is already up on return.
    void RunCommand(int32_t command) override {
        commands.push_back(command);
        if (command == kCmdMemberList && m_listener) m_listener->OnListWanted();
        if (command == kCmdCodeTip && m_listener) m_listener->OnTipWanted();
        if (command == kCmdBookmarkToggle) SetBookmark(m_sel.EndLine, !HasBookmark(m_sel.EndLine));
        if (command == kCmdBookmarkClear) m_bookmarks.clear();
    }
    void Undo() override { commands.push_back(-1); }
    void Redo() override { commands.push_back(-2); }
    void Cut() override { commands.push_back(-3); }
    void Copy() override { commands.push_back(-4); }
    void Paste() override { commands.push_back(-5); }
    bool CanUndo() const override { return canUndo; }
    bool CanRedo() const override { return canRedo; }
    // An empty selection, with both ends equal, leaves nothing to cut or copy.
    bool CanCut() const override { return !(m_sel.StartLine == m_sel.EndLine && m_sel.StartColumn == m_sel.EndColumn); }
    bool CanCopy() const override { return CanCut(); }
    bool CanPaste() const override { return canPaste; }
    bool IsWhitespaceShown() const override { return whitespace; }
    int GetTokenKindAtCaret() override { return tokenKind; }
    bool canUndo = false, canRedo = false, canPaste = false, whitespace = false;

    void SetBookmark(int32_t line, bool on) override {
        if (on)
            m_bookmarks.insert(line);
        else
            m_bookmarks.erase(line);
    }
    bool HasBookmark(int32_t line) const override { return m_bookmarks.count(line) != 0; }
    int32_t GetBookmarkCount() const override { return static_cast<int32_t>(m_bookmarks.size()); }
    std::vector<int32_t> GetBookmarks() const override { return {m_bookmarks.begin(), m_bookmarks.end()}; }

    // The enum value is the index, with no range check, so it must lie below
    // kCodeEditorPropertyCount.
    int32_t GetProperty(CodeEditorProperty p) const override { return m_props[static_cast<size_t>(p)]; }
    void SetProperty(CodeEditorProperty p, int32_t v) override { m_props[static_cast<size_t>(p)] = v; }
    CodeEditorColors GetColors() const override { return m_colors; }
    void SetColors(const CodeEditorColors& c) override { m_colors = c; }
    CodeEditorFontStyles GetFontStyles() const override { return m_styles; }
    void SetFontStyles(const CodeEditorFontStyles& s) override { m_styles = s; }
    CodeEditorFont GetFont() const override { return m_font; }
    void SetFont(const CodeEditorFont& f) override { m_font = f; }
    CodeEditorLineNumbers GetLineNumbers() const override { return m_numbers; }
    void SetLineNumbers(const CodeEditorLineNumbers& n) override { m_numbers = n; }
    int32_t GetUndoLimit() const override { return m_undoLimit; }
    void SetUndoLimit(int32_t l) override { m_undoLimit = l; }

    void RestoreDefaultHotKeys() override { CCodeEditorKeyboard::Get().RestoreDefaultHotKeys(); }
    bool BindHotKey(const CodeEditorHotKey& k, int32_t c) override { return CCodeEditorKeyboard::Get().Bind(k, c); }
    bool UnbindHotKey(const CodeEditorHotKey& k) override { return CCodeEditorKeyboard::Get().Unbind(k); }
    std::vector<CodeEditorHotKey> GetHotKeys(int32_t c) const override {
        return CCodeEditorKeyboard::Get().HotKeysOf(c);
    }
    std::string GetHotKeyTable() const override { return CCodeEditorKeyboard::Get().HotKeyTableBytes(); }
    bool LoadHotKeyTable(const std::string& b) override { return CCodeEditorKeyboard::Get().LoadHotKeyTable(b); }
    std::string GetMacro(int slot) const override { return CCodeEditorKeyboard::Get().MacroBytes(slot); }
    bool LoadMacro(int slot, const std::string& b) override { return CCodeEditorKeyboard::Get().LoadMacroBytes(slot, b); }
    void RegisterCommand(int32_t id, const std::string& name, const std::string& description) override {
        registered.push_back(std::to_string(id) + " " + name);
        CCodeEditorKeyboard::Get().RegisterCommand(id, name, description);
    }

    void ShowList(const std::vector<CodeEditorListItem>& items, int selected) override {
        listItems = items;
        listSelected = selected;
        listShown = true;
    }
    bool IsListShown() const override { return listShown; }
    void CloseList() override { listShown = false; }
    // Clears the highlight and colours of the tip before, so the caller has to set them after this
    // call.
    void ShowTip(const std::string& text, int kind) override {
        tipText = text;
        tipKind = kind;
        tipShown = true;
        tipHighlight = {-1, -1};
        tipColors = {0xFFFFFFFF, 0xFFFFFFFF};
    }
    bool IsTipShown() const override { return tipShown; }
    // tipKind keeps its last value after closing, so the kind counts only while the tip is shown.
    int GetTipKind() const override { return tipShown ? tipKind : 0; }
    void SetTipColors(uint32_t b, uint32_t t) override { tipColors = {b, t}; }
    void SetTipHighlight(int32_t s, int32_t e) override { tipHighlight = {s, e}; }
    void CloseTip() override { tipShown = false; }

    // The highlighted part of the tip's text.
    std::string Highlighted() const {
        // Without this a reversed range would turn into a huge length and return the rest of the
        // tip.
        if (tipHighlight.first < 0 || tipHighlight.second <= tipHighlight.first) return {};
        return tipText.substr(static_cast<size_t>(tipHighlight.first),
                              static_cast<size_t>(tipHighlight.second - tipHighlight.first));
    }

    // Types a character as the control does: asked first, then inserted
    // at the caret, then reported.
    void Type(const std::string& chars) {
        for (char c : chars) {
            // Through unsigned char, since a byte above 0x7F could otherwise be sign-extended to a
            // huge code.
            const uint32_t ch = static_cast<unsigned char>(c);
            // A refused character is not inserted and OnCharAfter is not called for it.
            if (m_listener && m_listener->OnCharBefore(ch)) continue;
            ReplaceSelection(std::string(1, c));
            if (m_listener) m_listener->OnCharAfter(ch);
        }
    }
    // A key as the control reports it; true when the listener kept it.
    bool Key(uint32_t vk, uint8_t modifiers = 0) { return m_listener && m_listener->OnKeyDown({modifiers, vk}); }
    void CaretAt(int32_t line, int32_t column) { m_sel = {line, column, line, column}; }

private:
    // The offset of each line's first byte. "a\r\nb" gives 0 and 3; there is always at least one
    // entry.
    std::vector<size_t> Starts() const {
        std::vector<size_t> s{0};
        for (size_t i = 0; i < m_text.size(); ++i)
            if (m_text[i] == '\n') s.push_back(i + 1);
        return s;
    }
    size_t LineEnd(size_t start) const {
        size_t e = m_text.find('\n', start);
        if (e == std::string::npos) return m_text.size();
        // The test on start keeps an empty line from looking at the byte before it, which belongs
        // to another line or to none.
        if (e > start && m_text[e - 1] == '\r') --e;
        return e;
    }
    size_t Offset(int32_t line, int32_t column) const {
        const auto s = Starts();
        if (line < 0) return 0;
        if (line >= static_cast<int32_t>(s.size())) return m_text.size();
        return std::min(s[line] + static_cast<size_t>(std::max(0, column)), LineEnd(s[line]));
    }
    CodeEditorPosition Place(size_t offset) const {
        const auto s = Starts();
        int32_t line = 0;
        while (line + 1 < static_cast<int32_t>(s.size()) && s[line + 1] <= offset) ++line;
        return {line, static_cast<int32_t>(offset - s[line])};
    }

    ICodeEditorListener* m_listener = nullptr;
    std::string m_text;
    // Stored as given: the end may come before the start or lie outside the text, and Offset
    // clamps it on use.
    CodeEditorRange m_sel;
    bool m_modified = false;
    // Line numbers only; they do not shift when lines are added or removed above them.
    std::set<int32_t> m_bookmarks;
    std::array<int32_t, kCodeEditorPropertyCount> m_props{};
    CodeEditorColors m_colors{};
    CodeEditorFontStyles m_styles{};
    CodeEditorFont m_font;
    CodeEditorLineNumbers m_numbers{0, 0, 0};
    int32_t m_undoLimit = -1;
};
