#pragma once
// The context menus of the edits as data: items, enabled states and the
// Ctrl shortcuts, computed from the edit's state; the edit's one-level
// undo record; and the remembered browse folder.

#include <cstdint>
#include <string>
#include <vector>

enum EditCommand : int {
    kEditUndo = 32828, kEditCut = 32829, kEditCopy = 32830, kEditPaste = 32831, kEditDelete = 32832,
    kEditSelectAll = 32833, kEditInsertVariable = 32834, kEditInsertFilePath = 33240,
    kEditInsertFolderPath = 33241, kEditInsertFileReference = 32885, kEditCheckSpelling = 33082,
    // The plain edit's menu.
    kGlxUndo = 7040, kGlxCut = 7000, kGlxCopy = 7010, kGlxPaste = 7020, kGlxDelete = 7030,
    kGlxSelectAll = 7050, kGlxClearText = 7060,
};

struct EditMenuItem {
    int id = 0;  // 0: a separator or a popup
    std::string text;
    bool enabled = true;
    std::vector<EditMenuItem> popup;  // the "Insert" popup
    bool IsSeparator() const { return id == 0 && text.empty(); }
};

// An item of a command (no popup).
EditMenuItem MenuItem(int id, const char* text, bool enabled = true);

// What the menu rules look at.
struct EditMenuState {
    bool readOnly = false;
    bool canUndo = false;
    bool clipboardHasText = false;
    int64_t selStart = 0, selEnd = 0;
    int64_t length = 0;  // of the (single) line
    bool spellChecking = true;
    bool variable = true, filePath = true, folderPath = true, fileReference = true;
};

// Menu 168 of the context-menu edit and of the grid's in-place edit.
std::vector<EditMenuItem> BuildEditContextMenu(const EditMenuState& state);
// The plain edit's menu.
std::vector<EditMenuItem> BuildGlx50EditMenu(const EditMenuState& state);

// The command of a Ctrl+key (an upper-case letter), or 0 when the key goes
// on. inPlaceGrid: the grid's in-place edit (its own keys, no Ctrl+R);
// altHeld matters there for Ctrl+A only.
int EditShortcutCommand(char key, const EditMenuState& state, bool inPlaceGrid, bool altHeld = false);

// One level of undo: the text and selection before the last typed run,
// cut, paste, delete or insert. Undo swaps the recorded state with the
// current one, so a second undo redoes.
class CEditUndoRecord {
public:
    enum class Change { Typing, Cut, Paste, Delete, Insert };

    // Called before a change is applied, with the text and selection then.
    // A typing run keeps the state before its first key.
    void BeforeChange(Change kind, const std::string& text, int64_t selStart, int64_t selEnd);
    // The caret moved or the selection changed: the next key starts a run.
    void EndTypingRun() { m_inRun = false; }
    // The program replaced the text: nothing to undo.
    void Clear();
    bool CanUndo() const { return m_has; }
    // Swaps in the recorded state; false when there is none.
    bool Undo(std::string& text, int64_t& selStart, int64_t& selEnd);

private:
    bool m_has = false, m_inRun = false;
    std::string m_text;
    int64_t m_start = 0, m_end = 0;
};

// The remembered folder of the insert commands (settings store, section
// Prefs, key LastQXBrowseFolder).
std::string GetLastBrowseFolder();
// The context-menu edit stores the chosen file's folder part (the text
// before its last backslash); the grid's edit stores drive and folder.
void RememberBrowseFolderOfFile(const std::string& filePath, bool driveAndDirectory);
