#pragma once
// The script editor control as the editor window sees it: text, caret,
// editing, bookmarks, stored settings, lists and tips, and one listener for
// what the control reports. The window layer implements it on its editor
// widget; tests have a recording control.
//
// Text is the script's UTF-8 bytes, kept as given (line ends included).
// Lines and columns count from 0; a column is a byte offset in its line,
// never expanded for tabs.

#include "scripting/CodeEditorHotKeys.h"
#include "scripting/CodeEditorPrefs.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct CodeEditorPosition {
    int32_t Line = 0;
    int32_t Column = 0;
    bool operator==(const CodeEditorPosition&) const = default;
};

// A selection: anchor (start) and caret (end), which may come before it.
struct CodeEditorRange {
    int32_t StartLine = 0;
    int32_t StartColumn = 0;
    int32_t EndLine = 0;
    int32_t EndColumn = 0;
    bool ColumnSelect = false;
    bool operator==(const CodeEditorRange&) const = default;
};

// The stored window properties, in the settings file's order.
enum class CodeEditorProperty : int {
    ColorSyntax, HSplitter, VSplitter, HScrollBar, VScrollBar, WholeWord, AutoIndent, SmoothScrolling,
    LineToolTips, LeftMargin, ColumnSelect, DragDrop, CaseSensitive, PreserveCase, TabExpand, TabSize,
    NormalizeCase, SelBounds,
};
inline constexpr size_t kCodeEditorPropertyCount = 18;

// Colour record slots (Windows colour values 0x00BBGGRR; kCodeEditorDefaultColor
// means "the control's own").
enum CodeEditorColorSlot : int {
    kColorWindowBackground, kColorLeftMarginBackground, kColorBookmarkForeground, kColorBookmarkBackground,
    kColorPlainTextForeground, kColorPlainTextBackground, kColorNumberForeground, kColorNumberBackground,
    kColorKeywordForeground, kColorKeywordBackground, kColorOperatorForeground, kColorOperatorBackground,
    kColorScopeKeywordForeground, kColorScopeKeywordBackground, kColorCommentForeground, kColorCommentBackground,
    kColorStringForeground, kColorStringBackground, kColorTagTextForeground, kColorTagTextBackground,
    kColorTagEntityForeground, kColorTagEntityBackground, kColorTagElementForeground, kColorTagElementBackground,
    kColorTagAttributeForeground, kColorTagAttributeBackground, kColorLineNumberForeground,
    kColorLineNumberBackground, kColorLineNumberSeparator, kColorLeftMarginSeparator, kColorHighlightedLine,
};
inline constexpr uint32_t kCodeEditorDefaultColor = 0xFFFFFFFF;
using CodeEditorColors = std::array<uint32_t, 31>;

// Font-style record bytes (kFontStyle* bits) by token class.
enum CodeEditorFontStyleSlot : int {
    kStylePlainText, kStyleNumber, kStyleKeyword, kStyleOperator, kStyleScopeKeyword, kStyleComment,
    kStyleString, kStyleTagText, kStyleTagEntity, kStyleTagElement, kStyleTagAttribute, kStyleLineNumber,
};
enum : uint8_t { kFontStyleBold = 1, kFontStyleItalic = 2, kFontStyleUnderline = 4 };
using CodeEditorFontStyles = std::array<uint8_t, 12>;

struct CodeEditorLineNumbers {
    int32_t Enabled = 1;
    int32_t StartAt = 1;
    uint32_t Style = 10;
    bool operator==(const CodeEditorLineNumbers&) const = default;
};

// Token kinds at the caret.
enum : int { kTokenOperator = 1, kTokenLineComment = 3, kTokenBlockComment = 4, kTokenString = 5, kTokenNone = 255 };

// Tip kinds.
enum : int { kTipCompletion = 1, kTipCall = 4 };

struct CodeEditorListItem {
    std::string Text;
    int Image = 0;  // 0 action, 1 constant, 2 global variable
};

// What the control reports. Every default lets the control go on.
class ICodeEditorListener {
public:
    virtual ~ICodeEditorListener() = default;
    // A key before the hot keys; true: handled, it goes no further.
    virtual bool OnKeyDown(const CodeEditorChord& chord) { (void)chord; return false; }
    // A character before it is inserted; true drops it.
    virtual bool OnCharBefore(uint32_t ch) { (void)ch; return false; }
    virtual void OnCharAfter(uint32_t ch) { (void)ch; }
    // The member-list command: the listener may show a list.
    virtual void OnListWanted() {}
    virtual void OnListChoice(const std::string& text) { (void)text; }
    virtual void OnListClosed() {}
    // The highlight moved in the list; the answer is the tip shown beside it.
    virtual std::string OnListHighlight(const CodeEditorListItem& item) { (void)item; return {}; }
    // The code-tip command: the listener may show a tip.
    virtual void OnTipWanted() {}
    // The caret moved while a tip is up.
    virtual void OnTipUpdate(int kind) { (void)kind; }
    virtual void OnSelectionChanged() {}
    virtual void OnSettingsChanged() {}
    // A registered command ran; true when it was handled.
    virtual bool OnRegisteredCommand(int32_t id) { (void)id; return false; }
    // Right click at a point of the control; true when handled.
    virtual bool OnRightClick(int x, int y) { (void)x; (void)y; return false; }
    virtual void OnFilesDropped(const std::vector<std::string>& winPaths) { (void)winPaths; }
};

