#pragma once
// The two language lists: the project's languages (the Languages sheet) and
// the default languages that new projects start with (a preferences page).
// Both edit a list of language descriptions in place, with Add, Remove, Set
// Default, undo of whole-list snapshots and, for the project, the check on
// leaving the page. The list holds one default language.

#include "controls/ObjectListAdapter.h"
#include "controls/ReportListModel.h"
#include "screens/KLNLanguageMap.h"
#include "screens/ScreenLanguages.h"

#include <functional>
#include <string>

class CLanguageListModel : public CReportListModel {
public:
    enum class Kind { Project, Preferences };

    static constexpr const char* kColumnSettings = "LangMgr";
    static constexpr const char* kSameAsDefault = "[Same as Default Language]";

    CLanguageListModel(Kind kind, CKLNLanguageMapPtrList& languages);

    Kind GetKind() const { return m_kind; }
    CKLNLanguageMapPtrList& Languages() { return *m_languages; }

    // Columns, rows in list order, an empty undo history and its first
    // snapshot (the list as shown).
    void Open();

    std::string GetItemText(CArchivable* object, int column, const std::string& heading) override;

    // Appends a copy of the chosen language, selects and focuses its row
    // alone and takes a snapshot. The preferences list adds nothing when a
    // language of that name (exactly) is listed. True when added.
    bool AddLanguage(const CKLNLanguageMap& chosen);
    // Deletes the selected rows with their languages unless one of them is
    // the default (then a message and nothing removed). Returns the count
    // deleted; the project list reports a deletion through OnProjectModified.
    int RemoveSelected();
    // Makes the one selected row the only default. The project list refuses
    // a language without a messages file (a message). True when done.
    bool SetDefault();
    // One step back or forward through the snapshots, rows rebuilt.
    bool UndoStep();
    bool RedoStep();

    // The page may be left (the project list needs at least one language and
    // exactly one default; a message and the list's focus otherwise).
    bool CheckLeave();

    // Enable rules.
    bool CanRemove() const { return Rows().GetSelectedCount() > 0; }
    // The button and Ctrl+D.
    bool CanSetDefault() const;
    // The context menu's item, which also wants a messages file.
    bool CanSetDefaultFromMenu() const;
    bool CanSelectAll() const { return Rows().GetSelectedCount() < Rows().GetCount(); }
    bool CanDeselectAll() const { return Rows().GetSelectedCount() > 0; }

    // Set by the project's page: the project was changed outside the sheet's
    // own commit (Remove marks the project modified at once).
    std::function<void()> OnProjectModified;

private:
    CKLNLanguageMap* SelectedLanguage() const;

    Kind m_kind;
    CKLNLanguageMapPtrList* m_languages;
    CObjectListAdapter<CKLNLanguageMap> m_adapter;
};
