#pragma once
// The edit with the program's context menu: the clipboard commands, the
// four Insert commands (a variable, a file path, a folder path, a file
// reference), Check Spelling, and the Ctrl shortcuts, over the
// auto-complete edit. The owner switches the Insert commands and spell
// checking off before attaching. CGLX50Edit is the plain edit with the
// smaller menu.

#include "controls/EditMenuModel.h"
#include "controls/CommandItemIds.h"
#include "controls/SpellCheckState.h"
#include "controls/ui/AutoCompleteEdit.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class wxMenu;
namespace qv::platform {
struct PickerRequest;
}

// Turns the model's menu into a wxMenu.
std::unique_ptr<wxMenu> MakeWxMenu(const std::vector<EditMenuItem>& items);

// The open document's variable names ("%AppFolder%", its session variables,
// the design-time constants); none without a document.
std::vector<std::string> DocumentVariableNames();

class CContextMenuEdit : public CAutoCompleteEdit {
public:
    CContextMenuEdit();
    ~CContextMenuEdit() override;

    int32_t m_bFilePath = 1;
    int32_t m_bFolderPath = 1;
    int32_t m_bVariable = 1;
    int32_t m_bFileReference = 1;
    int32_t m_bSpellChecking = 1;  // requested; the availability once attached

    // The spell checker: attached at the first attach only, then the
    // auto-complete initialisation every time.
    void Attach(wxWindow* control) override;
    virtual void AddCompletionStrings(const std::vector<std::string>& strings);

    // Where the spell settings live (the user's preferences unless set) and
    // how the checker is made (the engine unless set); before Attach.
    void SetSpellSettingsStore(ISpellSettingsStore* store) { m_store = store; }
    void SetSpellLibraryFactory(CSpellCheckState::LibraryFactory factory) { m_factory = std::move(factory); }
    CSpellCheckState* GetSpellState() { return m_spell.get(); }
    // What Check Spelling asks about each unknown word (the checking
    // dialog unless set).
    void SetSpellCorrector(SpellCorrector corrector) { m_corrector = std::move(corrector); }

    // The names Insert Variable offers: taken from the source (the open
    // document's names unless set) at the first use and kept for the life of
    // the object; asked again only while they are empty.
    void SetVariableNameSource(std::function<std::vector<std::string>()> source) { m_variableSource = std::move(source); }
    const std::vector<std::string>& GetVariableNames() const { return m_variableNames; }

    EditMenuState GetMenuState() const;
    // The menu of a right click, built anew each time.
    std::unique_ptr<wxMenu> BuildContextMenu();
    // Runs a command of the menu; false for an unknown id.
    virtual bool RunCommand(int id);

    // Replaces the selection with text; one level of undo keeps the state
    // before.
    void ReplaceSelection(const std::string& text);
    const CEditUndoRecord& GetUndoRecord() const { return m_undo; }

protected:
    // Shows the menu at a client point of the control; tests override it.
    virtual void TrackPopup(wxMenu& menu, const wxPoint& at);
    virtual bool IsInPlaceGrid() const { return false; }
    // After each insert dialog, whatever it answered.
    virtual void AfterInsertDialog() {}

    void OnCharHook(wxKeyEvent& e) override;
    void OnContextMenu(wxContextMenuEvent& e);
    void OnRightDown(wxMouseEvent& e);
    void OnChar(wxKeyEvent& e);
    void OnDestroyControl(wxWindowDestroyEvent& e);

    void SelectAllText();
    void Undo();
    void InsertVariable();
    void InsertFilePath();
    void InsertFolderPath();
    // Replaces the selection with the picked path (Lua-escaped where the
    // edit escapes); the path, or empty when cancelled.
    std::string InsertPickedPath(const qv::platform::PickerRequest& request);
    void InsertFileReference();
    void CheckSpelling();
    bool IsReadOnly() const;
    void NoteChange(CEditUndoRecord::Change kind);

    // Whether insert commands put Lua-escaped text in (the grid's edit).
    bool m_luaEscaping = false;
    bool m_grid = false;

    std::unique_ptr<ISpellSettingsStore> m_ownStore;
    ISpellSettingsStore* m_store = nullptr;
    CSpellCheckState::LibraryFactory m_factory;
    std::unique_ptr<CSpellCheckState> m_spell;
    SpellCorrector m_corrector;
    bool m_attached = false;
    std::function<std::vector<std::string>()> m_variableSource;
    std::vector<std::string> m_variableNames;
    CEditUndoRecord m_undo;
    wxWindow* m_bound = nullptr;
};

// The plain edit with its own small menu (Undo, Cut, Copy, Paste, Delete,
// Select All, Clear Text).
class CGLX50Edit : public wxEvtHandler {
public:
    CGLX50Edit() = default;
    void Attach(wxTextCtrl* control);
    EditMenuState GetMenuState() const;
    std::unique_ptr<wxMenu> BuildContextMenu();
    bool RunCommand(int id);
    wxTextCtrl* GetControl() const { return m_control; }

protected:
    virtual void TrackPopup(wxMenu& menu, const wxPoint& at);

private:
    void OnContextMenu(wxContextMenuEvent& e);
    void OnRightDown(wxMouseEvent& e);
    void OnKeyDown(wxKeyEvent& e);
    void OnChar(wxKeyEvent& e);
    void OnDestroyControl(wxWindowDestroyEvent& e);

    wxTextCtrl* m_control = nullptr;
    CEditUndoRecord m_undo;
};
