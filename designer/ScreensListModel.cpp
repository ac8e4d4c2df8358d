/*
 * Runs the commands of a screens list directly on the caller's CKLNScreenList and keeps beside it
 * one selection flag per row and a focused row. Flags and rows are matched only by index, so a
 * command that changes the number or order of rows must also rebuild or extend the flags. Such
 * commands finish with TakeSnapshot, which the inherited undo buffer serves through
 * SerializeSnapshot and ClearBeforeRestore. Selection and focus are not part of a snapshot, so
 * Undo and Redo end with nothing selected. Initialize must come first, as it takes the snapshot of
 * the starting state.
 */
#include "designer/ScreensListModel.h"

#include "controls/ListHelpers.h"
#include "core/Archive.h"
#include "core/UniqueNameGenerator.h"
#include "core/XmlDocument.h"
#include "core/XmlValues.h"
#include "document/DesignDoc.h"
#include "platform/Services.h"
#include "screens/KLNLanguageFile.h"
#include "screens/ScreenLanguages.h"

#include <algorithm>

CScreensListModel::CScreensListModel(CKLNScreenList* list, CDesignDoc* doc, IClipboard* clipboard)
    : m_list(list), m_doc(doc), m_clipboard(clipboard) {
    ResetSelection();
}

void CScreensListModel::Initialize(int32_t rememberedRow) {
    ResetSelection();
    // A remembered row past the end of the list selects nothing, because SelectOnly drops the old
    // selection before it checks the range.
    SelectOnly(rememberedRow < 0 ? 0 : rememberedRow);
    ClearRedo();
    ClearUndo();
    // Taken after both buffers are emptied, so that the list as first shown is the state the later
    // steps build on.
    TakeSnapshot();
}

CKLNScreenBase* CScreensListModel::GetScreen(int32_t row) const {
    if (row < 0 || row >= GetRowCount()) return nullptr;
    return (*m_list)[static_cast<size_t>(row)].get();
}

void CScreensListModel::ResetSelection() {
    // Besides clearing the flags, this gives the vector the list's present size. SetSelected
    // ignores rows beyond that size, so it has to run after rows are added and before they are
    // selected.
    m_selected.assign(static_cast<size_t>(GetRowCount()), false);
    m_focus = -1;
}

bool CScreensListModel::IsSelected(int32_t row) const {
    return row >= 0 && static_cast<size_t>(row) < m_selected.size() && m_selected[static_cast<size_t>(row)];
}

void CScreensListModel::SetSelected(int32_t row, bool selected) {
    if (row >= 0 && static_cast<size_t>(row) < m_selected.size()) m_selected[static_cast<size_t>(row)] = selected;
}

void CScreensListModel::SelectOnly(int32_t row) {
    ResetSelection();
    if (row < 0 || row >= GetRowCount()) return;
    SetSelected(row, true);
    m_focus = row;
}

std::vector<int32_t> CScreensListModel::GetSelectedRows() const {
    std::vector<int32_t> rows;
    for (size_t k = 0; k < m_selected.size(); ++k)
        if (m_selected[k]) rows.push_back(static_cast<int32_t>(k));
    return rows;
}

void CScreensListModel::MarkModified() {
    if (m_doc) m_doc->SetModifiedFlag();
}

bool CScreensListModel::CanMoveUp() const {
    // The focus can rest on a row that is not selected. MoveUp and MoveDown act on m_focus, so the
    // one selected row must also be the focused one.
    return GetSelectedCount() == 1 && GetRowCount() > 1 && IsSelected(m_focus) && m_focus > 0;
}

bool CScreensListModel::CanMoveDown() const {
    return GetSelectedCount() == 1 && GetRowCount() > 1 && IsSelected(m_focus) && m_focus < GetRowCount() - 1;
}

bool CScreensListModel::CanPaste() const {
    return m_list && m_clipboard && ClipboardHasXmlRoot(*m_clipboard, kClipboardRoot);
}

std::string CScreensListModel::MakeUniqueScreenName(const std::string& name) const {
    CUniqueNameGenerator generator;
    generator.m_prefix = " ";
    generator.m_suffix = "";
    generator.m_minDigits = 2;
    // The names come from the live list at each call, so while several screens are pasted, those
    // already inserted count as taken.
    std::vector<std::string> names;
    if (m_list)
        for (const auto& s : *m_list)
            if (s) names.push_back(s->Name);
    return generator.MakeUnique(name, names);
}

