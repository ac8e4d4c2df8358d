/*
 * Derives the edit menus and the Ctrl shortcuts from a snapshot of the edit's state, and keeps one
 * undo step and the last browse folder. The menu builders return plain data, and
 * EditShortcutCommand answers with the same ids as the context menu. BeforeChange has to run while
 * the old text is still there, because Undo later exchanges what it stored with the caller's text
 * and selection.
 */
#include "controls/EditMenuModel.h"

#include "controls/PathUtils.h"
#include "core/FileInfoRecord.h"
#include "core/SettingsStore.h"

namespace {

EditMenuItem Separator() { return EditMenuItem{}; }

bool HasSelection(const EditMenuState& s) { return s.selStart != s.selEnd; }

// Grey when everything is selected already (or the edit is empty).
bool SelectAllEnabled(const EditMenuState& s) { return !(s.selStart == 0 && s.selEnd == s.length); }

} // namespace

EditMenuItem MenuItem(int id, const char* text, bool enabled) {
    EditMenuItem i;
    i.id = id;
    i.text = text;
    i.enabled = enabled;
    return i;
}

std::vector<EditMenuItem> BuildEditContextMenu(const EditMenuState& s) {
    const bool sel = HasSelection(s);
    std::vector<EditMenuItem> menu = {
        MenuItem(kEditUndo, "&Undo", s.canUndo && !s.readOnly),
        Separator(),
        MenuItem(kEditCut, "Cu&t", sel && !s.readOnly),
        MenuItem(kEditCopy, "&Copy", sel),
        MenuItem(kEditPaste, "&Paste", s.clipboardHasText && !s.readOnly),
        MenuItem(kEditDelete, "&Delete", sel && !s.readOnly),
        Separator(),
        MenuItem(kEditSelectAll, "Select &All", SelectAllEnabled(s)),
    };
    EditMenuItem insert;
    // The id stays 0 for a popup; its text is what keeps IsSeparator from taking it for a
    // separator.
    insert.text = "Insert";
    if (s.variable) insert.popup.push_back(MenuItem(kEditInsertVariable, "Variable...\tCtrl+B"));
    if (s.filePath) insert.popup.push_back(MenuItem(kEditInsertFilePath, "File Path...\tCtrl+F"));
    if (s.folderPath) insert.popup.push_back(MenuItem(kEditInsertFolderPath, "Folder Path...\tCtrl+D"));
    if (s.fileReference) insert.popup.push_back(MenuItem(kEditInsertFileReference, "File Reference...\tCtrl+R"));
    // With all four insert flags off, the separator is left out along with the empty popup.
    if (!insert.popup.empty()) {
        menu.push_back(Separator());
        menu.push_back(insert);
    }
    if (s.spellChecking) menu.push_back(MenuItem(kEditCheckSpelling, "Check &Spelling..."));
    return menu;
}

std::vector<EditMenuItem> BuildGlx50EditMenu(const EditMenuState& s) {
    const bool sel = HasSelection(s);
    return {
        MenuItem(kGlxUndo, "Undo", s.canUndo),
        Separator(),
        MenuItem(kGlxCut, "Cut", sel && !s.readOnly),
        MenuItem(kGlxCopy, "Copy", sel),
        MenuItem(kGlxPaste, "Paste", s.clipboardHasText && !s.readOnly),
        MenuItem(kGlxDelete, "Delete", sel && !s.readOnly),
        Separator(),
        MenuItem(kGlxSelectAll, "Select All", SelectAllEnabled(s)),
        MenuItem(kGlxClearText, "Clear Text"),
    };
}

// Of the state, just the insert flags count here; read-only and the selection do not change the
// answer.
int EditShortcutCommand(char key, const EditMenuState& s, bool inPlaceGrid, bool altHeld) {
    if (key >= 'a' && key <= 'z') key = static_cast<char>(key - 'a' + 'A');
    if (!inPlaceGrid) {
        switch (key) {
        case 'A': return kEditSelectAll;
        case 'B': return s.variable ? kEditInsertVariable : 0;
        case 'D': return s.folderPath ? kEditInsertFolderPath : 0;
        case 'F': return s.filePath ? kEditInsertFilePath : 0;
        case 'R': return s.fileReference ? kEditInsertFileReference : 0;
        default: return 0;
        }
    }
    switch (key) {
    case 'C': return kEditCopy;
    case 'A': return altHeld ? 0 : kEditSelectAll;
    case 'B': return s.variable ? kEditInsertVariable : 0;
    case 'D': return s.folderPath ? kEditInsertFolderPath : 0;
    case 'I': return s.filePath ? kEditInsertFilePath : 0;
    case 'V': return kEditPaste;
    case 'X': return kEditCut;
    default: return 0;
    }
}

void CEditUndoRecord::BeforeChange(Change kind, const std::string& text, int64_t selStart, int64_t selEnd) {
    // Later keys of a run must not overwrite the record: typing "abc" after "x" stores "x" once,
    // so one Undo removes all three letters.
    if (kind == Change::Typing && m_inRun) return;
    m_has = true;
    // Any other kind of change ends the run, so the first key typed after a paste records the
    // pasted text as its own step.
    m_inRun = kind == Change::Typing;
    m_text = text;
    m_start = selStart;
    m_end = selEnd;
}

void CEditUndoRecord::Clear() {
    m_has = m_inRun = false;
    m_text.clear();
    m_start = m_end = 0;
}

bool CEditUndoRecord::Undo(std::string& text, int64_t& selStart, int64_t& selEnd) {
    if (!m_has) return false;
    // The record now holds the undone state, which is why m_has stays true.
    std::swap(m_text, text);
    std::swap(m_start, selStart);
    std::swap(m_end, selEnd);
    // The next key has to record the text as it is after the undo. If the run were still open,
    // BeforeChange would return early and keep the state just swapped in.
    m_inRun = false;
    return true;
}

std::string GetLastBrowseFolder() { return GetSettingsStore().GetProfileString("Prefs", "LastQXBrowseFolder", ""); }

void RememberBrowseFolderOfFile(const std::string& filePath, bool driveAndDirectory) {
    std::string folder;
    if (driveAndDirectory) {
        CFileInfoRecord record;
        record.SetFromPath(filePath);
        folder = record.GetDriveAndDirectory();
    } else {
        folder = GetFolderPart(filePath);
    }
    // Both forms go to the same key, so the latest call replaces the folder stored before it,
    // whichever edit that came from.
    GetSettingsStore().WriteProfileString("Prefs", "LastQXBrowseFolder", folder);
}
