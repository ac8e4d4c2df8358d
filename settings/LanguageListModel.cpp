/*
 * Edits a language list owned by the caller while keeping the report rows in step with it. Open
 * must run first, since it builds the rows and the snapshot that later undo steps return to. A
 * change to the list is followed by a new snapshot, and steps that alter other rows or restore a
 * snapshot rebuild the rows. The kind of list decides the columns, the messages file rule and
 * whether leaving is checked.
 */
#include "settings/LanguageListModel.h"

#include "platform/Services.h"

using qv::platform::PromptButtons;
using qv::platform::PromptIcon;
using qv::platform::ShowPrompt;

// The model and its adapter both refer to the caller's list without owning it, so the list must
// outlive the model.
CLanguageListModel::CLanguageListModel(Kind kind, CKLNLanguageMapPtrList& languages)
    : m_kind(kind), m_languages(&languages), m_adapter(languages) {
    ItemList = &m_adapter;
    ProfileSection = kColumnSettings;
    if (kind == Kind::Project) {
        ColumnNames = {"Language", "Default", "Language File"};
        ColumnWidths = {78, 53, 312};
    } else {
        ColumnNames = {"Language", "Default"};
        ColumnWidths = {78, 78};
    }
}

void CLanguageListModel::Open() {
    InitColumns();
    RebuildItems();
    // The old history is dropped before the snapshot is taken; the other way round, the starting
    // state would be cleared with it.
    ClearUndo();
    ClearRedo();
    TakeSnapshot();
}

std::string CLanguageListModel::GetItemText(CArchivable* object, int column, const std::string&) {
    const auto* lang = dynamic_cast<const CKLNLanguageMap*>(object);
    if (!lang) return {};
    switch (column) {
    case 0: return lang->Name;
    case 1: return lang->Default ? "TRUE" : "";
    // This column exists in the project list alone. An empty file name is shown as a phrase, while
    // the language itself keeps the empty string.
    case 2: return lang->MsgFile.empty() ? kSameAsDefault : lang->MsgFile;
    default: return {};
    }
}

CKLNLanguageMap* CLanguageListModel::SelectedLanguage() const {
    return dynamic_cast<CKLNLanguageMap*>(GetSingleSelection());
}

bool CLanguageListModel::AddLanguage(const CKLNLanguageMap& chosen) {
    if (m_kind == Kind::Preferences) {
        for (const auto& lang : *m_languages)
            if (lang && lang->Name == chosen.Name) return false;
    }
    auto copy = std::make_unique<CKLNLanguageMap>(chosen);
    // The plain pointer is taken before the move, which leaves copy null. The row then refers to
    // the object now owned by the list.
    CKLNLanguageMap* added = copy.get();
    m_languages->push_back(std::move(copy));
    const int row = Rows().InsertRow(Rows().GetCount(), added);
    DeselectAll();
    Rows().SelectAndFocus(row);
    Rows().EnsureVisible(row);
    TakeSnapshot();
    return true;
}

int CLanguageListModel::RemoveSelected() {
    // The whole selection is checked before anything is deleted, so a default language among
    // several selected rows leaves them all in place.
    for (int row : Rows().GetSelectedRows()) {
        const auto* lang = dynamic_cast<const CKLNLanguageMap*>(Rows().GetItemData(row));
        if (lang && lang->Default) {
            ShowPrompt("You cannot remove the default language. You must set a different language as the default "
                       "before you remove the selected one.",
                       "Cannot Remove Item", PromptButtons::Ok, PromptIcon::Warning);
            return 0;
        }
    }
    const int deleted = DeleteSelectedItems();
    if (deleted > 0) {
        TakeSnapshot();
        if (m_kind == Kind::Project && OnProjectModified) OnProjectModified();
    }
    return deleted;
}

bool CLanguageListModel::SetDefault() {
    CKLNLanguageMap* chosen = SelectedLanguage();
    if (!chosen || chosen->Default) return false;
    if (m_kind == Kind::Project && chosen->MsgFile.empty()) {
        ShowPrompt("The selected language cannot be the default language because it does not have a messages file.",
                   "Notice", PromptButtons::Ok, PromptIcon::Warning);
        return false;
    }
    // Clearing all the flags first also repairs a list that came in with several defaults, leaving
    // the chosen one alone.
    for (auto& lang : *m_languages)
        if (lang) lang->Default = 0;
    chosen->Default = 1;
    TakeSnapshot();
    // The language that lost the flag sits in another row, so its Default column has to be
    // refreshed as well.
    RebuildItems();
    return true;
}

bool CLanguageListModel::UndoStep() {
    if (!CanUndo()) return false;
    const bool done = Undo();
    // The rows are rebuilt whatever Undo returned, so they follow the list as it now stands.
    RebuildItems();
    return done;
}

bool CLanguageListModel::RedoStep() {
    if (!CanRedo()) return false;
    const bool done = Redo();
    RebuildItems();
    return done;
}

bool CLanguageListModel::CheckLeave() {
    if (m_kind != Kind::Project) return true;
    const char* problem = nullptr;
    if (Rows().GetCount() == 0) {
        problem = "You must include at least one language module in your setup.";
    } else {
        int defaults = 0;
        for (const auto& lang : *m_languages)
            if (lang && lang->Default) ++defaults;
        // Both 0 and 2 defaults are refused, since a setup needs one definite fallback language.
        if (defaults != 1) problem = "You must set one language as the default language.";
    }
    if (!problem) return true;
    ShowPrompt(problem, "Data Validation Error", PromptButtons::Ok, PromptIcon::Warning);
    return false;
}

bool CLanguageListModel::CanSetDefault() const {
    const CKLNLanguageMap* lang = SelectedLanguage();
    if (!lang || lang->Default) return false;
    // The conditions match those of SetDefault, so an enabled button does not lead to its messages
    // file prompt.
    return m_kind == Kind::Preferences || !lang->MsgFile.empty();
}

bool CLanguageListModel::CanSetDefaultFromMenu() const {
    const CKLNLanguageMap* lang = SelectedLanguage();
    return lang && !lang->Default && !lang->MsgFile.empty();
}
