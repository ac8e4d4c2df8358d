#pragma once
// The model of a screens list page (the screens shown before or after
// patching): rows over the document's screen list, their selection, and the
// commands (add from template files, new, remove, move, drag reorder, cut,
// copy, paste, select, undo, redo) with their enable rules. Every change to
// the list ends with one undo snapshot of the whole list (new screens too,
// so that one Undo takes back exactly one step).

#include "controls/SnapshotUndoBuffer.h"
#include "designer/ScreenGallery.h"
#include "designer/ScreenLanguageExport.h"
#include "screens/ScreenListXml.h"

#include <cstdint>
#include <string>
#include <vector>

class CDesignDoc;
class IClipboard;

class CScreensListModel : public CSnapshotUndoBuffer {
public:
    static constexpr const char* kClipboardRoot = "KLN7_CB_SCREENS";

    CScreensListModel(CKLNScreenList* list, CDesignDoc* doc, IClipboard* clipboard);

    // First display: the remembered row (-1 taken as 0) selected and
    // focused, the first snapshot taken.
    void Initialize(int32_t rememberedRow);

    int32_t GetRowCount() const { return m_list ? static_cast<int32_t>(m_list->size()) : 0; }
    CKLNScreenBase* GetScreen(int32_t row) const;
    bool IsSelected(int32_t row) const;
    void SetSelected(int32_t row, bool selected);
    void SelectOnly(int32_t row);
    int32_t GetFocusedRow() const { return m_focus; }
    std::vector<int32_t> GetSelectedRows() const;
    int32_t GetSelectedCount() const { return static_cast<int32_t>(GetSelectedRows().size()); }

    // The template files the gallery returned, in order; a file that does
    // not load is reported and the rest are still tried. The added rows end
    // selected, and every screen of the project takes the project theme.
    // Returns how many were added.
    int32_t AddFromFiles(const std::vector<std::string>& paths);
    // A new screen of the type with the name, given the project's languages.
    bool NewScreen(uint32_t type, const std::string& name);
    void Remove();
    void MoveUp();
    void MoveDown();
    // After the list control moved a row itself: rows is the new order as
    // old row indexes; insertIndex and oldIndex as the control reports them.
    void OnListReordered(const std::vector<int32_t>& rows, int32_t insertIndex, int32_t oldIndex);
    void Copy();
    void Cut();
    void Paste();
    void SelectAll();
    void DeselectAll();
    void Undo();
    void Redo();
    // A properties sheet that ended with OK changed the screen.
    void ScreenEdited() { TakeSnapshot(); }

    // Add to Gallery (exactly one row): the dialog starts from the screen's
    // name; on OK the screen's TemplateName becomes the chosen name and the
    // template is written below the per-user gallery. No snapshot.
    // False when nothing was written whole.
    bool SaveToGallery(const AddToGalleryDialog& dialog);
    bool CanSaveToGallery() const { return GetSelectedCount() == 1; }
    // The names of the selected screen's languages, in its order, one per
    // export command; empty unless exactly one row is selected.
    std::vector<std::string> GetExportLanguageNames() const;
    // Export Language n and Import Language (exactly one row), through the
    // pickers; the outcome is shown by the services.
    LanguageExportResult ExportLanguage(size_t languageIndex);
    LanguageImportResult ImportLanguage(const ConfirmOtherScreenType& confirm = ConfirmOtherScreenType());

    bool CanRemove() const { return GetSelectedCount() > 0; }
    bool CanEdit() const { return GetSelectedCount() == 1; }
    bool CanMoveUp() const;
    bool CanMoveDown() const;
    bool CanPaste() const;
    bool CanSelectAll() const { return GetSelectedCount() != GetRowCount(); }

    // The name with " 01", " 02", ... when a screen of the list has it
    // (letter case ignored).
    std::string MakeUniqueScreenName(const std::string& name) const;

    void SerializeSnapshot(CArchive& ar) override;
    void ClearBeforeRestore() override;

private:
    CKLNScreenBase* SingleSelected() const;
    void ResetSelection();
    void MarkModified();

    CKLNScreenList* m_list;
    CDesignDoc* m_doc;
    IClipboard* m_clipboard;
    std::vector<bool> m_selected;
    int32_t m_focus = -1;
};