class ICodeEditorControl {
public:
    virtual ~ICodeEditorControl() = default;

    virtual void SetListener(ICodeEditorListener* listener) = 0;

    // ---- text
    virtual void SetText(const std::string& text) = 0;
    virtual std::string GetText() const = 0;
    virtual std::string GetTextRange(const CodeEditorRange& range) const = 0;
    virtual int32_t GetLineCount() const = 0;
    // The line without its end.
    virtual std::string GetLine(int32_t line) const = 0;
    virtual int32_t GetLineLength(int32_t line) const = 0;
    virtual void InsertText(const CodeEditorPosition& at, const std::string& text) = 0;
    virtual void ReplaceSelection(const std::string& text) = 0;
    virtual void AppendText(const std::string& text) = 0;
    // Windows-form paths. A file that cannot be read leaves the text and answers false.
    virtual bool LoadFile(const std::string& winPath) = 0;
    virtual bool SaveFile(const std::string& winPath) = 0;
    virtual bool IsModified() const = 0;
    virtual void SetModified(bool modified) = 0;

    // ---- caret
    virtual CodeEditorRange GetSelection() const = 0;
    virtual void SetSelection(const CodeEditorRange& range) = 0;
    virtual CodeEditorPosition GetCaret() const = 0;
    virtual void GoToLine(int32_t line) = 0;
    // Everything between these two is one undo step.
    virtual void BeginInsertion() = 0;
    virtual void EndInsertion() = 0;

    // ---- editing
    virtual void RunCommand(int32_t command) = 0;
    virtual void Undo() = 0;
    virtual void Redo() = 0;
    virtual void Cut() = 0;
    virtual void Copy() = 0;
    virtual void Paste() = 0;
    virtual bool CanUndo() const = 0;
    virtual bool CanRedo() const = 0;
    virtual bool CanCut() const = 0;
    virtual bool CanCopy() const = 0;
    virtual bool CanPaste() const = 0;
    virtual bool IsWhitespaceShown() const = 0;
    virtual int GetTokenKindAtCaret() = 0;

    // ---- bookmarks
    virtual void SetBookmark(int32_t line, bool on) = 0;
    virtual bool HasBookmark(int32_t line) const = 0;
    virtual int32_t GetBookmarkCount() const = 0;
    virtual std::vector<int32_t> GetBookmarks() const = 0;

    // ---- stored settings
    virtual int32_t GetProperty(CodeEditorProperty property) const = 0;
    virtual void SetProperty(CodeEditorProperty property, int32_t value) = 0;
    virtual CodeEditorColors GetColors() const = 0;
    virtual void SetColors(const CodeEditorColors& colors) = 0;
    virtual CodeEditorFontStyles GetFontStyles() const = 0;
    virtual void SetFontStyles(const CodeEditorFontStyles& styles) = 0;
    // The description as given, an unknown face included.
    virtual CodeEditorFont GetFont() const = 0;
    virtual void SetFont(const CodeEditorFont& font) = 0;
    virtual CodeEditorLineNumbers GetLineNumbers() const = 0;
    virtual void SetLineNumbers(const CodeEditorLineNumbers& numbers) = 0;
    virtual int32_t GetUndoLimit() const = 0;
    virtual void SetUndoLimit(int32_t limit) = 0;

    // ---- the process's hot keys and macros, as this control reaches them
    virtual void RestoreDefaultHotKeys() = 0;
    virtual bool BindHotKey(const CodeEditorHotKey& hotKey, int32_t command) = 0;
    virtual bool UnbindHotKey(const CodeEditorHotKey& hotKey) = 0;
    virtual std::vector<CodeEditorHotKey> GetHotKeys(int32_t command) const = 0;
    virtual std::string GetHotKeyTable() const = 0;
    virtual bool LoadHotKeyTable(const std::string& bytes) = 0;
    virtual std::string GetMacro(int slot) const = 0;
    virtual bool LoadMacro(int slot, const std::string& bytes) = 0;
    virtual void RegisterCommand(int32_t id, const std::string& name, const std::string& description) = 0;

    // ---- lists and tips
    virtual void ShowList(const std::vector<CodeEditorListItem>& items, int selected) = 0;
    virtual bool IsListShown() const = 0;
    virtual void CloseList() = 0;
    virtual void ShowTip(const std::string& text, int kind) = 0;
    virtual bool IsTipShown() const = 0;
    virtual int GetTipKind() const = 0;
    virtual void SetTipColors(uint32_t background, uint32_t text) = 0;
    // Byte offsets in the tip's text; start == end: nothing highlighted.
    virtual void SetTipHighlight(int32_t start, int32_t end) = 0;
    virtual void CloseTip() = 0;
};