int32_t CScreensListModel::AddFromFiles(const std::vector<std::string>& paths) {
    if (!m_list || !m_doc) return 0;
    // The old row count marks where the added screens begin. With 4 rows and 3 files of which one
    // fails, and one screen per good file, first is 4, rows 4 and 5 end selected and the result is
    // 2.
    const int32_t first = GetRowCount();
    for (const std::string& path : paths) {
        if (m_doc->LoadScreenFile(m_list, path)) continue;
        qv::platform::PromptRequest request;
        request.text = "Failed to add screen: " + path;
        request.caption = "Error";
        request.icon = qv::platform::PromptIcon::Error;
        qv::platform::GetServices().Ask(request);
    }
    ResetSelection();
    m_doc->Themes.ApplyProjectTheme(false, std::string());
    TakeSnapshot();
    for (int32_t row = first; row < GetRowCount(); ++row) SetSelected(row, true);
    if (GetRowCount() > first) m_focus = first;
    return GetRowCount() - first;
}

bool CScreensListModel::NewScreen(uint32_t type, const std::string& name) {
    if (!m_list) return false;
    auto screen = CreateScreenByType(type);
    if (!screen) return false;
    screen->Name = name;
    if (m_doc) SyncScreenLanguages(*screen, &m_doc->ProjectLanguages, m_doc->Paths.SharedScreensFolder);
    m_list->push_back(std::move(screen));
    // Adds an unselected flag for the new last row, which keeps flags and rows in step without
    // disturbing the present selection.
    m_selected.push_back(false);
    // A step of its own, so that Undo takes back the new screen alone and
    // Redo brings it back.
    TakeSnapshot();
    return true;
}

void CScreensListModel::Remove() {
    const std::vector<int32_t> rows = GetSelectedRows();
    if (!m_list || rows.empty()) return;
    // Erasing from the highest row down keeps the remaining indexes valid: for rows 1 and 3,
    // erasing 1 first would move the old row 3 to 2.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) m_list->erase(m_list->begin() + *it);
    ResetSelection();
    // Selects the row that moved into the first removed place, or else the last row. Removing rows
    // 3 and 4 of 5 gives min(3, 2) = 2; an emptied list gives -1, which selects nothing.
    SelectOnly(std::min(rows.front(), GetRowCount() - 1));
    MarkModified();
    TakeSnapshot();
}

void CScreensListModel::MoveUp() {
    if (!CanMoveUp()) return;
    const int32_t row = m_focus;
    // Only the owning pointers trade places, so a CKLNScreenBase pointer obtained earlier still
    // points to the same screen.
    std::swap((*m_list)[static_cast<size_t>(row)], (*m_list)[static_cast<size_t>(row - 1)]);
    SelectOnly(row - 1);
    MarkModified();
    TakeSnapshot();
}

void CScreensListModel::MoveDown() {
    if (!CanMoveDown()) return;
    const int32_t row = m_focus;
    std::swap((*m_list)[static_cast<size_t>(row)], (*m_list)[static_cast<size_t>(row + 1)]);
    SelectOnly(row + 1);
    MarkModified();
    TakeSnapshot();
}

void CScreensListModel::OnListReordered(const std::vector<int32_t>& rows, int32_t insertIndex, int32_t oldIndex) {
    if (!m_list) return;
    // The new order must name every old row once; anything else is ignored.
    std::vector<int32_t> check = rows;
    // Once sorted, a valid order reads 0, 1, 2 and so on. A repeated row such as {0, 0, 2} fails
    // at position 1; let through, it would move the same pointer twice and leave a null screen in
    // the list.
    std::sort(check.begin(), check.end());
    for (size_t k = 0; k < check.size(); ++k)
        if (check[k] != static_cast<int32_t>(k)) return;
    if (check.size() != m_list->size()) return;
    CKLNScreenList reordered;
    for (int32_t row : rows) reordered.push_back(std::move((*m_list)[static_cast<size_t>(row)]));
    m_list->swap(reordered);
    // insertIndex is counted with the moved row still in its old place. Moving row 1 down to
    // insert index 4 therefore lands it on row 3, while moving row 3 up to 1 lands it on row 1.
    const int32_t moved = oldIndex < insertIndex ? insertIndex - 1 : insertIndex;
    SelectOnly(std::clamp(moved, 0, GetRowCount() - 1));
    TakeSnapshot();
}

void CScreensListModel::Copy() {
    const std::vector<int32_t> rows = GetSelectedRows();
    if (!m_list || !m_clipboard || rows.empty()) return;
    CXmlDocument doc;
    if (!doc.AddElement(kClipboardRoot)) return;
    // If no screen could be written, the clipboard keeps its present content.
    int32_t written = 0;
    for (int32_t row : rows)
        if (GetScreen(row) && GetScreen(row)->WriteXml(doc, true)) ++written;
    if (written > 0) CopyTextToClipboard(*m_clipboard, doc.GetDocument(), true);
}

void CScreensListModel::Cut() {
    if (GetSelectedCount() == 0) return;
    Copy();
    Remove();
}

void CScreensListModel::Paste() {
    if (!CanPaste()) return;
    CXmlDocument doc;
    if (!doc.SetDocument(GetClipboardText(*m_clipboard)) || !doc.FindElement(kClipboardRoot)) return;
    // Pasted screens go in before the focused row if it is selected, otherwise at the end. The
    // index advances after each insert, which keeps their order: two screens pasted at row 2
    // become rows 2 and 3, and the old row 2 becomes row 4.
    int32_t index = IsSelected(m_focus) ? m_focus : GetRowCount();
    // Built apart from m_selected and grown at the same index as the list, so that in the end only
    // the pasted rows are selected and the sizes match.
    std::vector<bool> selected(m_list->size(), false);
    while (doc.FindChildElement("Screen")) {
        doc.EnterElement();
        int32_t type = -1;
        if (!XmlReadInt(doc, "Type", &type)) type = -1;
        // Going back out puts the reader on the Screen element again, where ReadXml and the next
        // search start. A screen that cannot be created or read is skipped and the loop goes on.
        doc.LeaveElement();
        auto screen = CreateScreenByType(static_cast<uint32_t>(type));
        if (!screen || !screen->ReadXml(doc, true)) continue;
        screen->Name = MakeUniqueScreenName(screen->Name);
        m_list->insert(m_list->begin() + index, std::move(screen));
        selected.insert(selected.begin() + index, true);
        m_focus = index;
        ++index;
    }
    m_selected = selected;
    TakeSnapshot();
}

void CScreensListModel::SelectAll() {
    m_selected.assign(m_selected.size(), true);
    if (m_focus < 0 && GetRowCount() > 0) m_focus = 0;
}

void CScreensListModel::DeselectAll() { ResetSelection(); }

void CScreensListModel::Undo() {
    if (!CanUndo()) return;
    CSnapshotUndoBuffer::Undo();
    // The restored list may have a different number of rows, so the flags have to be sized again.
    ResetSelection();
}

void CScreensListModel::Redo() {
    if (!CanRedo()) return;
    CSnapshotUndoBuffer::Redo();
    ResetSelection();
}

void CScreensListModel::SerializeSnapshot(CArchive& ar) {
    if (!m_list) return;
    if (ar.IsStoring()) ar.WriteObjectList(*m_list);
    else ar.ReadObjectList(*m_list);
}

// Destroys the screens, so pointers from GetScreen must not be kept across an undo or redo. The
// flags and the focus go too, as they would refer to rows that are gone.
void CScreensListModel::ClearBeforeRestore() {
    if (m_list) m_list->clear();
    m_selected.clear();
    m_focus = -1;
}

// Goes by the selection and not by the focus; the gallery and language commands rely on the null
// result to do nothing for zero or several rows.
CKLNScreenBase* CScreensListModel::SingleSelected() const {
    const std::vector<int32_t> rows = GetSelectedRows();
    return rows.size() == 1 ? GetScreen(rows.front()) : nullptr;
}

bool CScreensListModel::SaveToGallery(const AddToGalleryDialog& dialog) {
    CKLNScreenBase* screen = SingleSelected();
    if (!screen || !m_doc || !dialog) return false;
    GalleryTemplateRequest request = GalleryRequestFor(*screen, false);
    if (!dialog(request)) return false;
    return WriteGalleryTemplate(*screen, m_doc->Paths.SharedScreensFolder, request) == GalleryWriteResult::Written;
}

std::vector<std::string> CScreensListModel::GetExportLanguageNames() const {
    // A null language gives an empty name instead of being left out, which keeps positions equal
    // to the index ExportLanguage expects.
    std::vector<std::string> names;
    if (const CKLNScreenBase* screen = SingleSelected())
        for (const auto& language : screen->Languages) names.push_back(language ? language->Language.Name : std::string());
    return names;
}

LanguageExportResult CScreensListModel::ExportLanguage(size_t languageIndex) {
    CKLNScreenBase* screen = SingleSelected();
    if (!screen) return LanguageExportResult::NoLanguage;
    return ExportScreenLanguageWithPicker(*screen, languageIndex, m_doc ? m_doc->Preferences.ProjectsFolder : "");
}

LanguageImportResult CScreensListModel::ImportLanguage(const ConfirmOtherScreenType& confirm) {
    CKLNScreenBase* screen = SingleSelected();
    if (!screen) return LanguageImportResult::NotOpened;
    return ImportScreenLanguageWithPicker(*screen, confirm);
}
